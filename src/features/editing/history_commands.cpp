// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/editing/history_commands.h"

#include <QAction>
#include <algorithm>

#include "platform/user_services.h"
#include "core/session/editor_session.h"
#include "core/session/page_view.h"
#include "core/session/reporter.h"

HistoryCommands::HistoryCommands(const Actions &actions, EditorSession &session, PageView &pane,
                                 Reporter &reporter, QObject *parent)
    : QObject(parent)
    , m_actions(actions)
    , m_session(session)
    , m_pane(pane)
    , m_reporter(reporter)
{
    connect(m_actions.undo, &QAction::triggered, this, &HistoryCommands::undo);
    connect(m_actions.undoPopup, &QAction::triggered, this, &HistoryCommands::undo);
    connect(m_actions.redo, &QAction::triggered, this, &HistoryCommands::redo);
    connect(m_actions.redoPopup, &QAction::triggered, this, &HistoryCommands::redo);
    connect(&m_session, &EditorSession::historyChanged, this, &HistoryCommands::updateActions);
    connect(&m_session, &EditorSession::documentChanged, this, &HistoryCommands::updateActions);
    updateActions();
}

void HistoryCommands::undo()
{
    replay(true);
}

void HistoryCommands::redo()
{
    replay(false);
}

void HistoryCommands::replay(bool undoing)
{
    if (!(undoing ? m_session.canUndo() : m_session.canRedo())) {
        m_reporter.services().beep();
        return;
    }
    const EditorSession::Replayed done = undoing ? m_session.undo() : m_session.redo();
    if (!done.status.ok())
        m_reporter.failure(Reporter::Action::Write, m_session.document()->path(), done.status);
    // The page has followed the bytes written; the bytes the step changed come into view,
    // selected.
    const int w = m_pane.viewState().bytesPerRow;
    if (done.first < 0 || w <= 0)
        return;
    m_pane.showSelected(std::min(done.first / w, m_pane.scrollMaximum()), done.first,
                        done.last - done.first + 1);
    m_pane.returnFocusToPane();
}

void HistoryCommands::updateActions()
{
    const bool undo = m_session.canUndo();
    const bool redo = m_session.canRedo();
    m_actions.undo->setEnabled(undo);
    m_actions.undoPopup->setEnabled(undo);
    m_actions.redo->setEnabled(redo);
    m_actions.redoPopup->setEnabled(redo);
}
