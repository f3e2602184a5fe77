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

} // namespace PageModel
