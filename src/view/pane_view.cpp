// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/pane_view.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QWidget>
#include <algorithm>
#include <climits>

#include "core/page/page_kind.h"
#include "core/page/page_model.h"
#include "core/page/renderer.h"
#include "core/page/status_text.h"
#include "core/page/caret_geometry.h"
#include "core/page/pane_geometry.h"
#include "core/session/editor_session.h"
#include "core/session/reporter.h"
#include "view/mark_painter.h"
#include "view/pane_edit.h"
#include "view/row_scroll_bar.h"

PaneView::PaneView(const Controls &controls, EditorSession &session, const Reporter &reporter,
                   QWidget *window, std::function<void()> relayout, QObject *parent)
    : QObject(parent)
    , RichEdit2(controls.RichEdit2)
    , hexnalt(controls.hexnalt)
    , teknalt(controls.teknalt)
    , anashtek(controls.anashtek)
    , hextek(controls.hextek)
    , teksti(controls.teksti)
    , livriti(controls.livriti)
    , statusPanel0(controls.statusPanel0)
    , ndryshimic(controls.ndryshimic)
    , dhetshja(controls.dhetshja)
    , m_session(session)
    , m_reporter(reporter)
    , m_window(window)
    , m_relayout(std::move(relayout))
{
    showViewChoices();
    connect(livriti, &RowScrollBar::rowValueChanged, this, &PaneView::livritiChange);
    // The page follows the session: a writer never draws it by hand.
    connect(&m_session, &EditorSession::bytesChanged, this, &PaneView::bytesChanged);
    connect(&m_session.marks(), &ByteMarks::changed, this, &PaneView::paintMarks);
    connect(&m_session, &EditorSession::documentChanged, this, &PaneView::documentChanged);
    connect(&m_session, &EditorSession::contentReloaded, this, [this] {
        showNewSector();
        this->relayout();
    });
    // A file's caret moves are told by refreshStatusBar; a device's by its text pane.
    connect(teksti, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (!pageKind().caretReadOut)
            emit caretMoved(caretByte());
    });
}

PageKind PaneView::pageKind() const
{
    return PageKind::of(m_session.document());
}

void PaneView::setBase(Base base)
{
    m_base = base;
    if (pageKind().offsetsShown) {
        if (const std::optional<OffsetRadix> radix = radixFollowing(base))
            m_radix = *radix;
        collapseSelection();
        view.restoreLength = 0;
    }
    showViewChoices();
    relayout(); // keeps the byte in view
}

void PaneView::setOffsetRadix(OffsetRadix radix)
{
    m_radix = radix;
    showViewChoices();
    relayout();
}

void PaneView::showViewChoices()
{
    // By position: the items' names change with the language, the choice stays.
    const auto show = [](QComboBox *box, int index, const QString &name) {
        const QSignalBlocker blocker(box);
        if (index < box->count()) {
            box->setCurrentIndex(index);
            box->setEditText(box->itemText(index));
        } else {
            box->setEditText(name); // the list is not filled yet
        }
    };
    show(ndryshimic, int(m_base), baseText(m_base));
    show(dhetshja, int(m_radix), radixText(m_radix));
}

int PaneView::cellWidth() const
{
    return ::cellWidth(base());
}

qint64 PaneView::position() const
{
    // The page's own record: the scroll bar sets it (livritiChange) and shows it.
    return view.pageFirstRow;
}

void PaneView::setPosition(qint64 row)
{
    livriti->setRowValue(row);
}

qint64 PaneView::scrollMaximum() const
{
    return livriti->rowMaximum();
}

qint64 PaneView::fileScrollMaximum() const
{
    return PageModel::fileScrollMaximum(m_session.size(), view.bytesPerRow, view.rowsPerPage,
                                        hextek->lineCount() > 0, m_window->isMaximized());
}

qint64 PaneView::deviceScrollMaximum() const
{
    return PageModel::deviceScrollMaximum(int(m_session.size()), view.bytesPerRow, view.rowsPerPage);
}

void PaneView::keepInView(qint64 firstShown, qint64 keptByte)
{
    setPosition(PageModel::rowShowing(keptByte, firstShown / view.bytesPerRow, view.bytesPerRow,
                                      view.rowsPerPage, scrollMaximum()));
    // Until the user scrolls, the next change of the rows starts from the same byte.
    view.firstShownByte = firstShown;
    m_layoutRow = position();
}

