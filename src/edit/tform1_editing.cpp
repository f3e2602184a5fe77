// Editing in the main window: the caret and the selection of the two panes, typing in the
// number pane and in the text pane, the drag timers, the wheel, copy and paste-replace.

#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <new>

#include "app/pane_edit.h"
#include "app/row_scroll_bar.h"
#include "app/tform1.h"
#include "edit/caret_geometry.h"
#include "platform/user_services.h"

namespace {

using namespace CaretGeometry;

int toInt(qint64 value)
{
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

bool anyModifier(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

bool hasDocument(const TForm1 &f)
{
    return f.doc.isFile() || f.doc.isDevice();
}

qint64 pageFirstByte(const TForm1 &f)
{
    return f.position() * f.view.bytesPerRow;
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
    pane->setSelection(toInt(selection.anchor), toInt(selection.caret - selection.anchor));
}

// The text pane's caret goes onto the byte under the number pane's caret.
void textCaretToNumberCaret(TForm1 &f)
{
    const int p = f.hextek->selStart();
    f.teksti->setCaret(toInt(numberToText(p, f.hextek->lineOf(p), f.cellWidth())));
}

// The number pane's caret goes onto the first digit of the byte under the text pane's caret.
void numberCaretToTextCaret(TForm1 &f)
{
    const int q = f.teksti->selStart();
    f.hextek->setCaret(toInt(textToNumber(q, f.teksti->lineOf(q), f.cellWidth())));
}

// caretOffset from the text pane's caret; for a file the status bar shows it.
void noteCaretOffset(TForm1 &f)
{
    if (f.doc.isFile()) {
        f.refreshStatusBar();
        return;
    }
    const int q = f.teksti->selStart();
    f.view.caretOffset = textOffset(pageFirstByte(f), q, f.teksti->lineOf(q));
}

// caretOffset from the number pane's caret, when nothing is selected there; the status bar
// is left alone.
void noteNumberCaretOffset(TForm1 &f)
{
    if (f.hextek->selLength() != 0)
        return;
    const int p = f.hextek->selStart();
    const int row = f.hextek->lineOf(p);
    f.view.caretOffset = textOffset(pageFirstByte(f), numberToText(p, row, f.cellWidth()), row);
}

void noteTextCaretOffset(TForm1 &f)
{
    if (f.teksti->selLength() != 0)
        return;
    const int q = f.teksti->selStart();
    f.view.caretOffset = textOffset(pageFirstByte(f), q, f.teksti->lineOf(q));
}

// Scrolls by one row; true when the view moved.
bool scrollRows(TForm1 &f, int rows)
{
    const qint64 before = f.position();
    f.setPosition(before + rows);
    return f.position() != before;
}

// Moves a caret left by a key on a separator or a row break to where it rests.
void restNumberCaret(TForm1 &f, bool movedLeft)
{
    PaneEdit *pane = f.hextek;
    const int p = pane->selStart();
    const int row = pane->lineOf(p);
    const int column = p - pane->lineStart(row);
    const qint64 length = pane->lineText(row).size();
    const int step = movedLeft
        ? numberRestBack(column, length, f.cellWidth(), f.view.bytesPerRow)
        : numberRestForward(column, length, f.cellWidth(), f.view.bytesPerRow);
    if (step != 0)
        pane->setCaret(p + step);
}

void restTextCaret(TForm1 &f, bool movedLeft)
{
    PaneEdit *pane = f.teksti;
    const int q = pane->selStart();
    const int column = columnOf(pane, q);
    const int step = movedLeft ? textRestBack(column, f.view.bytesPerRow)
                               : textRestForward(column, f.view.bytesPerRow);
    if (step != 0)
        pane->setCaret(q + step);
}

// Repaints the page after its bytes changed: a file's page is read again from the working
// copy, a device's page is drawn from the sector in memory.
void repaintPage(TForm1 &f)
{
    if (f.doc.isFile()) {
        f.loadPage(pageFirstByte(f));
        f.renderFilePage();
    } else if (f.doc.isDevice()) {
        f.renderDevicePage(pageFirstByte(f));
    }
}

// Writes bytes over the document at offset. True when they were written; the document is
// then modified. A failed write is reported and leaves the marker alone; a read-only
// document takes nothing, silently.
bool writeDocument(TForm1 &f, qint64 offset, const char *data, qint64 length)
{
    Document *document = f.doc.document.get();
    if (!hasDocument(f) || !document || document->isReadOnly())
        return false;
    const IoStatus written = document->write(offset, data, length);
    if (!written.ok()) {
        f.reportIoFailure(TForm1::IoAction::Write, document->path(), written);
        return false;
    }
    f.doc.modified = Marker::Modified;
    return true;
}

bool writable(const TForm1 &f)
{
    return hasDocument(f) && f.doc.document && !f.doc.document->isReadOnly();
}

void runWhile(QTimer *timer, bool on)
{
    if (!on)
        timer->stop();
    else if (!timer->isActive())
        timer->start();
}

// The drag timers run while the pointer is below the panes' lower edge zone or above them.
void steerDragTimers(TForm1 &f, const QMouseEvent *event)
{
    if (!f.view.mouseSelecting)
        return;
    const qreal y = event->position().y();
    runWhile(f.Timer1, y > f.teksti->height() - 45);
    runWhile(f.Timer2, y <= 0);
}

void noteFocusedPane(TForm1 &f)
{
    if (f.teksti->hasFocus())
        f.view.focusedPane = Marker::TextPane;
    else if (f.hextek->hasFocus())
        f.view.focusedPane = Marker::NumberPane;
}

} // namespace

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
        textCaretToNumberCaret(*this);
    noteCaretOffset(*this);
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
    noteCaretOffset(*this);
}

void TForm1::hextekMouseMove(QMouseEvent *event)
{
    steerDragTimers(*this, event);
}

void TForm1::tekstiMouseMove(QMouseEvent *event)
{
    steerDragTimers(*this, event);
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
        restNumberCaret(*this, false);
        textCaretToNumberCaret(*this);
    }
    Timer1->stop();
    Timer2->stop();
    view.focusedPane = Marker::NumberPane;
    if (caretOnly)
        noteCaretOffset(*this);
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
        restTextCaret(*this, false);
        numberCaretToTextCaret(*this);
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
    hextek->setSelection(toInt(span.start), toInt(span.length));
}

