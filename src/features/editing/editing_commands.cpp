// SPDX-License-Identifier: GPL-3.0-or-later
// Editing in the two panes: the caret and the selection of the two panes, typing in the
// number pane and in the text pane, the drag timers, the wheel, copy and paste-replace.

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <new>

#include "core/page/page_model.h"
#include "core/selection/byte_text.h"
#include "view/pane_edit.h"
#include "view/row_scroll_bar.h"
#include "core/page/caret_geometry.h"
#include "features/editing/editing_commands.h"
#include "platform/user_services.h"
#include "core/session/editor_session.h"
#include "core/session/reporter.h"
#include "view/pane_view.h"

namespace {

using namespace CaretGeometry;

bool anyModifier(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

int columnOf(const PaneEdit *pane, int position)
{
    return position - pane->lineStart(pane->lineOf(position));
}

// The row (line) and the number of row breaks of a pane's selection.
struct PaneSelection {
    int start;
    int length;
    int row;
    int breaks;
};

PaneSelection selectionOf(const PaneEdit *pane)
{
    const int start = pane->selStart();
    const int length = pane->selLength();
    const int row = pane->lineOf(start);
    return {start, length, row, pane->lineOf(start + length) - row};
}

void setPaneSelection(PaneEdit *pane, const PaneEnds &selection)
{
    pane->setSelection(clampToInt(selection.anchor), clampToInt(selection.caret - selection.anchor));
}

// Whether the pane's caret stands before its selection's anchor (selected backwards).
bool selectedBackwards(const PaneEdit *pane)
{
    return pane->caretPosition() < pane->textCursor().anchor();
}

// Puts a mirrored span into a pane, its caret on the side of the other pane's caret.
void setMirroredSpan(PaneEdit *pane, const Span &span, bool backwards)
{
    if (backwards)
        pane->setSelection(clampToInt(span.start + span.length), clampToInt(-span.length));
    else
        pane->setSelection(clampToInt(span.start), clampToInt(span.length));
}

// The keys that move the caret or the selection's end; every other key moves nothing and
// leaves the record alone.
bool isCaretKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

// The keys the window carries out itself, across pages: PageDown, PageUp, Ctrl+Home and
// Ctrl+End.
std::optional<PageModel::Jump> jumpOf(int key, Qt::KeyboardModifiers modifiers)
{
    const bool control = modifiers & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_PageDown: return PageModel::Jump::PageDown;
    case Qt::Key_PageUp: return PageModel::Jump::PageUp;
    case Qt::Key_Home: return control ? std::optional(PageModel::Jump::DocumentStart) : std::nullopt;
    case Qt::Key_End: return control ? std::optional(PageModel::Jump::DocumentEnd) : std::nullopt;
    default: return std::nullopt;
    }
}

void runWhile(QTimer *timer, bool on)
{
    if (!on)
        timer->stop();
    else if (!timer->isActive())
        timer->start();
}

} // namespace

EditingCommands::EditingCommands(const Controls &controls, EditorSession &session, PaneView &view,
                                 const Reporter &reporter, QObject *parent)
    : QObject(parent)
    , hextek(controls.hextek)
    , teksti(controls.teksti)
    , PopupMenu1(controls.PopupMenu1)
    , Timer1(controls.Timer1)
    , Timer2(controls.Timer2)
    , m_session(session)
    , m_pane(&view)
    , m_reporter(reporter)
{
}

// --- Helpers of the handlers -------------------------------------------------------------

bool EditingCommands::hasDocument() const
{
    return m_session.isOpen();
}

qint64 EditingCommands::pageFirstByte() const
{
    return m_pane->position() * m_pane->viewState().bytesPerRow;
}

// The text pane's caret goes onto the byte under the number pane's caret.
void EditingCommands::textCaretToNumberCaret()
{
    const int p = hextek->selStart();
    teksti->setCaret(clampToInt(numberToText(p, hextek->lineOf(p), m_pane->cellWidth())));
}

// The number pane's caret goes onto the first digit of the byte under the text pane's caret.
void EditingCommands::numberCaretToTextCaret()
{
    const int q = teksti->selStart();
    hextek->setCaret(clampToInt(textToNumber(q, teksti->lineOf(q), m_pane->cellWidth())));
}