void PaneView::loadPage(qint64 offset)
{
    readPage(offset, pageLength(offset));
}

void PaneView::readPage(qint64 offset, qint64 length)
{
    view.pageOffset = offset;
    length = std::max<qint64>(0, length);
    page.bytes.resize(length);
    page.chars.resize(length);
    page.valid = 0;
    if (!m_session.isOpen() || length == 0)
        return;
    const ReadResult got = m_session.document()->read(offset, page.bytes.data(), length);
    if (!got.ok()) {
        // Shown once per failure, not on every repaint; the page shows no stale bytes.
        const QString text = Reporter::failureText(m_reporter.texts(), Reporter::Action::Read,
                                                     m_session.document()->path(), got.status);
        if (text != m_pageReadError) {
            m_pageReadError = text;
            m_reporter.error(text);
        }
        return;
    }
    page.valid = got.count;
}

qint64 PaneView::pageLength(qint64 offset) const
{
    const qint64 size = m_session.size();
    // A sector that fits the page is shown whole, which can be one row more than a page.
    if (pageKind().sectorPages && scrollMaximum() == 0)
        return std::max<qint64>(0, size - offset);
    return PageModel::shownCount(size, offset, view.pageSize);
}

void PaneView::renderPage()
{
    // A file's rows are labelled with their offsets; a sector's offset column stays empty.
    const bool labelled = pageKind().offsetsShown;
    const Renderer::PageText text = Renderer::renderPage(
        page.bytes.constData(), std::min<qint64>(page.valid, page.bytes.size()), view.bytesPerRow, base(),
        offsetRadix(), view.pageOffset, page.chars.data(), labelled);
    const QSignalBlocker b1(hextek), b2(teksti), b3(anashtek);
    hextek->setPaneText(text.numbers);
    teksti->setPaneText(text.text);
    anashtek->setPaneText(labelled ? text.offsets : QString());
    paintMarks();
}

void PaneView::paintMarks()
{
    const int bpr = view.bytesPerRow;
    QList<ByteMark> marks;
    qint64 first = 0;
    if (bpr > 0 && m_session.isOpen()) {
        first = position() * bpr;
        const qint64 shown = std::clamp<qint64>(m_session.size() - first, 0, qint64(view.rowsPerPage + 1) * bpr);
        const qint64 origin = m_session.document()->scanOrigin();
        marks = m_session.marks().marksIn(origin + first, shown);
        for (ByteMark &mark : marks)
            mark.offset -= origin;
    }
    // A page without marks after one without leaves the panes alone: setting the
    // selections repaints them whole, which a scroll step must not cost.
    if (marks.isEmpty() && !m_marksShown)
        return;
    m_marksShown = !marks.isEmpty();
    const MarkedPanes panes = markedPanes(marks, first, bpr, cellWidth(), hextek, teksti);
    hextek->setExtraSelections(panes.numbers);
    teksti->setExtraSelections(panes.text);
}

void PaneView::showPage()
{
    loadPage(position() * view.bytesPerRow);
    renderPage();
}

void PaneView::livritiChange(qint64 newPosition)
{
    const qint64 delta = newPosition - view.pageFirstRow;
    view.pageFirstRow = newPosition;
    const int bpr = view.bytesPerRow;
    if (m_layingOut)
        return; // the layout routine paints the page once it is laid out
    view.firstShownByte = newPosition * bpr;
    m_layoutRow = -1;
    const PageKind kind = pageKind();
    if (kind.sectorPages) {
        showPage(); // a sector in memory is drawn whole
    } else if (kind.open) {
        if (delta == 1) {
            loadPage(view.pageSize + qint64(bpr) * (newPosition - 1));
            scrollStepDown();
        } else if (delta == -1) {
            loadPage(newPosition * bpr);
            scrollStepUp();
        } else if (delta != 0) {
            showPage();
        }
    }
    view.focusedPane = Marker::NoPane;
    if (view.autoScrolling)
        return;
    restoreCaret();
    restoreSelection();
    emit caretMoved(caretByte());
}

