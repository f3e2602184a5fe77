// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>

#include <QByteArray>
#include <QtGlobal>

#include "core/page/view_options.h"

// How the bytes are laid out on screen and where the caret is.
struct ViewState {
    int bytesPerRow = 0;
    int rowsPerPage = 0;
    int pageSize = 0;
    qint64 pageFirstRow = 0; // the scroll position the panes were last filled for
    qint64 pageOffset = 0;   // working-copy offset the page buffer was last read from
    QByteArray focusedPane;  // "hextek", "teksti", "kurjgo" or empty
    qint64 caretOffset = 0;
    qint64 selectionLength = 0;
    qint64 restoreLength = 0;
    qint64 selectionAnchor = 0; // where the selection was begun: its first or its end offset
    // Select All on a device: the selection, the whole sector on screen, stands for every
    // byte of the device (for the commands that read, such as the checksums). Any other
    // selection or caret move ends it.
    bool wholeDeviceSelected = false;
    qint64 firstShownByte = 0;  // the first byte shown when the user last scrolled
    bool mouseSelecting = false;
    bool autoScrolling = false;
};

// The bytes of the visible page and their display characters.
struct PageBuffer {
    QByteArray bytes;
    QByteArray chars;
    qint64 valid = 0; // bytes the last load really read
};

// What is on screen: the page of the open document in the two panes, its scroll position,
// the caret and the selection. The features move and show the page only through this. The
// page follows the session by itself: bytes written, another document, a sector read are
// drawn without being asked.
class PageView
{
public:
    virtual ~PageView() = default;

    virtual const ViewState &viewState() const = 0;
    // The first visible row, and moving it (the page follows at once).
    virtual qint64 position() const = 0;
    virtual void setPosition(qint64 row) = 0;
    virtual qint64 scrollMaximum() const = 0;
    // The rows the panes hold now.
    virtual int linesShown() const = 0;
    // How offsets are written (the second view box).
    virtual OffsetRadix offsetRadix() const = 0;

    // Lays the page out for the window and the document again, keeping the caret's byte in
    // view.
    virtual void relayout() = 0;

    // Shows length bytes at offset as selected (length 0: the caret on the byte alone),
    // with the page scrolled to row; the status bar follows.
    virtual void showSelected(qint64 row, qint64 offset, qint64 length) = 0;
    // The same, scrolled to the row that holds offset (or as far as the page scrolls);
    // false, and nothing shown, while the page has no rows laid out.
    bool showBytes(qint64 offset, qint64 length)
    {
        const int w = viewState().bytesPerRow;
        if (w <= 0)
            return false;
        showSelected(std::min(offset / w, scrollMaximum()), offset, length);
        return true;
    }
    // No selection in either pane; the caret stays at the selection start.
    virtual void collapseSelection() = 0;
    // Select All: every byte of the document; for a device the sector on screen is shown
    // selected and the selection stands for the whole device.
    virtual void selectWholeDocument() = 0;
    // Where a forward search starts: the first byte after the selection, the caret's byte
    // when nothing is selected.
    virtual qint64 searchStart() const = 0;
    // The offset of the selection's first byte, the caret's byte when nothing is selected.
    virtual qint64 selectionStartOffset() const = 0;
    // A page of a document is on screen.
    virtual bool documentShown() const = 0;
    // Notes which pane the next command works in ("hextek", "teksti").
    virtual void setFocusedPane(const QByteArray &pane) = 0;
    // Gives the keyboard focus back to the pane the user worked in last.
    virtual void returnFocusToPane() = 0;
    // Takes the caret from the text pane into the record while nothing is selected, and
    // shows the record in the status bar; the page's own moves do so by themselves.
    virtual void refreshStatusBar() = 0;
};
