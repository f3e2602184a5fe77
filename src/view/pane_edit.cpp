// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/pane_edit.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>
#include <algorithm>

namespace {

// Keys whose caret movement the pane performs itself. The page keys and Ctrl+Home and
// Ctrl+End go beyond the page, so the window carries them out.
bool isNavigationKey(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        return !(modifiers & Qt::ControlModifier);
    default:
        return false;
    }
}

// Keys that stand for no byte: typing them never overwrites one.
bool typesNoByte(int key)
{
    return key == Qt::Key_Delete || key == Qt::Key_Escape || key == Qt::Key_PageUp
        || key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End;
}

} // namespace

PaneEdit::PaneEdit(const QString &name, QWidget *parent)
    : QPlainTextEdit(parent)
{
    setObjectName(name);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setTabChangesFocus(false);
    setCenterOnScroll(false);
    // The layout gives a pane exactly its row width plus a pixel on each side.
    document()->setDocumentMargin(1);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (handlers.selectionChange)
            handlers.selectionChange();
    });
    connect(this, &QPlainTextEdit::selectionChanged, this, [this] {
        if (handlers.selectionChange)
            handlers.selectionChange();
    });
}

void PaneEdit::setPaneText(const QString &text)
{
    setPlainText(text);
}

int PaneEdit::lineCount() const
{
    if (document()->isEmpty())
        return 0;
    return document()->blockCount();
}

int PaneEdit::lineStart(int line) const
{
    const QTextBlock block = document()->findBlockByNumber(line);
    return block.isValid() ? block.position() : endPosition();
}

int PaneEdit::lineOf(int position) const
{
    return document()->findBlock(std::clamp(position, 0, endPosition())).blockNumber();
}

QString PaneEdit::lineText(int line) const
{
    return document()->findBlockByNumber(line).text();
}

int PaneEdit::endPosition() const
{
    return document()->characterCount() - 1;
}

QChar PaneEdit::charAt(int position) const
{
    if (position < 0 || position >= endPosition())
        return QChar(u'\0');
    const QChar c = document()->characterAt(position);
    return c == QChar::ParagraphSeparator ? QChar(u'\n') : c;
}

int PaneEdit::selStart() const
{
    return textCursor().selectionStart();
}