void PaneView::scrollStepDown()
{
    const int bpr = view.bytesPerRow;
    const qint64 bottomOffset = view.pageOffset;
    const qint64 n = std::min<qint64>(std::clamp<qint64>(m_session.size() - bottomOffset, 0, bpr), page.valid);
    const QSignalBlocker b1(hextek), b2(teksti), b3(anashtek);
    if (n <= 0) {
        // The extra step of a maximized window: the last row moves up a line.
        for (PaneEdit *pane : {hextek, teksti, anashtek})
            pane->scrollForward(QString());
        paintMarks();
        return;
    }
    const Renderer::RowText row = Renderer::renderRow(page.bytes.constData(), int(n), base(),
                                                      page.chars.data());
    hextek->scrollForward(row.numbers);
    teksti->scrollForward(row.text);
    anashtek->scrollForward(Renderer::offsetLabel(bottomOffset, offsetRadix()));
    paintMarks();
}

void PaneView::scrollStepUp()
{
    const int bpr = view.bytesPerRow;
    const qint64 n = std::min<qint64>(bpr, page.valid);
    const Renderer::RowText row = Renderer::renderRow(page.bytes.constData(), int(n), base(),
                                                      page.chars.data());
    const QSignalBlocker b1(hextek), b2(teksti), b3(anashtek);
    const int last = view.rowsPerPage - 1;
    hextek->scrollBackward(row.numbers, last);
    teksti->scrollBackward(row.text, last);
    anashtek->scrollBackward(Renderer::offsetLabel(view.pageOffset, offsetRadix()), last);
    paintMarks();
}

void PaneView::restoreCaret()
{
    const int bpr = view.bytesPerRow;
    if (bpr <= 0)
        return;
    // The caret end of a selection: where the user moves it with Shift and a key.
    const qint64 caret = CaretGeometry::endsOf(view.caretOffset, view.selectionLength,
                                               view.selectionAnchor).caret;
    const qint64 p = position();
    const qint64 r = caret / bpr;
    const qint64 c = caret - r * bpr;
    const int cw = cellWidth();
    if (p <= r && r <= p + view.rowsPerPage) {
        teksti->setCaret(clampToInt((r - p) * (bpr + 1) + c));
        const int q = teksti->caretPosition();
        const int line = teksti->lineOf(q);
        hextek->setCaret((q - line) * cw + line);
    } else {
        teksti->setCaret(INT_MAX);
        hextek->setCaret(0);
        teksti->setFocus();
    }
    if (teksti->caretPosition() == 0)
        hextek->setCaret(0);
}

void PaneView::restoreSelection()
{
    if (view.selectionLength < 1 || view.bytesPerRow <= 0)
        return;
    view.restoreLength = view.selectionLength;
    const CaretGeometry::SelectionEnds ends =
        CaretGeometry::endsOf(view.caretOffset, view.selectionLength, view.selectionAnchor);
    const int lines = teksti->lineCount();
    const qint64 shown = lines == 0 ? 0 : teksti->endPosition() - (lines - 1);
    const qint64 pageStart = position() * view.bytesPerRow;
    const auto text = CaretGeometry::selectionOnPage(ends, pageStart, shown, view.bytesPerRow, 1);
    const auto numbers = CaretGeometry::selectionOnPage(ends, pageStart, shown, view.bytesPerRow, cellWidth());
    if (!text || !numbers)
        return;
    // Both highlights are set here; neither may be mirrored into the other pane. Each
    // pane's anchor stands where the selection was begun, so that Shift and a key move
    // the end the user moves.
    const QSignalBlocker b1(hextek), b2(teksti);
    teksti->setSelection(clampToInt(text->anchor), clampToInt(text->caret - text->anchor));
    hextek->setSelection(clampToInt(numbers->anchor), clampToInt(numbers->caret - numbers->anchor));
}

qint64 PaneView::searchStart() const
{
    return offsetAtText(teksti->selStart() + teksti->selLength());
}

qint64 PaneView::selectionStartOffset() const
{
    return offsetAtText(teksti->selStart());
}

qint64 PaneView::offsetAtText(int q) const
{
    return position() * view.bytesPerRow + PaneGeometry::pageIndexOfText(q, teksti->lineOf(q));
}

void PaneView::placeCaret(qint64 row, qint64 offset)
{
    const int w = view.bytesPerRow;
    view.wholeDeviceSelected = false;
    view.caretOffset = offset;
    view.selectionLength = 0;
    view.restoreLength = 0;
    setPosition(row);
    const qint64 index = offset - row * w;
    hextek->setCaret(clampToInt(PaneGeometry::numberPosition(index, w, cellWidth())));
    teksti->setCaret(clampToInt(PaneGeometry::textPosition(index, w)));
}

