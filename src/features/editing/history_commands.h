// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class EditorSession;
class PageView;
class QAction;
class Reporter;

// Edit > Undo and Redo (and the panes' pop-up menu's): they take back and bring back the
// steps of the session's history, show the bytes they changed selected, and are enabled
// only when there is something to take back or bring back. When a recovered working copy's
// history was refused, found damaged, or ended with an Undo or Redo cut short, the user is
// told what became of it.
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
    // Tells what became of the history a previous run left with the document just opened.
    void tellAboutTakenUpHistory();
    Actions m_actions;
    EditorSession &m_session;
    PageView &m_pane;
    Reporter &m_reporter;
};