void TForm1::mirrorToTeksti()
{
    const std::optional<Base> shown = baseFromText(ndryshimic->currentText());
    if (view.focusedPane != Marker::NumberPane || hextek->selLength() == 0 || !shown)
        return;
    const PaneSelection s = selectionOf(hextek);
    const Span span = numberSelectionToText(s.start, s.row, s.length, s.breaks, ::cellWidth(*shown));
    teksti->setSelection(toInt(span.start), toInt(span.length));
}

void TForm1::updateSelectionLength()
{
    const PaneSelection s = selectionOf(teksti);
    const SelectionRecord record = recordSelection(view.caretOffset, pageFirstByte(*this),
                                                   s.start, s.row, s.length, s.breaks);
    view.caretOffset = record.caretOffset;
    view.selectionLength = record.selectionLength;
    if (record.empty)
        view.restoreLength = 0;
}

// --- Wheel and drag timers ----------------------------------------------------------------

void TForm1::hextekMouseWheel(bool down)
{
    setPosition(position() + (down ? 1 : -1));
}

void TForm1::tekstiMouseWheel(bool down)
{
    setPosition(position() + (down ? 1 : -1));
}

void TForm1::Timer1Timer()
{
    view.autoScrolling = true;
    if (position() >= scrollMaximum())
        return;
    setPosition(position() + 1);
    const qint64 anchor = view.caretOffset - pageFirstByte(*this);
    const int bpr = view.bytesPerRow;
    setPaneSelection(teksti, dragDownSelection(anchor, bpr, 1, teksti->endPosition()));
    setPaneSelection(hextek, dragDownSelection(anchor, bpr, cellWidth(), hextek->endPosition()));
    noteFocusedPane(*this);
}

void TForm1::Timer2Timer()
{
    if (position() <= 0)
        return;
    view.autoScrolling = true;
    setPosition(position() - 1);
    const qint64 anchor = view.caretOffset - pageFirstByte(*this);
    const int bpr = view.bytesPerRow;
    setPaneSelection(teksti, dragUpSelection(anchor, bpr, 1, teksti->endPosition()));
    setPaneSelection(hextek, dragUpSelection(anchor, bpr, cellWidth(), hextek->endPosition()));
    noteFocusedPane(*this);
}

// --- Number pane keys ---------------------------------------------------------------------

void TForm1::hextekKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const int p0 = hextek->selStart();
    editAllowed = numberCaretEditable(p0, hextek->endPosition(), hextek->lineCount());
    modifierHeld = anyModifier(modifiers);
    if (!modifierHeld && key == Qt::Key_Right && hextek->selLength() == 0) {
        // From a separator or a row break the pane's own step ends one cell further on.
        restNumberCaret(*this, false);
    }
    if (!hasDocument(*this))
        return;
    // Scrolling puts the caret back on the byte it stands on now.
    noteNumberCaretOffset(*this);
    switch (key) {
    case Qt::Key_Down:
        if (hextek->lineOf(hextek->caretPosition()) >= hextek->lineCount() - 1)
            scrollRows(*this, 1);
        break;
    case Qt::Key_Up:
        if (hextek->lineOf(hextek->caretPosition()) == 0)
            scrollRows(*this, -1);
        break;
    case Qt::Key_Left:
        // The pane's own step then leaves the row that came into view at its last byte.
        if (p0 == 0 && scrollRows(*this, -1))
            hextek->setCaret(toInt(rowBreakColumn(view.bytesPerRow, cellWidth())));
        break;
    case Qt::Key_Right:
        // Past the page's last byte: the pane's own step lands on the byte after the page.
        if (!editAllowed && hextek->lineCount() > 0 && scrollRows(*this, 1))
            hextek->setCaret(hextek->selStart() - 1);
        break;
    default:
        break;
    }
    if (hextek->selLength() == 0)
        textCaretToNumberCaret(*this);
    noteCaretOffset(*this);
    view.focusedPane = Marker::NumberPane;
}