int PaneEdit::selLength() const
{
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

int PaneEdit::caretPosition() const
{
    return textCursor().position();
}

void PaneEdit::setCaret(int position)
{
    QTextCursor c = textCursor();
    c.setPosition(std::clamp(position, 0, endPosition()));
    setTextCursor(c);
}

void PaneEdit::setSelLength(int length)
{
    setSelection(selStart(), length);
}

void PaneEdit::setSelection(int start, int length)
{
    const int end = endPosition();
    QTextCursor c = textCursor();
    c.setPosition(std::clamp(start, 0, end));
    c.setPosition(std::clamp(start + length, 0, end), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void PaneEdit::scrollForward(const QString &lastLine)
{
    shiftLines(-1, [&] {
        removeLine(0);
        if (!lastLine.isNull())
            appendLine(lastLine);
    });
}

void PaneEdit::scrollBackward(const QString &firstLine, int dropped)
{
    shiftLines(1, [&] {
        removeLine(dropped);
        prependLine(firstLine);
    });
}

void PaneEdit::shiftLines(int lines, const std::function<void()> &edit)
{
    // The pixels can be moved when every line has the same whole height, as the lines of
    // a pane in its one font have. The repaint of the whole pane that the edit asks for is
    // then left out: moving the pixels and painting the uncovered row gives the same
    // picture.
    const QTextBlock first = document()->firstBlock();
    const QRectF firstLine = blockBoundingGeometry(first).translated(contentOffset());
    const int height = qRound(firstLine.height());
    const int top = qRound(firstLine.top());
    QWidget *port = viewport();
    if (height <= 0 || firstLine.height() != height || firstLine.top() != top || !port->isVisible()
        || !port->updatesEnabled()) {
        edit();
        return;
    }
    const int before = lineCount();
    for (QWidget *w : {static_cast<QWidget *>(this), port})
        w->setAttribute(Qt::WA_UpdatesDisabled, true);
    edit();
    for (QWidget *w : {static_cast<QWidget *>(this), port})
        w->setAttribute(Qt::WA_UpdatesDisabled, false);
    // The rows that hold lines, before or after, are moved; the row uncovered (where the
    // new line goes, or an empty one) is painted. The margin of a pixel around them holds
    // no text and stays, so that a neighbour overlapping the pane's edge (which would make
    // the window paint the whole pane again) lies outside what moves.
    const QRect rows(1, top, port->width() - 2, std::max(before, lineCount()) * height);
    port->scroll(0, lines * height, rows);
}

void PaneEdit::removeLine(int line)
{
    const int lines = lineCount();
    if (line < 0 || line >= lines)
        return;
    QTextCursor c(document());
    const QTextBlock block = document()->findBlockByNumber(line);
    if (lines == 1) {
        c.select(QTextCursor::Document);
    } else if (line + 1 < lines) {
        // The line and the break after it.
        c.setPosition(block.position());
        c.setPosition(block.next().position(), QTextCursor::KeepAnchor);
    } else {
        // The last line and the break before it.
        c.setPosition(block.previous().position() + block.previous().length() - 1);
        c.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    }
    c.removeSelectedText();
}

void PaneEdit::appendLine(const QString &text)
{
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    if (document()->isEmpty())
        c.insertText(text);
    else
        c.insertText(QStringLiteral("\n") + text);
}

void PaneEdit::prependLine(const QString &text)
{
    QTextCursor c(document());
    c.setPosition(0);
    if (document()->isEmpty())
        c.insertText(text);
    else
        c.insertText(text + QStringLiteral("\n"));
}

bool PaneEdit::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::ShortcutOverride:
        // The window's menu shortcuts (Ctrl+C, Ctrl+V, F2, F5 ...) win over the pane's own.
        e->ignore();
        return true;
    case QEvent::KeyPress: {
        // Tab and Shift+Tab move the focus along the window's tab order; they never type.
        auto *key = static_cast<QKeyEvent *>(e);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            focusNextPrevChild(!back);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QPlainTextEdit::event(e);
}

void PaneEdit::keyPressEvent(QKeyEvent *e)
{
    if (!isEnabled())
        return;
    const int key = e->key();
    const Qt::KeyboardModifiers modifiers = e->modifiers();
    if (handlers.keyDown)
        handlers.keyDown(key, modifiers);
    const bool navigation = isNavigationKey(key, modifiers);
    if (navigation)
        QPlainTextEdit::keyPressEvent(e);
    const QString typed = e->text();
    const bool commandChord = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!typed.isEmpty() && !commandChord && !navigation && !typesNoByte(key) && handlers.keyPress) {
        for (const QChar c : typed)
            handlers.keyPress(c);
    }
    e->accept();
}

void PaneEdit::keyReleaseEvent(QKeyEvent *e)
{
    if (handlers.keyUp)
        handlers.keyUp(e->key(), e->modifiers());
    e->accept();
}

void PaneEdit::mousePressEvent(QMouseEvent *e)
{
    m_pressed = true;
    if (e->button() == Qt::LeftButton) {
        // A press always begins a new selection (or extends it with Shift); it never
        // starts dragging the selected text away.
        if (!(e->modifiers() & Qt::ShiftModifier) && textCursor().hasSelection()) {
            QTextCursor c = textCursor();
            c.clearSelection();
            setTextCursor(c);
        }
        QPlainTextEdit::mousePressEvent(e);
    }
    if (handlers.mouseDown)
        handlers.mouseDown(e);
}

void PaneEdit::mouseMoveEvent(QMouseEvent *e)
{
    QPlainTextEdit::mouseMoveEvent(e);
    if (handlers.mouseMove)
        handlers.mouseMove(e);
}

void PaneEdit::mouseReleaseEvent(QMouseEvent *e)
{
    QPlainTextEdit::mouseReleaseEvent(e);
    const bool wasPressed = m_pressed;
    m_pressed = false;
    if (handlers.mouseUp)
        handlers.mouseUp(e);
    if (wasPressed && rect().contains(e->position().toPoint()) && handlers.click)
        handlers.click();
}

void PaneEdit::mouseDoubleClickEvent(QMouseEvent *e)
{
    // A double click is two clicks; word selection would cut across cells.
    mousePressEvent(e);
}

void PaneEdit::wheelEvent(QWheelEvent *e)
{
    m_wheelRemainder += e->angleDelta().y();
    while (m_wheelRemainder >= 120) {
        m_wheelRemainder -= 120;
        if (handlers.wheel)
            handlers.wheel(false);
    }
    while (m_wheelRemainder <= -120) {
        m_wheelRemainder += 120;
        if (handlers.wheel)
            handlers.wheel(true);
    }
    e->accept();
}

void PaneEdit::scrollContentsBy(int dx, int dy)
{
    // The page always starts at the pane's first line; the scroll bar of the window, not
    // the pane, moves through the document.
    QPlainTextEdit::scrollContentsBy(dx, dy);
}

void PaneEdit::contextMenuEvent(QContextMenuEvent *e)
{
    e->accept();
}

QFont paneFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(15);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setKerning(false);
    // Plain ASCII in a fixed-pitch font needs no shaping; skipping it halves the time of
    // filling a large page.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}
