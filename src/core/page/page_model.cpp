// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/page/page_model.h"

#include <algorithm>

namespace PageModel {

qint64 rowCount(qint64 size, int bytesPerRow)
{
    if (bytesPerRow <= 0 || size <= 0)
        return 0;
    // Rounds up without first adding to size, so a huge size cannot overflow: 33 bytes at 16 per
    // row give 2 + 1 = 3.
    return size / bytesPerRow + (size % bytesPerRow != 0 ? 1 : 0);
}

qint64 fileScrollMaximum(qint64 size, int bytesPerRow, int rowsPerPage, bool pageShown,
                         bool maximized)
{
    const qint64 pageSize = qint64(bytesPerRow) * rowsPerPage;
    if (!pageShown || bytesPerRow <= 0 || size <= pageSize)
        return 0;
    const qint64 full = size / bytesPerRow;
    const qint64 rest = size % bytesPerRow;
    qint64 maximum = full - rowsPerPage;
    // 1000 bytes at 16 per row are 62 full rows and 8 bytes; with 20 rows shown the maximum is 42
    // + 1 = 43, or 44 when maximized.
    if (rest != 0)
        maximum += maximized ? 2 : 1;
    return std::max<qint64>(0, maximum);
}

qint64 openScrollMaximum(qint64 size, int bytesPerRow, int rowsPerPage)
{
    return std::max<qint64>(0, rowCount(size, bytesPerRow) - rowsPerPage);
}

qint64 deviceScrollMaximum(int sectorSize, int bytesPerRow, int rowsPerPage)
{
    if (bytesPerRow <= 0)
        return 0;
    const qint64 full = sectorSize / bytesPerRow;
    // 512 bytes at 16 per row are 32 full rows: with 20 shown the maximum is 13, with 32 or more
    // it is 0.
    return full - rowsPerPage >= 1 ? full - rowsPerPage + 1 : 0;
}

bool changeTouchesPage(qint64 offset, qint64 length, qint64 pageOffset, qint64 shownLength)
{
    // Both ranges exclude their end, so a change that stops exactly at pageOffset does not touch
    // the page.
    return length > 0 && shownLength > 0 && offset < pageOffset + shownLength && pageOffset < offset + length;
}

qint64 shownCount(qint64 size, qint64 pageOffset, int pageSize)
{
    return std::clamp<qint64>(size - pageOffset, 0, pageSize);
}

qint64 rowShowing(qint64 offset, qint64 preferred, int bytesPerRow, int rowsPerPage,
                  qint64 scrollMaximum)
{
    qint64 row = preferred;
    if (bytesPerRow > 0) {
        const qint64 target = std::max<qint64>(0, offset) / bytesPerRow;
        // A target above the view becomes its first row, one below it its last: with 20 rows from
        // row 10, target 35 gives row 16.
        if (target < row)
            row = target;
        else if (target > row + std::max(1, rowsPerPage) - 1)
            row = target - std::max(1, rowsPerPage) + 1;
    }
    return std::clamp<qint64>(row, 0, std::max<qint64>(0, scrollMaximum));
}

Move jump(Jump kind, qint64 caret, qint64 position, int bytesPerRow, int rowsPerPage,
          qint64 size, qint64 scrollMaximum, bool extending)
{
    if (bytesPerRow <= 0)
        return {position, caret};
    const qint64 w = bytesPerRow;
    const qint64 rows = std::max(1, rowsPerPage);
    caret = std::clamp<qint64>(caret, 0, std::max<qint64>(0, size));
    qint64 preferred = position;
    switch (kind) {
    case Jump::PageDown:
        // Only whole rows that still fit before size are stepped, which keeps the column: from
        // caret 20 of 100 bytes at 16 per row at most 5 rows, ending at 100.
        caret += std::min(rows, (size - caret) / w) * w;
        preferred = position + rows;
        break;
    case Jump::PageUp:
        caret -= std::min(rows, caret / w) * w;
        preferred = position - rows;
        break;
    case Jump::DocumentStart:
        caret = 0;
        preferred = 0;
        break;
    case Jump::DocumentEnd:
        caret = extending ? size : std::max<qint64>(0, size - 1);
        preferred = scrollMaximum;
        break;
    }
    preferred = std::clamp<qint64>(preferred, 0, std::max<qint64>(0, scrollMaximum));
    // The caret may have moved fewer rows than the view, so the view is corrected to keep the
    // caret's row visible.
    return {rowShowing(caret, preferred, bytesPerRow, rowsPerPage, scrollMaximum), caret};
}

} // namespace PageModel