void TForm1::hextekKeyPress(QChar character)
{
    const std::optional<Base> shown = baseFromText(ndryshimic->currentText());
    if (hextek->lineCount() == 0 || !editAllowed || !shown || !writable(*this))
        return;
    const int q0 = hextek->selStart();
    const int row = hextek->lineOf(q0);
    const std::optional<CellEdit> edit =
        typeDigit(hextek->lineText(row), q0 - hextek->lineStart(row), *shown, character);
    if (!edit)
        return; // not a digit of the base, or the caret is not on a digit
    const qint64 offset = pageFirstByte(*this) + qint64(row) * view.bytesPerRow + edit->cell;
    const char value = char(edit->value);
    const bool written = writeDocument(*this, offset, &value, 1);
    repaintPage(*this);
    hextek->setCaret(written ? q0 + 1 : q0);
    if (written)
        restNumberCaret(*this, false);
    hextek->setFocus();
}

void TForm1::hextekKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    const bool caretOnly = hextek->selLength() == 0;
    if (caretOnly) {
        teksti->setSelLength(0);
        view.selectionLength = 0;
        if (!modifierHeld)
            restNumberCaret(*this, key == Qt::Key_Left);
        textCaretToNumberCaret(*this);
    }
    if (doc.isFile())
        refreshStatusBar();
    else if (caretOnly)
        noteCaretOffset(*this);
    modifierHeld = anyModifier(modifiers);
    updateSelectionLength();
}

// --- Text pane keys -----------------------------------------------------------------------

void TForm1::tekstiKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const int s0 = teksti->selStart();
    editAllowed = textCaretEditable(s0, teksti->endPosition(), teksti->lineCount());
    modifierHeld = anyModifier(modifiers);
    if (!hasDocument(*this))
        return;
    noteTextCaretOffset(*this);
    switch (key) {
    case Qt::Key_Down:
        if (teksti->lineOf(teksti->caretPosition()) >= teksti->lineCount() - 1)
            scrollRows(*this, 1);
        break;
    case Qt::Key_Up:
        if (teksti->lineOf(teksti->caretPosition()) == 0)
            scrollRows(*this, -1);
        break;
    case Qt::Key_Left:
        if (s0 == 0 && scrollRows(*this, -1))
            teksti->setCaret(view.bytesPerRow);
        break;
    case Qt::Key_Right:
        if (!editAllowed && teksti->lineCount() > 0 && scrollRows(*this, 1))
            teksti->setCaret(teksti->selStart() - 1);
        break;
    default:
        break;
    }
    noteCaretOffset(*this);
    view.focusedPane = Marker::TextPane;
}

void TForm1::tekstiKeyPress(QChar character)
{
    const int s1 = teksti->selStart();
    const qint64 offset = textOffset(pageFirstByte(*this), s1, teksti->lineOf(s1));
    bool moved = true;
    if (editAllowed && writable(*this)) {
        const char value = char(typedByte(character));
        moved = writeDocument(*this, offset, &value, 1);
        repaintPage(*this);
    }
    teksti->setCaret(moved ? s1 + 1 : s1);
    restTextCaret(*this, false);
    teksti->setFocus();
    const int q = teksti->selStart();
    view.caretOffset = textOffset(pageFirstByte(*this), q, teksti->lineOf(q));
    view.restoreLength = 0;
}

void TForm1::tekstiKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    modifierHeld = anyModifier(modifiers);
    if (teksti->selLength() == 0)
        restTextCaret(*this, key == Qt::Key_Left);
    if (doc.isFile())
        refreshStatusBar();
    else if (teksti->selLength() == 0)
        noteCaretOffset(*this);
    if (teksti->selLength() == 0) {
        numberCaretToTextCaret(*this);
        view.selectionLength = 0;
    }
    view.focusedPane = Marker::TextPane;
    updateSelectionLength();
}

// --- Copy and paste-replace -----------------------------------------------------------------

void TForm1::kopjobClick()
{
    if (!hasDocument(*this))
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
    if (!writable(*this))
        return;
    const qint64 length = copyBuffer.size();
    if (!fitsAt(view.caretOffset, length, doc.size())) {
        services().beep();
        return;
    }
    if (length == 0)
        return; // nothing copied: nothing to write
    writeDocument(*this, view.caretOffset, copyBuffer.constData(), length);
    repaintPage(*this);
    // The caret stays on the first pasted byte, the selection as it was.
    restoreCaret();
    restoreSelection();
}
