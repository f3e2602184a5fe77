// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>
#include <algorithm>
#include <climits>
#include <functional>

// Pane positions are ints; the 64-bit offsets the editor computes them from are clamped
// into that range.
inline int clampToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

// The font of the byte panes (the main window's, the compare window's): a fixed cell for
// every character.
QFont paneFont();

// One of the main window's text panes. It never edits itself: typed characters and key
// presses go to the window's handlers, and only caret movement and selection are left
// to the control. Positions count a row break as one character.
class PaneEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    // The window's handlers. keyDown runs before the pane moves the caret for a key,
    // keyPress for each character the key types (the character is then swallowed),
    // keyUp on release. Mouse handlers run after the pane has placed caret and selection.
    struct Handlers {
        std::function<void(int key, Qt::KeyboardModifiers modifiers)> keyDown;
        std::function<void(QChar character)> keyPress;
        std::function<void(int key, Qt::KeyboardModifiers modifiers)> keyUp;
        std::function<void(QMouseEvent *event)> mouseDown;
        std::function<void(QMouseEvent *event)> mouseMove;
        std::function<void(QMouseEvent *event)> mouseUp;
        std::function<void()> click;
        std::function<void(bool down)> wheel; // one call per wheel notch
        std::function<void()> selectionChange;
    };

    explicit PaneEdit(const QString &name, QWidget *parent = nullptr);

    Handlers handlers;

    // Replaces the whole text; the caret goes to 0.
    void setPaneText(const QString &text);
    // Number of lines; an empty pane has none.
    int lineCount() const;
    // Position of the first character of line r.
    int lineStart(int line) const;
    // The line that holds position p.
    int lineOf(int position) const;
    QString lineText(int line) const;
    // Positions in the pane, the last row break excluded: the end of the text.
    int endPosition() const;
    // The character at position p; a row break reads as '\n', the end as '\0'.
    QChar charAt(int position) const;

    // Start (lower end) and length of the selection; the caret when nothing is selected.
    int selStart() const;
    int selLength() const;
    int caretPosition() const;
    // Collapses the selection and puts the caret at position (kept within the text).
    void setCaret(int position);
    // Selects length characters from the current selection start; a negative length
    // selects towards the start and leaves the caret at the lower end.
    void setSelLength(int length);
    void setSelection(int start, int length);

    // The one-row scroll steps. The lines that stay are moved on the screen as they were
    // painted, and only the line that comes in is painted, so that a step of a large page
    // costs the painting of one row, not of the whole pane. Forward: the first line goes
    // and lastLine, when not null, comes at the end. Backward: line `dropped` goes (when
    // the pane has it) and firstLine comes first.
    void scrollForward(const QString &lastLine);
    void scrollBackward(const QString &firstLine, int dropped);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void removeLine(int line);
    void appendLine(const QString &text);
    void prependLine(const QString &text);
    // Runs edit, which moves every line by `lines` (one up: -1, one down: +1), and moves
    // the pixels of the pane with them, leaving the uncovered line to be painted.
    void shiftLines(int lines, const std::function<void()> &edit);

    int m_wheelRemainder = 0;
    bool m_pressed = false;
};
