// Editing in the main window: the caret and the selection of the two panes, typing in the
// number pane and in the text pane, the drag timers, the wheel, copy and paste-replace.

#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <new>

#include "app/pane_edit.h"
#include "app/row_scroll_bar.h"
#include "app/tform1.h"
#include "edit/caret_geometry.h"
#include "platform/user_services.h"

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

void setPaneSelection(PaneEdit *pane, const DragSelection &selection)
{
    pane->setSelection(clampToInt(selection.anchor), clampToInt(selection.caret - selection.anchor));
}

void runWhile(QTimer *timer, bool on)
{
    if (!on)
        timer->stop();
    else if (!timer->isActive())
        timer->start();
}

} // namespace

// --- Helpers of the handlers -------------------------------------------------------------

bool TForm1::hasDocument() const
{
    return doc.isFile() || doc.isDevice();
}

qint64 TForm1::pageFirstByte() const
{
    return position() * view.bytesPerRow;
}

// The text pane's caret goes onto the byte under the number pane's caret.
void TForm1::textCaretToNumberCaret()
{
    const int p = hextek->selStart();
    teksti->setCaret(clampToInt(numberToText(p, hextek->lineOf(p), cellWidth())));
}

// The number pane's caret goes onto the first digit of the byte under the text pane's caret.
void TForm1::numberCaretToTextCaret()
{
    const int q = teksti->selStart();
    hextek->setCaret(clampToInt(textToNumber(q, teksti->lineOf(q), cellWidth())));
}

// caretOffset from the text pane's caret; for a file the status bar shows it.
void TForm1::noteCaretOffset()
{
    if (doc.isFile()) {
        refreshStatusBar();
        return;
    }
    const int q = teksti->selStart();
    view.caretOffset = textOffset(pageFirstByte(), q, teksti->lineOf(q));
}

// caretOffset from the number pane's caret, when nothing is selected there; the status bar
// is left alone.
void TForm1::noteNumberCaretOffset()
{
    if (hextek->selLength() != 0)
        return;
    const int p = hextek->selStart();
    const int row = hextek->lineOf(p);
    view.caretOffset = textOffset(pageFirstByte(), numberToText(p, row, cellWidth()), row);
}

void TForm1::noteTextCaretOffset()
{
    if (teksti->selLength() != 0)
        return;
    const int q = teksti->selStart();
    view.caretOffset = textOffset(pageFirstByte(), q, teksti->lineOf(q));
}

// Scrolls by one row; true when the view moved.
bool TForm1::scrollRows(int rows)
{
    const qint64 before = position();
    setPosition(before + rows);
    return position() != before;
}

// Moves a caret left by a key on a separator or a row break to where it rests.
void TForm1::restNumberCaret(bool movedLeft)
{
    PaneEdit *pane = hextek;
    const int p = pane->selStart();
    const int row = pane->lineOf(p);
    const int column = p - pane->lineStart(row);
    const qint64 length = pane->lineText(row).size();
    const int step = movedLeft
        ? numberRestBack(column, length, cellWidth(), view.bytesPerRow)
        : numberRestForward(column, length, cellWidth(), view.bytesPerRow);
    if (step != 0)
        pane->setCaret(p + step);
}

void TForm1::restTextCaret(bool movedLeft)
{
    PaneEdit *pane = teksti;
    const int q = pane->selStart();
    const int column = columnOf(pane, q);
    const int step = movedLeft ? textRestBack(column, view.bytesPerRow)
                               : textRestForward(column, view.bytesPerRow);
    if (step != 0)
        pane->setCaret(q + step);
}

bool TForm1::writeDocument(qint64 offset, const char *data, qint64 length)
{
    Document *document = doc.document.get();
    if (!writable())
        return false;
    const IoStatus written = document->write(offset, data, length);
    if (!written.ok()) {
        reportIoFailure(IoAction::Write, document->path(), written);
        return false;
    }
    doc.modified = Marker::Modified;
    return true;
}

// Typing, Paste and Replace change nothing in a read-only document.
bool TForm1::writable() const
{
    return hasDocument() && doc.document && !doc.document->isReadOnly();
}