void PaneView::showSelected(qint64 row, qint64 offset, qint64 length)
{
    view.selectionAnchor = offset;
    placeCaret(row, offset);
    if (length > 0)
        teksti->setFocus();
    else
        returnFocusToPane(); // typing goes on in the pane the user worked in
    if (length > 0) {
        view.selectionLength = length;
        restoreSelection();
    }
    // A device's status bar stays empty, as after every move in a sector.
    if (pageKind().caretReadOut)
        refreshStatusBar();
    else
        emit caretMoved(caretByte());
}

void PaneView::selectWholeDocument()
{
    const qint64 size = m_session.size();
    if (size <= 0)
        return;
    showSelected(0, 0, size);
    view.wholeDeviceSelected = m_session.isDevice();
}

bool PaneView::documentShown() const
{
    return !teksti->document()->isEmpty();
}

void PaneView::collapseSelection()
{
    teksti->setSelLength(0);
    hextek->setSelLength(0);
    view.selectionLength = 0;
}

int PaneView::linesShown() const
{
    return teksti->lineCount();
}

void PaneView::showNewDocument()
{
    {
        const QSignalBlocker blockBar(livriti);
        livriti->setRowMaximum(0);
        const QSignalBlocker b1(hextek), b2(teksti), b3(anashtek);
        hextek->setPaneText(QString());
        teksti->setPaneText(QString());
        anashtek->setPaneText(QString());
    }
    view.pageFirstRow = 0;
    view.caretOffset = 0;
    view.selectionLength = 0;
    view.restoreLength = 0;
    relayout();
    livriti->setRowMaximum(PageModel::openScrollMaximum(m_session.size(), view.bytesPerRow, view.rowsPerPage));
    showPage();
    hextek->setCaret(0);
    teksti->setCaret(0);
    refreshStatusBar();
}

void PaneView::bytesChanged(qint64 offset, qint64 length)
{
    if (!m_session.isOpen() || view.bytesPerRow <= 0 || !documentShown())
        return;
    const qint64 pageStart = position() * view.bytesPerRow;
    if (!PageModel::changeTouchesPage(offset, length, pageStart, pageLength(pageStart)))
        return;
    // The page is read again from the document: a file's working copy, a device's sector
    // in memory.
    showPage();
    restoreCaret();
    restoreSelection();
}

void PaneView::documentChanged()
{
    m_pageReadError.clear(); // a failed page read is told again
    if (pageKind().sectorPages)
        resetCaret(); // its sector shows when it has been read
    else
        showNewDocument();
}

CaretGeometry::SelectionEnds PaneView::selectionEnds() const
{
    return CaretGeometry::endsOf(view.caretOffset, view.selectionLength, view.selectionAnchor);
}

void PaneView::setSelectionEnds(CaretGeometry::SelectionEnds ends)
{
    const CaretGeometry::SelectionRecord record = CaretGeometry::recordOf(ends);
    view.wholeDeviceSelected = false;
    view.caretOffset = record.caretOffset;
    view.selectionLength = record.selectionLength;
    view.selectionAnchor = ends.anchor;
    if (record.empty)
        view.restoreLength = 0;
    showCaretReadout();
}

void PaneView::resetCaret()
{
    view.caretOffset = 0;
    view.selectionLength = 0;
    view.restoreLength = 0;
}

void PaneView::beginMouseSelection(const QByteArray &pane)
{
    view.focusedPane = pane;
    view.mouseSelecting = true;
}

void PaneView::endMouseSelection()
{
    view.mouseSelecting = false;
    view.autoScrolling = false;
}

void PaneView::noteDragScroll()
{
    view.autoScrolling = true;
}

void PaneView::showCaretReadout()
{
    // A device's status bar stays empty, as after every move in a sector.
    if (pageKind().caretReadOut)
        statusPanel0->setText(statusText(view.caretOffset, m_session.size(), view.selectionLength, m_reporter.texts()));
    emit caretMoved(caretByte());
}

void PaneView::languageChanged()
{
    if (pageKind().caretReadOut)
        refreshStatusBar();
}

void PaneView::refreshStatusBar()
{
    // A selection's first byte is kept in the record: it may lie above the page.
    if (view.selectionLength <= 0) {
        const int q = teksti->selStart();
        const int r = teksti->lineOf(q);
        view.caretOffset = q - r + position() * view.bytesPerRow;
        view.selectionAnchor = view.caretOffset;
    }
    statusPanel0->setText(statusText(view.caretOffset, m_session.size(), view.selectionLength, m_reporter.texts()));
    emit caretMoved(view.caretOffset);
}