// Scrolls by one row; true when the view moved.
bool EditingCommands::scrollRows(int rows)
{
    const qint64 before = m_pane->position();
    m_pane->setPosition(before + rows);
    return m_pane->position() != before;
}

// Moves a caret left by a key on a separator or a row break to where it rests.
void EditingCommands::restNumberCaret(bool movedLeft)
{
    PaneEdit *pane = hextek;
    const int p = pane->selStart();
    const int row = pane->lineOf(p);
    const int column = p - pane->lineStart(row);
    const qint64 length = pane->lineText(row).size();
    const int step = movedLeft
        ? numberRestBack(column, length, m_pane->cellWidth(), m_pane->viewState().bytesPerRow)
        : numberRestForward(column, length, m_pane->cellWidth(), m_pane->viewState().bytesPerRow);
    if (step != 0)
        pane->setCaret(p + step);
}

void EditingCommands::restTextCaret(bool movedLeft)
{
    PaneEdit *pane = teksti;
    const int q = pane->selStart();
    const int column = columnOf(pane, q);
    const int step = movedLeft ? textRestBack(column, m_pane->viewState().bytesPerRow)
                               : textRestForward(column, m_pane->viewState().bytesPerRow);
    if (step != 0)
        pane->setCaret(q + step);
}

// The End key leaves the caret at the end of its row; it rests on the row's last byte.
void EditingCommands::restNumberCaretAtRowEnd()
{
    const int p = hextek->selStart();
    const int row = hextek->lineOf(p);
    hextek->setCaret(p + endKeyRest(p - hextek->lineStart(row), hextek->lineText(row).size(), m_pane->cellWidth()));
}

void EditingCommands::restTextCaretAtRowEnd()
{
    const int q = teksti->selStart();
    const int row = teksti->lineOf(q);
    teksti->setCaret(q + endKeyRest(q - teksti->lineStart(row), teksti->lineText(row).size(), 1));
}

// A key typed past the page's last byte: the next row scrolls into view with the caret on
// its byte. False at the end of the document.
bool EditingCommands::scrollPastPageEnd()
{
    return teksti->lineCount() > 0 && scrollRows(1);
}


// The document offset of the caret's byte in the number pane, where a click there would
// leave it: a separator or the row break stands for the byte after it.
qint64 EditingCommands::numberCaretOffset() const
{
    const int p = hextek->caretPosition();
    const int row = hextek->lineOf(p);
    return numberOffset(pageFirstByte(), p - hextek->lineStart(row), row, m_pane->viewState().bytesPerRow,
                        m_pane->cellWidth());
}

qint64 EditingCommands::textCaretOffset() const
{
    const int q = teksti->caretPosition();
    return textOffset(pageFirstByte(), q, teksti->lineOf(q));
}

// A click with Shift extends the recorded selection from its anchor to the clicked byte,
// in both panes alike, whatever either pane's own anchor was after a scroll.
void EditingCommands::extendToClick(qint64 clicked)
{
    m_pane->setSelectionEnds({m_pane->selectionEnds().anchor, clicked});
    if (m_pane->viewState().selectionLength > 0)
        m_pane->restoreSelection();
}

// Shows the recorded caret and selection at the view's row, scrolling there if needed.
void EditingCommands::showRecordAt(qint64 row)
{
    if (row != m_pane->position()) {
        m_pane->setPosition(row); // repaints and puts caret and selection back
        return;
    }
    m_pane->restoreCaret();
    m_pane->restoreSelection();
}

// A caret end scrolled out of view comes back into it before a key moves it; a caret
// just past the page's last row counts as in view, as the keys at the page's end expect.
void EditingCommands::bringCaretIntoView()
{
    const qint64 caret = m_pane->selectionEnds().caret;
    const qint64 caretRow = caret / m_pane->viewState().bytesPerRow;
    const qint64 p = m_pane->position();
    if (caretRow < p || caretRow > p + m_pane->viewState().rowsPerPage)
        showRecordAt(PageModel::rowShowing(caret, p, m_pane->viewState().bytesPerRow, m_pane->viewState().rowsPerPage, m_pane->scrollMaximum()));
}