// The drag timers run while the pointer is below the panes' lower edge zone or above them.
void TForm1::steerDragTimers(const QMouseEvent *event)
{
    if (!view.mouseSelecting)
        return;
    const qreal y = event->position().y();
    runWhile(Timer1, y > teksti->height() - 45);
    runWhile(Timer2, y <= 0);
}

void TForm1::noteFocusedPane()
{
    if (teksti->hasFocus())
        view.focusedPane = Marker::TextPane;
    else if (hextek->hasFocus())
        view.focusedPane = Marker::NumberPane;
}

// --- Mouse --------------------------------------------------------------------------------

void TForm1::hextekMouseDown(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // The menu takes the button's release; the selection stays for its commands.
        PopupMenu1->popup(event->globalPosition().toPoint());
        return;
    }
    view.focusedPane = Marker::NumberPane;
    view.mouseSelecting = true;
    if (hextek->selLength() > 0)
        mirrorToTeksti(); // a click with Shift extended the selection
    else
        textCaretToNumberCaret();
    noteCaretOffset();
}

void TForm1::tekstiMouseDown(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        PopupMenu1->popup(event->globalPosition().toPoint());
        return;
    }
    view.mouseSelecting = true;
    view.focusedPane = Marker::TextPane;
    if (teksti->selLength() > 0)
        mirrorToHextek();
    noteCaretOffset();
}

void TForm1::paneMouseMove(QMouseEvent *event)
{
    steerDragTimers(event);
}

void TForm1::hextekMouseUp(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        return;
    view.mouseSelecting = false;
    const bool caretOnly = hextek->selLength() == 0;
    if (caretOnly) {
        // A caret on a separator or a row break rests on the next digit; the text pane's
        // caret and the status bar follow it.
        restNumberCaret(false);
        textCaretToNumberCaret();
    }
    Timer1->stop();
    Timer2->stop();
    view.focusedPane = Marker::NumberPane;
    if (caretOnly)
        noteCaretOffset();
    updateSelectionLength();
    view.autoScrolling = false;
}

void TForm1::tekstiMouseUp(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        return;
    view.focusedPane = Marker::TextPane;
    Timer1->stop();
    Timer2->stop();
    updateSelectionLength();
    if (teksti->selLength() == 0) {
        restTextCaret(false);
        numberCaretToTextCaret();
    }
    view.mouseSelecting = false;
    view.autoScrolling = false;
}

void TForm1::hextekClick()
{
    if (hextek->selLength() == 0) {
        teksti->setSelLength(0);
        view.selectionLength = 0;
    }
}

void TForm1::tekstiClick()
{
    if (teksti->selLength() == 0) {
        hextek->setSelLength(0);
        view.selectionLength = 0;
    }
}

// --- Selection ----------------------------------------------------------------------------

void TForm1::hextekSelectionChange()
{
    mirrorToTeksti();
}

void TForm1::tekstiSelectionChange()
{
    mirrorToHextek();
}

void TForm1::mirrorToHextek()
{
    const std::optional<Base> shown = baseFromText(ndryshimic->currentText());
    if (view.focusedPane != Marker::TextPane || teksti->selLength() == 0 || !shown)
        return;
    const PaneSelection s = selectionOf(teksti);
    const Span span = textSelectionToNumber(s.start, s.row, s.length, s.breaks, ::cellWidth(*shown));
    hextek->setSelection(clampToInt(span.start), clampToInt(span.length));
}

void TForm1::mirrorToTeksti()
{
    const std::optional<Base> shown = baseFromText(ndryshimic->currentText());
    if (view.focusedPane != Marker::NumberPane || hextek->selLength() == 0 || !shown)
        return;
    const PaneSelection s = selectionOf(hextek);
    const Span span = numberSelectionToText(s.start, s.row, s.length, s.breaks, ::cellWidth(*shown));
    teksti->setSelection(clampToInt(span.start), clampToInt(span.length));
}

