// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <Qt>

#include "core/page/page_model.h"
#include "core/page/caret_geometry.h"

class EditorSession;
class PaneEdit;
class PaneView;
class QMenu;
class QMouseEvent;
class QTimer;
class Reporter;

// Editing in the two panes: the caret and the selection kept in step between the number
// pane and the text pane, typing digits and characters over the bytes (through the
// session), the drag timers that scroll on while a selection is dragged past the panes,
// the wheel, Copy and paste-replace.
class EditingCommands : public QObject
{
    Q_OBJECT
public:
    // The panes of the main window, its pop-up menu and its two drag timers (Timer1 scrolls
    // down, Timer2 up).
    struct Controls {
        PaneEdit *hextek, *teksti;
        QMenu *PopupMenu1;
        QTimer *Timer1, *Timer2;
    };
    EditingCommands(const Controls &controls, EditorSession &session, PaneView &view,
                    const Reporter &reporter, QObject *parent = nullptr);

    // The bytes the last Copy took.
    QByteArray copiedBytes() const { return copyBuffer; }
    void kopjobClick();          // Copy
    void ngjitezavencobClick();  // Paste over the bytes at the caret

    void hextekMouseDown(QMouseEvent *event);
    void tekstiMouseDown(QMouseEvent *event);
    // Both panes: a drag steers the timers that scroll it on; the wheel scrolls a row.
    void paneMouseMove(QMouseEvent *event);
    void paneMouseWheel(bool down);
    void hextekMouseUp(QMouseEvent *event);
    void tekstiMouseUp(QMouseEvent *event);
    void hextekClick();
    void tekstiClick();
    void hextekSelectionChange();
    void tekstiSelectionChange();
    void mirrorToHextek();
    void mirrorToTeksti();
    void updateSelectionLength();
    void Timer1Timer();
    void Timer2Timer();
    void hextekKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void hextekKeyPress(QChar character);
    void hextekKeyUp(int key, Qt::KeyboardModifiers modifiers);
    void tekstiKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void tekstiKeyPress(QChar character);
    void tekstiKeyUp(int key, Qt::KeyboardModifiers modifiers);

signals:
    // A click or a typed key in one of the two panes.
    void paneInput();

private:
    // The first steps of a key in either pane: notes what the key may do and runs a jump
    // (page up or down, document start or end) whole. True when the pane's own steps go on.
    bool paneKeyDownStart(PaneEdit *pane, int key, Qt::KeyboardModifiers modifiers);

    bool hasDocument() const;
    bool writable() const;
    qint64 pageFirstByte() const;
    void textCaretToNumberCaret();
    void numberCaretToTextCaret();
    bool scrollRows(int rows);
    void restNumberCaret(bool movedLeft);
    void restTextCaret(bool movedLeft);
    void restNumberCaretAtRowEnd();
    void restTextCaretAtRowEnd();
    bool scrollPastPageEnd();
    // The document offset of each pane's caret.
    qint64 numberCaretOffset() const;
    qint64 textCaretOffset() const;
    void extendToClick(qint64 clicked);
    void showRecordAt(qint64 row);
    void bringCaretIntoView();
    void jump(PageModel::Jump kind, bool extending);
    // Writes bytes over the document at offset; true when written (the document is then
    // modified). A failure is reported; a read-only document takes nothing, silently.
    bool writeDocument(qint64 offset, const char *data, qint64 length, bool typed = false);
    void steerDragTimers(const QMouseEvent *event);
    void publishToClipboard(const QByteArray &bytes);
    void noteFocusedPane();

    PaneEdit *hextek, *teksti;
    QMenu *PopupMenu1;
    QTimer *Timer1, *Timer2;
    EditorSession &m_session;
    PaneView *m_pane;
    const Reporter &m_reporter;

    QByteArray copyBuffer; // the program's own copy buffer
    bool editAllowed = false;
    bool modifierHeld = false;
    bool keyMovesCaret = false; // the key now down moves the caret or types
};