// PageDown, PageUp, Ctrl+Home and Ctrl+End: the caret end moves, the view follows; with
// Shift the selection's anchor stays.
void EditingCommands::jump(PageModel::Jump kind, bool extending)
{
    const SelectionEnds ends = m_pane->selectionEnds();
    const PageModel::Move move = PageModel::jump(kind, ends.caret, m_pane->position(), m_pane->viewState().bytesPerRow,
                                                 m_pane->viewState().rowsPerPage, m_session.size(), m_pane->scrollMaximum(), extending);
    m_pane->setSelectionEnds({extending ? ends.anchor : move.caret, move.caret});
    showRecordAt(move.position);
}

bool EditingCommands::writeDocument(qint64 offset, const char *data, qint64 length, bool typed)
{
    if (!writable() || !m_session.awaitComplete())
        return false;
    // A typed byte continues the run of typing at the next byte: one step for Undo.
    const IoStatus written = typed && length == 1 ? m_session.typeByte(offset, *data)
                                                  : m_session.write(offset, data, length);
    if (!written.ok()) {
        m_reporter.failure(Reporter::Action::Write, m_session.document()->path(), written);
        return false;
    }
    return true;
}

// Typing, Paste and Replace change nothing in a read-only document.
bool EditingCommands::writable() const
{
    return hasDocument() && m_session.isOpen() && !m_session.document()->isReadOnly();
}

// The drag timers run while the pointer is below the panes' lower edge zone or above them.
void EditingCommands::steerDragTimers(const QMouseEvent *event)
{
    if (!m_pane->viewState().mouseSelecting)
        return;
    const qreal y = event->position().y();
    runWhile(Timer1, y > teksti->height() - 45);
    runWhile(Timer2, y <= 0);
}

void EditingCommands::noteFocusedPane()
{
    if (teksti->hasFocus())
        m_pane->setFocusedPane(Marker::TextPane);
    else if (hextek->hasFocus())
        m_pane->setFocusedPane(Marker::NumberPane);
}

// --- Mouse --------------------------------------------------------------------------------

void EditingCommands::hextekMouseDown(QMouseEvent *event)
{
    m_session.endStep(); // a click ends the run of typing
    if (event->button() == Qt::RightButton) {
        // The menu takes the button's release; the selection stays for its commands.
        PopupMenu1->popup(event->globalPosition().toPoint());
        return;
    }
    m_pane->beginMouseSelection(Marker::NumberPane);
    if (event->modifiers() & Qt::ShiftModifier) {
        extendToClick(numberCaretOffset());
    } else {
        textCaretToNumberCaret();
        const qint64 clicked = textCaretOffset();
        m_pane->setSelectionEnds({clicked, clicked});
    }
}

void EditingCommands::tekstiMouseDown(QMouseEvent *event)
{
    m_session.endStep(); // a click ends the run of typing
    if (event->button() == Qt::RightButton) {
        PopupMenu1->popup(event->globalPosition().toPoint());
        return;
    }
    m_pane->beginMouseSelection(Marker::TextPane);
    const qint64 clicked = textCaretOffset();
    if (event->modifiers() & Qt::ShiftModifier)
        extendToClick(clicked);
    else
        m_pane->setSelectionEnds({clicked, clicked});
}

void EditingCommands::paneMouseMove(QMouseEvent *event)
{
    steerDragTimers(event);
}

void EditingCommands::hextekMouseUp(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        return;
    if (hextek->selLength() == 0) {
        // A caret on a separator or a row break rests on the next digit; the text pane's
        // caret and the status bar follow it.
        restNumberCaret(false);
        textCaretToNumberCaret();
    }
    Timer1->stop();
    Timer2->stop();
    m_pane->setFocusedPane(Marker::NumberPane);
    updateSelectionLength();
    m_pane->endMouseSelection();
}

void EditingCommands::tekstiMouseUp(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        return;
    m_pane->setFocusedPane(Marker::TextPane);
    Timer1->stop();
    Timer2->stop();
    if (teksti->selLength() == 0) {
        restTextCaret(false);
        numberCaretToTextCaret();
    }
    updateSelectionLength();
    m_pane->endMouseSelection();
}

void EditingCommands::hextekClick()
{
    emit paneInput();
    if (hextek->selLength() == 0)
        m_pane->collapseSelection();
}