void TForm1::updateSelectionLength()
{
    const PaneSelection s = selectionOf(teksti);
    const SelectionRecord record = recordSelection(view.caretOffset, pageFirstByte(),
                                                   s.start, s.row, s.length, s.breaks);
    view.caretOffset = record.caretOffset;
    view.selectionLength = record.selectionLength;
    if (record.empty)
        view.restoreLength = 0;
}

// --- Wheel and drag timers ----------------------------------------------------------------

void TForm1::paneMouseWheel(bool down)
{
    setPosition(position() + (down ? 1 : -1));
}

void TForm1::Timer1Timer()
{
    view.autoScrolling = true;
    if (position() >= scrollMaximum())
        return;
    setPosition(position() + 1);
    const qint64 anchor = view.caretOffset - pageFirstByte();
    const int bpr = view.bytesPerRow;
    setPaneSelection(teksti, dragDownSelection(anchor, bpr, 1, teksti->endPosition()));
    setPaneSelection(hextek, dragDownSelection(anchor, bpr, cellWidth(), hextek->endPosition()));
    noteFocusedPane();
}

void TForm1::Timer2Timer()
{
    if (position() <= 0)
        return;
    view.autoScrolling = true;
    setPosition(position() - 1);
    const qint64 anchor = view.caretOffset - pageFirstByte();
    const int bpr = view.bytesPerRow;
    setPaneSelection(teksti, dragUpSelection(anchor, bpr, 1, teksti->endPosition()));
    setPaneSelection(hextek, dragUpSelection(anchor, bpr, cellWidth(), hextek->endPosition()));
    noteFocusedPane();
}

// --- Number pane keys ---------------------------------------------------------------------

void TForm1::hextekKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const int p0 = hextek->selStart();
    editAllowed = numberCaretEditable(p0, hextek->endPosition(), hextek->lineCount());
    modifierHeld = anyModifier(modifiers);
    if (!modifierHeld && key == Qt::Key_Right && hextek->selLength() == 0) {
        // From a separator or a row break the pane's own step ends one cell further on.
        restNumberCaret(false);
    }
    if (!hasDocument())
        return;
    // Scrolling puts the caret back on the byte it stands on now.
    noteNumberCaretOffset();
    switch (key) {
    case Qt::Key_Down:
        if (hextek->lineOf(hextek->caretPosition()) >= hextek->lineCount() - 1)
            scrollRows(1);
        break;
    case Qt::Key_Up:
        if (hextek->lineOf(hextek->caretPosition()) == 0)
            scrollRows(-1);
        break;
    case Qt::Key_Left:
        // The pane's own step then leaves the row that came into view at its last byte.
        if (p0 == 0 && scrollRows(-1))
            hextek->setCaret(clampToInt(rowBreakColumn(view.bytesPerRow, cellWidth())));
        break;
    case Qt::Key_Right:
        // Past the page's last byte: the pane's own step lands on the byte after the page.
        if (!editAllowed && hextek->lineCount() > 0 && scrollRows(1))
            hextek->setCaret(hextek->selStart() - 1);
        break;
    default:
        break;
    }
    if (hextek->selLength() == 0)
        textCaretToNumberCaret();
    noteCaretOffset();
    view.focusedPane = Marker::NumberPane;
}

void TForm1::hextekKeyPress(QChar character)
{
    const std::optional<Base> shown = baseFromText(ndryshimic->currentText());
    if (hextek->lineCount() == 0 || !editAllowed || !shown || !writable())
        return;
    const int q0 = hextek->selStart();
    const int row = hextek->lineOf(q0);
    const std::optional<CellEdit> edit =
        typeDigit(hextek->lineText(row), q0 - hextek->lineStart(row), *shown, character);
    if (!edit)
        return; // not a digit of the base, or the caret is not on a digit
    const qint64 offset = pageFirstByte() + qint64(row) * view.bytesPerRow + edit->cell;
    const char value = char(edit->value);
    const bool written = writeDocument(offset, &value, 1);
    repaintPage();
    hextek->setCaret(written ? q0 + 1 : q0);
    if (written)
        restNumberCaret(false);
    hextek->setFocus();
}

