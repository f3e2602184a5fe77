// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class EditorSession;
class PageView;
class QAction;
class Reporter;

// Edit > Undo and Redo (and the panes' pop-up menu's): they take back and bring back the
// steps of the session's history, show the bytes they changed selected, and are enabled
// only when there is something to take back or bring back.
class HistoryCommands : public QObject
{
    Q_OBJECT
public:
    struct Actions {
        QAction *undo;      // Edit > Undo
        QAction *redo;      // Edit > Redo
        QAction *undoPopup; // the pop-up menu's
        QAction *redoPopup;
    };
    HistoryCommands(const Actions &actions, EditorSession &session, PageView &pane, Reporter &reporter,
                    QObject *parent = nullptr);

    void undo();
    void redo();

private:
    void replay(bool undoing);
    void updateActions();
    Actions m_actions;
    EditorSession &m_session;
    PageView &m_pane;
    Reporter &m_reporter;
};
