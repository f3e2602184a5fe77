// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// Where the byte at page index k stands in the panes. Rows hold bytesPerRow bytes; every
// row break counts as one character position. In the number pane a byte is a cell of
// cellWidth characters (its digits and one space).
namespace PaneGeometry {

inline qint64 textPosition(qint64 pageIndex, int bytesPerRow)
{
    return pageIndex + pageIndex / bytesPerRow;
}

inline qint64 numberPosition(qint64 pageIndex, int bytesPerRow, int cellWidth)
{
    return (pageIndex / bytesPerRow) * (qint64(cellWidth) * bytesPerRow + 1)
        + (pageIndex % bytesPerRow) * cellWidth;
}

// The page index of text pane position q on row r.
inline qint64 pageIndexOfText(qint64 q, qint64 row)
{
    return q - row;
}

} // namespace PaneGeometry
