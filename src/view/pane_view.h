// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

#include "core/page/caret_geometry.h"
#include "core/page/layout.h"
#include "core/page/page_kind.h"
#include "core/page/status_text.h"
#include "core/page/view_options.h"
#include "core/session/page_view.h"

class EditorSession;
class PaneEdit;
class QComboBox;
class QLabel;
class Reporter;
class RowScrollBar;

// The page on screen: the offset column, the number pane and the text pane with their
// headings, the scroll bar and the status bar's panel, over the open document. It owns the
// view state (first row, caret, selection) and the page buffer, reads the page through the
// session, draws it in the chosen base, scrolls it a row at a time and brings the caret and
// the selection back after every move.
class PaneView : public QObject, public PageView
{
    Q_OBJECT
public:
    // The controls the page is drawn in; the main window builds and places them.
    struct Controls {
        PaneEdit *RichEdit2, *hexnalt, *teknalt, *anashtek, *hextek, *teksti;
        RowScrollBar *livriti;
        QLabel *statusPanel0;
        QComboBox *ndryshimic; // the base
        QComboBox *dhetshja;   // the offset radix
    };

    // window: the main window, whose maximized state the scroll rules ask. relayout: lays
    // out the whole window (the toolbar too), which ends in applyLayout.
    PaneView(const Controls &controls, EditorSession &session, const Reporter &reporter,
             QWidget *window, std::function<void()> relayout, QObject *parent = nullptr);

    // --- PageView ---------------------------------------------------------------------
    const ViewState &viewState() const override { return view; }
    qint64 position() const override;
    void setPosition(qint64 row) override;
    qint64 scrollMaximum() const override;
    int linesShown() const override;
    OffsetRadix offsetRadix() const override { return m_radix; }
    void relayout() override { m_relayout(); }
    void showSelected(qint64 row, qint64 offset, qint64 length) override;
    void collapseSelection() override;
    void selectWholeDocument() override;
    qint64 searchStart() const override;
    qint64 selectionStartOffset() const override;
    bool documentShown() const override;
    void setFocusedPane(const QByteArray &pane) override { view.focusedPane = pane; }
    void returnFocusToPane() override;
    void refreshStatusBar() override;

    // --- What the window and the editing and device features use -----------------------
    // The record of the caret and the selection: the selection from its anchor (where it
    // was begun) to its caret end, equal for the caret alone. Setting it shows it in the
    // status bar (a file's; a sector's stays empty) and tells the listeners.
    CaretGeometry::SelectionEnds selectionEnds() const;
    void setSelectionEnds(CaretGeometry::SelectionEnds ends);
    // The caret on the first byte, nothing selected, as a new document starts.
    void resetCaret();
    // A mouse button went down in pane ("hextek", "teksti") and may drag a selection; it
    // came up again, and the drag and the scrolling it caused are over.
    void beginMouseSelection(const QByteArray &pane);
    void endMouseSelection();
    // The drag timers scroll the page on: the page leaves the selection to them.
    void noteDragScroll();
    const PageBuffer &pageBuffer() const { return page; }
    // The base the number pane shows and the radix of the offsets: the boxes show them, and
    // their change handlers set them; the page is laid out and drawn again. A file's
    // offsets follow a Hex or Decimal base, and its selection goes.
    Base base() const { return m_base; }
    void setBase(Base base);
    void setOffsetRadix(OffsetRadix radix);
    // Shows the base and the radix in their boxes (after the boxes' lists were filled).
    void showViewChoices();
    int cellWidth() const;
    // Puts the panes where the layout says and fills them again, keeping in view the byte
    // the user is looking at.
    void applyLayout(const Layout &layout);
    // Reads into the page buffer the bytes a page from offset shows.
    void loadPage(qint64 offset);
    // Draws the page buffer into the three panes, a file's and a sector's alike.
    void renderPage();
    // Reads and draws the page of the first visible row.
    void showPage();
    qint64 fileScrollMaximum() const;
    qint64 deviceScrollMaximum() const;
    // Runs when the scroll bar's row changes.
    void livritiChange(qint64 newPosition);
    void restoreCaret();
    void restoreSelection();
    // The offset of the byte at text pane position q of the page in view.
    qint64 offsetAtText(int q) const;
    QString statusPanelText() const;
    // The language changed: the read-out speaks it.
    void languageChanged();
    // The caret on the byte at offset of the sector, the page scrolled to row; the status
    // bar stays empty.
    void showCaretInSector(qint64 row, qint64 offset);
    void putCaretAtPageStart();
    // The pane the user gave the focus to last, which commands give it back to.
    void setLastPane(PaneEdit *pane) { m_lastPane = pane; }
    // The byte at the caret, or the selection's first byte.
    qint64 caretByte() const;

signals:
    // The caret or the selection may have moved (a key, a click, a scroll, a match shown).
    void caretMoved(qint64 offset);

private:
    // --- What the session tells ------------------------------------------------------
    // Bytes were written: the page in view is read and drawn again where they touch it,
    // and the caret and the selection come back on it.
    void bytesChanged(qint64 offset, qint64 length);
    // Another document, or none: a file shows from its first byte (nothing open, empty
    // panes); a device's caret goes to the start of the sector that comes next.
    void documentChanged();
    // A new document is on screen from its first byte, the caret on it.
    void showNewDocument();
    // A device's sector was read into memory: the page shows it from its first row, the
    // status bar stays empty.
    void showNewSector();

    // Colours the marks the features put on the bytes shown (see ByteMarks).
    void paintMarks();
    void readPage(qint64 offset, qint64 length);
    // The bytes a page from offset shows: a page's worth, or fewer at the end.
    qint64 pageLength(qint64 offset) const;
    // How the page shows what is open (a file, a device's sector, nothing).
    PageKind pageKind() const;
    // The caret on the byte at offset, nothing selected, the page scrolled to row.
    void placeCaret(qint64 row, qint64 offset);
    void scrollStepDown();
    void scrollStepUp();
    // Scrolls to the row that shows keptByte, nearest the row of firstShown.
    void keepInView(qint64 firstShown, qint64 keptByte);
    // Shows the record of the caret and the selection in the status bar and tells the
    // listeners.
    void showCaretReadout();

    PaneEdit *RichEdit2, *hexnalt, *teknalt, *anashtek, *hextek, *teksti;
    RowScrollBar *livriti;
    QLabel *statusPanel0;
    QComboBox *ndryshimic, *dhetshja;
    EditorSession &m_session;
    const Reporter &m_reporter;
    QWidget *m_window;
    std::function<void()> m_relayout;

    ViewState view;
    PageBuffer page;
    Base m_base = Base::Hex;
    OffsetRadix m_radix = OffsetRadix::Hex;
    bool m_layingOut = false; // the layout moves the view and paints it itself
    qint64 m_layoutRow = -1;  // the row the layout last chose to keep a byte in view
    QString m_pageReadError;  // the last page read failure shown, so it is told once
    PaneEdit *m_lastPane = nullptr;
    bool m_marksShown = false; // the panes show marks now
};
