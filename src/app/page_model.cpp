/*
 * Works out rows, scroll ranges and shown bytes from sizes alone, with no state of its own. Sizes
 * or row widths that make no sense give 0.
 */
#include "app/page_model.h"

#include <algorithm>

namespace PageModel {

qint64 rowCount(qint64 size, int bytesPerRow)
{
    if (bytesPerRow <= 0 || size <= 0)
        return 0;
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
    // With 100 bytes, 16 per row and 4 rows, full is 6 and rest is 4, so the maximum is 2 + 1 = 3,
    // or 4 when maximized.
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
    // A 512-byte sector at 16 per row and 20 rows has 32 full rows and gives 13.
    return full - rowsPerPage >= 1 ? full - rowsPerPage + 1 : 0;
}

qint64 shownCount(qint64 size, qint64 pageOffset, int pageSize)
{
    return std::clamp<qint64>(size - pageOffset, 0, pageSize);
}

} // namespace PageModel