qint64 PaneView::caretByte() const
{
    // A device's caret is not counted into the view state as it moves (its status bar
    // stays empty): it is read from the text pane while nothing is selected.
    if (!pageKind().caretReadOut && view.selectionLength <= 0 && teksti->lineCount() > 0)
        return selectionStartOffset();
    return view.caretOffset;
}

QString PaneView::statusPanelText() const
{
    return statusPanel0->text();
}

void PaneView::returnFocusToPane()
{
    (m_lastPane ? m_lastPane : teksti)->setFocus();
}

void PaneView::applyLayout(const Layout &l)
{
    const Base b = base();
    const OffsetRadix radix = offsetRadix();
    // The byte the user is looking at stays in view when the rows change width: the
    // caret's byte when it is on the page, else the first byte the user scrolled to, which
    // is kept across changes so that going back and forth does not drift the view.
    const qint64 oldWidth = view.bytesPerRow;
    const bool unmoved = oldWidth > 0
        && (view.firstShownByte / oldWidth == position() || position() == m_layoutRow);
    const qint64 firstShown = unmoved ? view.firstShownByte : position() * std::max<qint64>(oldWidth, 0);
    qint64 keptByte = firstShown;
    if (oldWidth > 0) {
        const qint64 caret = CaretGeometry::endsOf(view.caretOffset, view.selectionLength,
                                                   view.selectionAnchor).caret;
        if (caret / oldWidth >= position() && caret / oldWidth < position() + view.rowsPerPage)
            keptByte = caret;
    }

    view.bytesPerRow = l.bytesPerRow;
    view.rowsPerPage = l.rowsPerPage;
    view.pageSize = l.pageSize;

    RichEdit2->setGeometry(0, Layout::HeaderTop, l.offsetWidth, Layout::HeaderHeight);
    hexnalt->setGeometry(l.hextekLeft, Layout::HeaderTop, l.hextekWidth, Layout::HeaderHeight);
    teknalt->setGeometry(l.tekstiLeft, Layout::HeaderTop, l.tekstiWidth, Layout::HeaderHeight);
    anashtek->setGeometry(0, Layout::PaneTop, l.offsetWidth, l.paneHeight);
    hextek->setGeometry(l.hextekLeft, Layout::PaneTop, l.hextekWidth, l.paneHeight);
    teksti->setGeometry(l.tekstiLeft, Layout::PaneTop, l.tekstiWidth, l.paneHeight);
    livriti->setGeometry(l.livritiLeft, Layout::PaneTop, 17, std::max(0, l.livritiHeight));

    livriti->setPageRows(view.rowsPerPage);

    hexnalt->setPaneText(Renderer::numberHeader(b, radix, view.bytesPerRow));
    teknalt->setPaneText(Renderer::textHeader(radix, view.bytesPerRow));

    const PageKind kind = pageKind();
    if (kind.open && !kind.sectorPages) {
        m_layingOut = true;
        livriti->setRowMaximum(fileScrollMaximum());
        if (hextek->lineCount() > 0) {
            keepInView(firstShown, keptByte);
        } else {
            view.firstShownByte = 0; // a document opening: it shows from its start
            m_layoutRow = -1;
        }
        m_layingOut = false;
        if (hextek->lineCount() > 0) {
            showPage();
            restoreCaret();
            restoreSelection();
        }
    } else if (kind.sectorPages) {
        m_layingOut = true;
        livriti->setRowMaximum(deviceScrollMaximum());
        keepInView(firstShown, keptByte);
        m_layingOut = false;
        showPage();
    }
}

void PaneView::showNewSector()
{
    statusPanel0->clear();
    view.pageFirstRow = 0;
    {
        const QSignalBlocker blockBar(livriti);
        livriti->setRowMaximum(deviceScrollMaximum());
        livriti->setRowValue(0);
    }
    showPage();
}

void PaneView::showCaretInSector(qint64 row, qint64 offset)
{
    // The caret read-out of the status bar is for files; it stays empty.
    placeCaret(row, offset);
    teksti->setFocus();
    emit caretMoved(offset);
}

void PaneView::putCaretAtPageStart()
{
    teksti->setCaret(0);
}