void EditingCommands::tekstiClick()
{
    emit paneInput();
    if (teksti->selLength() == 0)
        m_pane->collapseSelection();
}

// --- Selection ----------------------------------------------------------------------------

void EditingCommands::hextekSelectionChange()
{
    mirrorToTeksti();
}

void EditingCommands::tekstiSelectionChange()
{
    mirrorToHextek();
}

void EditingCommands::mirrorToHextek()
{
    if (m_pane->viewState().focusedPane != Marker::TextPane || teksti->selLength() == 0)
        return;
    const PaneSelection s = selectionOf(teksti);
    const Span span = textSelectionToNumber(s.start, s.row, s.length, s.breaks, m_pane->cellWidth());
    setMirroredSpan(hextek, span, selectedBackwards(teksti));
}

void EditingCommands::mirrorToTeksti()
{
    if (m_pane->viewState().focusedPane != Marker::NumberPane || hextek->selLength() == 0)
        return;
    const PaneSelection s = selectionOf(hextek);
    const Span span = numberSelectionToText(s.start, s.row, s.length, s.breaks, m_pane->cellWidth());
    setMirroredSpan(teksti, span, selectedBackwards(hextek));
}

void EditingCommands::updateSelectionLength()
{
    // The caret end is where the text pane's caret stands; the anchor stays where the
    // selection was begun, on this page or off it.
    const qint64 caret = textCaretOffset();
    if (teksti->selLength() == 0)
        m_pane->setSelectionEnds({caret, caret});
    else
        m_pane->setSelectionEnds({m_pane->selectionEnds().anchor, caret});
}

// --- Wheel and drag timers ----------------------------------------------------------------

void EditingCommands::paneMouseWheel(bool down)
{
    m_pane->setPosition(m_pane->position() + (down ? 1 : -1));
}

void EditingCommands::Timer1Timer()
{
    m_pane->noteDragScroll();
    if (m_pane->position() >= m_pane->scrollMaximum())
        return;
    m_pane->setPosition(m_pane->position() + 1);
    const qint64 anchor = m_pane->selectionEnds().anchor - pageFirstByte();
    const int bpr = m_pane->viewState().bytesPerRow;
    setPaneSelection(teksti, dragDownSelection(anchor, bpr, 1, teksti->endPosition()));
    setPaneSelection(hextek, dragDownSelection(anchor, bpr, m_pane->cellWidth(), hextek->endPosition()));
    noteFocusedPane();
}

void EditingCommands::Timer2Timer()
{
    if (m_pane->position() <= 0)
        return;
    m_pane->noteDragScroll();
    m_pane->setPosition(m_pane->position() - 1);
    const qint64 anchor = m_pane->selectionEnds().anchor - pageFirstByte();
    const int bpr = m_pane->viewState().bytesPerRow;
    setPaneSelection(teksti, dragUpSelection(anchor, bpr, 1, teksti->endPosition()));
    setPaneSelection(hextek, dragUpSelection(anchor, bpr, m_pane->cellWidth(), hextek->endPosition()));
    noteFocusedPane();
}

// --- Number pane keys ---------------------------------------------------------------------

bool EditingCommands::paneKeyDownStart(PaneEdit *pane, int key, Qt::KeyboardModifiers modifiers)
{
    const bool numbers = pane == hextek;
    const int start = pane->selStart();
    editAllowed = numbers ? numberCaretEditable(start, pane->endPosition(), pane->lineCount())
                          : textCaretEditable(start, pane->endPosition(), pane->lineCount());
    modifierHeld = anyModifier(modifiers);
    keyMovesCaret = isCaretKey(key);
    if (keyMovesCaret)
        m_session.endStep(); // a caret moved by a key ends the run of typing
    if (!keyMovesCaret || !hasDocument())
        return false; // a key that moves nothing changes nothing
    if (const std::optional<PageModel::Jump> kind = jumpOf(key, modifiers)) {
        jump(*kind, modifiers & Qt::ShiftModifier);
        m_pane->setFocusedPane(numbers ? Marker::NumberPane : Marker::TextPane);
        return false;
    }
    bringCaretIntoView();
    return true;
}

