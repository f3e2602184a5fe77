// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/page/caret_geometry.h"

#include <QByteArray>
#include <algorithm>

#include "core/page/pane_geometry.h"
#include "core/search/number_text.h"

namespace CaretGeometry {

// Each row above adds one line break to both panes, so the row index is taken out before scaling
// and put back after. With cells of 3 and 16 bytes a row, p = 53 in row 1 gives 1 + 52 / 3 = 18.
// Division rounds down, so any column of a cell lands on that cell's character.
qint64 numberToText(qint64 p, qint64 row, int cellWidth)
{
    return row + (p - row) / cellWidth;
}

qint64 textToNumber(qint64 q, qint64 row, int cellWidth)
{
    return row + (q - row) * cellWidth;
}

// The breaks inside the selection are one character in either pane, so only the rest of the length
// is scaled.
Span numberSelectionToText(qint64 start, qint64 row, qint64 length, qint64 breaks, int cellWidth)
{
    return {row + (start - row) / cellWidth, breaks + (length - breaks) / cellWidth};
}

Span textSelectionToNumber(qint64 start, qint64 row, qint64 length, qint64 breaks, int cellWidth)
{
    return {row + (start - row) * cellWidth, breaks + (length - breaks) * cellWidth};
}

qint64 textOffset(qint64 pageFirstByte, qint64 q, qint64 row)
{
    return pageFirstByte + (q - row);
}

qint64 numberOffset(qint64 pageFirstByte, qint64 column, qint64 row, int bytesPerRow, int cellWidth)
{
    // A caret on a separator counts as being at the next byte: with cells of 3, column 1 is cell 0
    // and column 2 is cell 1. The cap keeps the result no further than the first byte of the next
    // row.
    const qint64 cell = std::min<qint64>(column / cellWidth + (column % cellWidth == cellWidth - 1 ? 1 : 0),
                                         bytesPerRow);
    return pageFirstByte + row * bytesPerRow + cell;
}

bool numberCaretEditable(qint64 p, qint64 endPosition, int lines)
{
    // The page ends with the last byte's separator at endPosition - 1.
    return lines > 0 && p <= endPosition - 2;
}

// Text has no separator after the last byte, so the limit is one position further on than in the
// number pane.
bool textCaretEditable(qint64 q, qint64 endPosition, int lines)
{
    return lines > 0 && q <= endPosition - 1;
}

namespace {

bool onSeparator(qint64 column, qint64 lineLength, int cellWidth)
{
    return column >= 0 && column < lineLength && column % cellWidth == cellWidth - 1;
}

} // namespace

int numberRestForward(qint64 column, qint64 lineLength, int cellWidth, int bytesPerRow)
{
    int step = 0;
    if (onSeparator(column, lineLength, cellWidth)) {
        ++column;
        ++step;
    }
    // Checked after the step over the separator, since the last separator of a full row leads
    // straight to the break; both then add up to 2.
    if (column == rowBreakColumn(bytesPerRow, cellWidth))
        ++step;
    return step;
}

int numberRestBack(qint64 column, qint64 lineLength, int cellWidth, int bytesPerRow)
{
    if (onSeparator(column, lineLength, cellWidth))
        return -1;
    // Two back from the break passes the last cell's separator and reaches its last digit.
    if (column == rowBreakColumn(bytesPerRow, cellWidth) && column > 0)
        return -2;
    return 0;
}

int textRestForward(qint64 column, int bytesPerRow)
{
    return column == bytesPerRow ? 1 : 0;
}

int textRestBack(qint64 column, int bytesPerRow)
{
    return column == bytesPerRow && column > 0 ? -1 : 0;
}

bool isDigitOf(Base base, QChar key)
{
    const char16_t c = key.toLower().unicode();
    switch (base) {
    case Base::Hex: return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
    case Base::Decimal: return c >= u'0' && c <= u'9';
    case Base::Octal: return c >= u'0' && c <= u'7';
    case Base::Binary: return c == u'0' || c == u'1';
    }
    return false;
}

uchar cellValue(Base base, const QString &digits)
{
    const QByteArray text = digits.toLatin1();
    switch (base) {
    case Base::Hex: return uchar(hexTextToInt(text.toLower()) & 0xff);
    case Base::Decimal: {
        int value = 0;
        for (const char c : text)
            value = value * 10 + (c - '0');
        // A digit that would take the cell past 255 gives 255, so that the next digits
        // still reach every value: 2 over 074 reads 274 and stores 255, then 0 gives 205.
        return uchar(std::min(value, 255));
    }
    case Base::Octal: return octalTextToByte(text);
    case Base::Binary: return binaryTextToByte(text);
    }
    return 0;
}

std::optional<CellEdit> typeDigit(const QString &line, qint64 column, Base base, QChar key)
{
    const int width = cellWidth(base);
    if (!isDigitOf(base, key) || column < 0)
        return std::nullopt;
    const qint64 cell = column / width;
    const qint64 digit = column % width;
    const qint64 cellStart = cell * width;
    // The column must be one of the digits of a whole cell, not its separator.
    if (digit >= width - 1 || cellStart + width > line.size())
        return std::nullopt;
    QString digits = line.mid(cellStart, width - 1);
    digits[digit] = key.toLower();
    return CellEdit{cell, cellValue(base, digits)};
}

// The record keeps no direction: an anchor of 15 with a caret of 10 gives first 10 and length 5,
// just as the reverse does.
SelectionRecord recordOf(SelectionEnds ends)
{
    const qint64 first = std::min(ends.anchor, ends.caret);
    const qint64 length = std::max(ends.anchor, ends.caret) - first;
    return {first, length, length == 0};
}

SelectionEnds endsOf(qint64 caretOffset, qint64 selectionLength, qint64 storedAnchor)
{
    const qint64 length = std::max<qint64>(0, selectionLength);
    // Only an anchor exactly at the far end proves a backward selection: caret 10, length 5 and
    // anchor 15 give {15, 10}. Any other anchor is ignored and the selection runs forward, {10,
    // 15}.
    if (length > 0 && storedAnchor == caretOffset + length)
        return {storedAnchor, caretOffset};
    return {caretOffset, caretOffset + length};
}

// Clips the selection to the bytes shown and keeps its direction; an empty selection, or one
// wholly off the page, gives nothing.
std::optional<PaneEnds> selectionOnPage(SelectionEnds ends, qint64 pageFirstByte, qint64 shown,
                                        int bytesPerRow, int cellWidth)
{
    const qint64 low = std::max(std::min(ends.anchor, ends.caret), pageFirstByte) - pageFirstByte;
    const qint64 high = std::min(std::max(ends.anchor, ends.caret), pageFirstByte + shown) - pageFirstByte;
    if (bytesPerRow <= 0 || low >= high)
        return std::nullopt;
    const qint64 lowPosition = PaneGeometry::numberPosition(low, bytesPerRow, cellWidth);
    // Measured from the last selected byte, so that a selection ending with a row stops at that
    // row's end and not at the start of the next.
    const qint64 highPosition = PaneGeometry::numberPosition(high - 1, bytesPerRow, cellWidth) + cellWidth;
    if (ends.anchor <= ends.caret)
        return PaneEnds{lowPosition, highPosition};
    return PaneEnds{highPosition, lowPosition};
}

namespace {

qint64 positionOf(qint64 index, int bytesPerRow, int cellWidth, qint64 endPosition)
{
    return std::min(PaneGeometry::numberPosition(index, bytesPerRow, cellWidth), endPosition);
}

} // namespace

PaneEnds dragDownSelection(qint64 anchorIndex, int bytesPerRow, int cellWidth, qint64 endPosition)
{
    // An anchor above the page selects from the page's start.
    const qint64 anchor = anchorIndex <= 0 ? 0 : positionOf(anchorIndex, bytesPerRow, cellWidth, endPosition);
    return {anchor, endPosition};
}

PaneEnds dragUpSelection(qint64 anchorIndex, int bytesPerRow, int cellWidth, qint64 endPosition)
{
    // The anchor lies above the page, so nothing on it is selected when dragging upwards.
    if (anchorIndex < 0)
        return {0, 0};
    return {positionOf(anchorIndex, bytesPerRow, cellWidth, endPosition), 0};
}

// Moves from the line's end to the first digit of its last cell: column 48 with cells of 3 goes to
// 45. An empty line stays put.
int endKeyRest(qint64 column, qint64 lineLength, int cellWidth)
{
    return lineLength > 0 && column == lineLength ? -cellWidth : 0;
}

bool fitsAt(qint64 offset, qint64 length, qint64 size)
{
    // Subtracting instead of adding offset and length avoids overflow; the earlier tests keep size
    // - offset from going negative. A length of 0 fits even at offset == size.
    return offset >= 0 && length >= 0 && offset <= size && length <= size - offset;
}

} // namespace CaretGeometry