void TForm1::hextekKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    const bool caretOnly = hextek->selLength() == 0;
    if (caretOnly) {
        teksti->setSelLength(0);
        view.selectionLength = 0;
        if (!modifierHeld)
            restNumberCaret(key == Qt::Key_Left);
        textCaretToNumberCaret();
    }
    if (doc.isFile())
        refreshStatusBar();
    else if (caretOnly)
        noteCaretOffset();
    modifierHeld = anyModifier(modifiers);
    updateSelectionLength();
}

// --- Text pane keys -----------------------------------------------------------------------

void TForm1::tekstiKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const int s0 = teksti->selStart();
    editAllowed = textCaretEditable(s0, teksti->endPosition(), teksti->lineCount());
    modifierHeld = anyModifier(modifiers);
    if (!hasDocument())
        return;
    noteTextCaretOffset();
    switch (key) {
    case Qt::Key_Down:
        if (teksti->lineOf(teksti->caretPosition()) >= teksti->lineCount() - 1)
            scrollRows(1);
        break;
    case Qt::Key_Up:
        if (teksti->lineOf(teksti->caretPosition()) == 0)
            scrollRows(-1);
        break;
    case Qt::Key_Left:
        if (s0 == 0 && scrollRows(-1))
            teksti->setCaret(view.bytesPerRow);
        break;
    case Qt::Key_Right:
        if (!editAllowed && teksti->lineCount() > 0 && scrollRows(1))
            teksti->setCaret(teksti->selStart() - 1);
        break;
    default:
        break;
    }
    noteCaretOffset();
    view.focusedPane = Marker::TextPane;
}

void TForm1::tekstiKeyPress(QChar character)
{
    const int s1 = teksti->selStart();
    const qint64 offset = textOffset(pageFirstByte(), s1, teksti->lineOf(s1));
    bool moved = true;
    if (editAllowed && writable()) {
        const char value = char(typedByte(character));
        moved = writeDocument(offset, &value, 1);
        repaintPage();
    }
    teksti->setCaret(moved ? s1 + 1 : s1);
    restTextCaret(false);
    teksti->setFocus();
    const int q = teksti->selStart();
    view.caretOffset = textOffset(pageFirstByte(), q, teksti->lineOf(q));
    view.restoreLength = 0;
}

void TForm1::tekstiKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    modifierHeld = anyModifier(modifiers);
    if (teksti->selLength() == 0)
        restTextCaret(key == Qt::Key_Left);
    if (doc.isFile())
        refreshStatusBar();
    else if (teksti->selLength() == 0)
        noteCaretOffset();
    if (teksti->selLength() == 0) {
        numberCaretToTextCaret();
        view.selectionLength = 0;
    }
    view.focusedPane = Marker::TextPane;
    updateSelectionLength();
}

// --- Copy and paste-replace -----------------------------------------------------------------

void TForm1::kopjobClick()
{
    if (!hasDocument())
        return;
    copyBuffer.clear();
    const qint64 length = std::max<qint64>(0, view.selectionLength);
    if (length == 0)
        return;
    if (!doc.document)
        return;
    QByteArray bytes;
    try {
        bytes.resize(length);
    } catch (const std::bad_alloc &) {
        showError(QStringLiteral("Not enough memory to copy ") + QString::number(length)
                  + QStringLiteral(" bytes."));
        return;
    }
    const ReadResult got = doc.document->read(view.caretOffset, bytes.data(), length);
    if (!got.ok()) {
        reportIoFailure(IoAction::Read, doc.document->path(), got.status);
        return;
    }
    bytes.resize(got.count);
    copyBuffer = bytes;
}

void TForm1::ngjitezavencobClick()
{
    if (!writable())
        return;
    const qint64 length = copyBuffer.size();
    if (!fitsAt(view.caretOffset, length, doc.size())) {
        services().beep();
        return;
    }
    if (length == 0)
        return; // nothing copied: nothing to write
    writeDocument(view.caretOffset, copyBuffer.constData(), length);
    repaintPage();
    // The caret stays on the first pasted byte, the selection as it was.
    restoreCaret();
    restoreSelection();
}