void EditingCommands::hextekKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (!paneKeyDownStart(hextek, key, modifiers))
        return;
    if (!modifierHeld && key == Qt::Key_Right && hextek->selLength() == 0) {
        // From a separator or a row break the pane's own step ends one cell further on.
        restNumberCaret(false);
    }
    // The caret end moves; with Shift the restored selection keeps its anchor.
    const int p = hextek->caretPosition();
    const bool caretOnly = hextek->selLength() == 0;
    switch (key) {
    case Qt::Key_Down:
        if (hextek->lineOf(p) >= hextek->lineCount() - 1)
            scrollRows(1);
        break;
    case Qt::Key_Up:
        if (hextek->lineOf(p) == 0)
            scrollRows(-1);
        break;
    case Qt::Key_Left:
        // The pane's own step then leaves the row that came into view at its last byte.
        if (p == 0 && scrollRows(-1) && caretOnly)
            hextek->setCaret(clampToInt(rowBreakColumn(m_pane->viewState().bytesPerRow, m_pane->cellWidth())));
        break;
    case Qt::Key_Right:
        // Past the page's last byte: the pane's own step lands on the byte after the page.
        if (!numberCaretEditable(p, hextek->endPosition(), hextek->lineCount())
            && hextek->lineCount() > 0 && scrollRows(1) && caretOnly)
            hextek->setCaret(hextek->selStart() - 1);
        break;
    default:
        break;
    }
    if (hextek->selLength() == 0)
        textCaretToNumberCaret();
    m_pane->setFocusedPane(Marker::NumberPane);
}

void EditingCommands::hextekKeyPress(QChar character)
{
    emit paneInput();
    keyMovesCaret = true;
    const Base shown = m_pane->base();
    if (hextek->lineCount() == 0 || !writable() || !isDigitOf(shown, character))
        return;
    if (!editAllowed) {
        // Past the page's last byte: typing goes on in the row that scrolls into view, and
        // beeps at the end of the document.
        if (!scrollPastPageEnd()) {
            m_reporter.services().beep();
            return;
        }
        editAllowed = true;
    }
    const int q0 = hextek->selStart();
    const int row = hextek->lineOf(q0);
    const std::optional<CellEdit> edit =
        typeDigit(hextek->lineText(row), q0 - hextek->lineStart(row), shown, character);
    if (!edit)
        return; // the caret is not on a digit
    const qint64 offset = pageFirstByte() + qint64(row) * m_pane->viewState().bytesPerRow + edit->cell;
    const char value = char(edit->value);
    const bool written = writeDocument(offset, &value, 1, true); // the page follows
    hextek->setCaret(written ? q0 + 1 : q0);
    if (written)
        restNumberCaret(false);
    hextek->setFocus();
}

void EditingCommands::hextekKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    const bool moved = keyMovesCaret;
    keyMovesCaret = false;
    if (!moved) {
        modifierHeld = anyModifier(modifiers);
        return; // a key that moved nothing leaves the record as it is
    }
    if (hextek->selLength() == 0) {
        teksti->setSelLength(0);
        if (key == Qt::Key_End && !modifierHeld)
            restNumberCaretAtRowEnd();
        else if (!modifierHeld)
            restNumberCaret(key == Qt::Key_Left);
        textCaretToNumberCaret();
    }
    modifierHeld = anyModifier(modifiers);
    updateSelectionLength();
}

// --- Text pane keys -----------------------------------------------------------------------

void EditingCommands::tekstiKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (!paneKeyDownStart(teksti, key, modifiers))
        return;
    const int q = teksti->caretPosition();
    const bool caretOnly = teksti->selLength() == 0;
    switch (key) {
    case Qt::Key_Down:
        if (teksti->lineOf(q) >= teksti->lineCount() - 1)
            scrollRows(1);
        break;
    case Qt::Key_Up:
        if (teksti->lineOf(q) == 0)
            scrollRows(-1);
        break;
    case Qt::Key_Left:
        if (q == 0 && scrollRows(-1) && caretOnly)
            teksti->setCaret(m_pane->viewState().bytesPerRow);
        break;
    case Qt::Key_Right:
        if (!textCaretEditable(q, teksti->endPosition(), teksti->lineCount())
            && teksti->lineCount() > 0 && scrollRows(1) && caretOnly)
            teksti->setCaret(teksti->selStart() - 1);
        break;
    default:
        break;
    }
    m_pane->setFocusedPane(Marker::TextPane);
}

