// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/editing/history_commands.h"

#include <QAction>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

#include "platform/user_services.h"
#include "core/session/editor_session.h"
#include "core/session/page_view.h"
#include "core/session/reporter.h"

// Ties the undo and redo actions, in the menu and the pop-up, to the session's history. A
// triggered action goes through undo() or redo() into replay(), which has the session do the step,
// reports a failure and has the page select the changed bytes. In the other direction, the
// session's signals refresh the actions' enabled state and, for a changed document, put up a
// message about its history. The actions, session, page and reporter are not owned, so they must
// outlive their use here.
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
    // Qt runs slots in the order they were connected, so the actions already match the new
    // document when this message is put up.
    connect(&m_session, &EditorSession::documentChanged, this, &HistoryCommands::tellAboutTakenUpHistory);
    // The signals only tell of later changes; the state at the start is set here.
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
    // undo() and redo() can be called directly, not just through an enabled action, so the history
    // is asked again.
    if (!(undoing ? m_session.canUndo() : m_session.canRedo())) {
        m_reporter.services().beep();
        return;
    }
    // A failure does not end the method: a range that comes back with it is still shown. Both ends
    // are inclusive, so first 16 and last 19 select 4 bytes.
    const EditorSession::Replayed done = undoing ? m_session.undo() : m_session.redo();
    if (!done.status.ok())
        m_reporter.failure(Reporter::Action::Write, m_session.document()->path(), done.status);
    // The page has followed the bytes written; the bytes the step changed come into view,
    // selected.
    if (done.first < 0 || !m_pane.showBytes(done.first, done.last - done.first + 1))
        return;
    // With no range (first below zero), or when the page could not show it, the focus is left
    // alone.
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

void HistoryCommands::tellAboutTakenUpHistory()
{
    const HistoryNotice notice = m_session.takeHistoryNotice();
    if (!notice.any())
        return;
    const QString log = QFileInfo(notice.logPath).fileName();
    QStringList lines;
    using Refused = HistoryNotice::Refused;
    // The refusal, the damage and the cut are tested separately, so one message can hold up to
    // three lines, in this order.
    if (notice.refused == Refused::OtherDocument)
        lines << m_reporter.text("History.otherDocumentText").arg(log);
    else if (notice.refused == Refused::EarlierVersion)
        lines << m_reporter.text("History.earlierVersionText").arg(log);
    else if (notice.refused == Refused::NotTied)
        lines << m_reporter.text("History.notTiedText").arg(log);
    if (notice.damaged) {
        // One arg() call fills all four places in a single pass, so a "%2" within the log's name
        // is not taken for a place marker.
        lines << m_reporter.text("History.damagedText")
                     .arg(log, QString::number(notice.damagedAt), QString::number(notice.stepsKept),
                          QString::number(notice.stepsFound));
    }
    using Cut = HistoryNotice::Cut;
    const bool undo = notice.cutWasUndo;
    if (notice.cut == Cut::Finished)
        lines << m_reporter.text(undo ? "History.undoFinishedText" : "History.redoFinishedText");
    else if (notice.cut == Cut::RolledBack)
        lines << m_reporter.text(undo ? "History.undoTurnedBackText" : "History.redoTurnedBackText");
    else if (notice.cut == Cut::Left)
        lines << m_reporter.text(undo ? "History.undoLeftText" : "History.redoLeftText");
    // What was kept is as it should be; what was refused, lost or left is a warning.
    const bool warn = notice.refused != Refused::No || notice.damaged || notice.cut == Cut::Left;
    // One warning among the lines decides the icon: a step rolled back shows Information alone,
    // but Warning when the log was also damaged.
    m_reporter.services().message(lines.join(QStringLiteral("\r")), m_reporter.caption(),
                                  warn ? UserServices::Icon::Warning : UserServices::Icon::Information,
                                  UserServices::Buttons::Ok, UserServices::Answer::Ok);
}
