// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// Rows, pages and the range of the vertical scroll bar. Row r of a file covers the
// offsets r * bytesPerRow up to (r + 1) * bytesPerRow - 1; the scroll position is the
// first visible row.
namespace PageModel {

// Number of rows a document of `size` bytes fills, a short last row counted as a row.
qint64 rowCount(qint64 size, int bytesPerRow);

// Scroll maximum for a file. `pageShown` is false while the number pane is empty; a
// maximized window gets one further step when the last row is short, at which the last
// row moves up by one line.
qint64 fileScrollMaximum(qint64 size, int bytesPerRow, int rowsPerPage, bool pageShown,
                         bool maximized);

// Scroll maximum used right after a file is opened: the file rule without the
// maximized step.
qint64 openScrollMaximum(qint64 size, int bytesPerRow, int rowsPerPage);

// Scroll maximum for a device sector of sectorSize bytes.
qint64 deviceScrollMaximum(int sectorSize, int bytesPerRow, int rowsPerPage);

// Bytes a page at pageOffset shows: min(pageSize, size - pageOffset), never below 0.
qint64 shownCount(qint64 size, qint64 pageOffset, int pageSize);
// Whether length bytes changed at offset touch the shownLength bytes a page shows from
// pageOffset (a page that shows nothing is touched by nothing).
bool changeTouchesPage(qint64 offset, qint64 length, qint64 pageOffset, qint64 shownLength);

// The first visible row for a view that is to show the byte at `offset`: `preferred` when
// that byte's row is among the rowsPerPage rows from it, otherwise the nearest row that
// shows it; always within 0 and scrollMaximum.
qint64 rowShowing(qint64 offset, qint64 preferred, int bytesPerRow, int rowsPerPage,
                  qint64 scrollMaximum);

// Where a key that moves by pages or to an end of the document takes the caret and the
// view. The caret is a byte boundary from 0 to size (size: after the last byte).
struct Move {
    qint64 position = 0; // first visible row
    qint64 caret = 0;
    bool operator==(const Move &) const = default;
};
enum class Jump { PageDown, PageUp, DocumentStart, DocumentEnd };
// PageDown and PageUp scroll one page of rows and move the caret as many rows, keeping its
// column (by fewer rows where the document ends first). DocumentStart goes to the first
// byte. DocumentEnd goes to the last byte, or after it when `extending` a selection, so
// that the selection takes the last byte.
Move jump(Jump kind, qint64 caret, qint64 position, int bytesPerRow, int rowsPerPage,
          qint64 size, qint64 scrollMaximum, bool extending);

} // namespace PageModel