void EditingCommands::tekstiKeyPress(QChar character)
{
    emit paneInput();
    keyMovesCaret = true;
    if (!editAllowed && hasDocument() && teksti->lineCount() > 0) {
        // Past the page's last byte: typing goes on in the row that scrolls into view, and
        // beeps at the end of the document.
        if (!scrollPastPageEnd()) {
            m_reporter.services().beep();
            return;
        }
        editAllowed = true;
    }
    const int s1 = teksti->selStart();
    const qint64 offset = textOffset(pageFirstByte(), s1, teksti->lineOf(s1));
    bool moved = true;
    if (editAllowed && writable()) {
        const char value = char(typedByte(character));
        moved = writeDocument(offset, &value, 1, true); // the page follows
    }
    teksti->setCaret(moved ? s1 + 1 : s1);
    restTextCaret(false);
    teksti->setFocus();
    const qint64 caret = textCaretOffset();
    m_pane->setSelectionEnds({caret, caret});
}

void EditingCommands::tekstiKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    const bool moved = keyMovesCaret;
    keyMovesCaret = false;
    const bool endKey = key == Qt::Key_End && !modifierHeld;
    modifierHeld = anyModifier(modifiers);
    if (!moved)
        return; // a key that moved nothing leaves the record as it is
    if (teksti->selLength() == 0) {
        if (endKey)
            restTextCaretAtRowEnd();
        else
            restTextCaret(key == Qt::Key_Left);
        numberCaretToTextCaret();
    }
    m_pane->setFocusedPane(Marker::TextPane);
    updateSelectionLength();
}

// --- Copy and paste-replace -----------------------------------------------------------------

void EditingCommands::kopjobClick()
{
    if (!hasDocument())
        return;
    copyBuffer.clear();
    const qint64 length = std::max<qint64>(0, m_pane->viewState().selectionLength);
    if (length == 0) {
        publishToClipboard(copyBuffer); // a Copy of nothing leaves nothing to paste
        return;
    }
    if (!m_session.isOpen())
        return;
    QByteArray bytes;
    try {
        bytes.resize(length);
    } catch (const std::bad_alloc &) {
        m_reporter.error(m_reporter.text("Form1.noMemoryToCopyText").arg(length));
        return;
    }
    const ReadResult got = m_session.document()->read(m_pane->viewState().caretOffset, bytes.data(), length);
    if (!got.ok()) {
        m_reporter.failure(Reporter::Action::Read, m_session.document()->path(), got.status);
        return;
    }
    bytes.resize(got.count);
    copyBuffer = bytes;
    publishToClipboard(copyBuffer);
}

// The bytes reach the system clipboard too, so that another program (another Morvanex
// among them) can paste them: as bytes, and as hex text up to the limit of Copy as.
void EditingCommands::publishToClipboard(const QByteArray &bytes)
{
    auto *data = new QMimeData;
    data->setData(QStringLiteral("application/octet-stream"), bytes);
    if (bytes.size() <= ByteText::CopyAsLimit)
        data->setText(ByteText::format(bytes, ByteText::Form::Hex));
    QApplication::clipboard()->setMimeData(data);
}

void EditingCommands::ngjitezavencobClick()
{
    if (!writable())
        return;
    // Bytes another program put on the clipboard (another Morvanex) come first; without
    // them, what this one copied last.
    const QMimeData *clipboard = QApplication::clipboard()->mimeData();
    if (clipboard && clipboard->hasFormat(QStringLiteral("application/octet-stream")))
        copyBuffer = clipboard->data(QStringLiteral("application/octet-stream"));
    const qint64 length = copyBuffer.size();
    if (!fitsAt(m_pane->viewState().caretOffset, length, m_session.size())) {
        m_reporter.services().beep();
        return;
    }
    if (length == 0)
        return; // nothing copied: nothing to write
    // The page follows; the caret stays on the first pasted byte, the selection as it was.
    writeDocument(m_pane->viewState().caretOffset, copyBuffer.constData(), length);
}
