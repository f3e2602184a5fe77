// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "core/page/view_options.h"

// Caret and selection arithmetic of the number pane and the text pane. Positions count
// every row break as one character. In the number pane a byte is a cell of cellWidth
// characters (its digits and one separator space); the text pane has the same form with
// a cell width of 1 and no separator, so the functions that take a cell width serve both.
namespace CaretGeometry {

// A selection as its lower end and its length in characters.
struct Span {
    qint64 start = 0;
    qint64 length = 0;
    bool operator==(const Span &) const = default;
};

// The text pane position of the byte under number pane position p, which lies on `row`.
qint64 numberToText(qint64 p, qint64 row, int cellWidth);
// The number pane position of the first digit of the byte at text pane position q on `row`.
qint64 textToNumber(qint64 q, qint64 row, int cellWidth);

// Mirrors a selection of `length` characters from `start` (on `row`) with `breaks` row
// breaks inside it into the other pane. A number pane selection covers the bytes of the
// whole cells in it; a text pane selection becomes the whole cells of its bytes,
// separators included.
Span numberSelectionToText(qint64 start, qint64 row, qint64 length, qint64 breaks, int cellWidth);
Span textSelectionToNumber(qint64 start, qint64 row, qint64 length, qint64 breaks, int cellWidth);

// The document offset of the byte under text pane position q on `row`, for a page whose
// first byte is pageFirstByte. A position on a row break counts as the next row's first byte.
qint64 textOffset(qint64 pageFirstByte, qint64 q, qint64 row);
// The document offset of the byte the number pane's caret at `column` of `row` stands for:
// a separator, or the row's end, stands for the byte after it.
qint64 numberOffset(qint64 pageFirstByte, qint64 column, qint64 row, int bytesPerRow, int cellWidth);

// Whether a typed key may overwrite at the caret. Number pane: the caret stands on or
// before the last digit of the page's last byte. Text pane: on or before the page's last
// character. endPosition is the pane's end, lines its line count.
bool numberCaretEditable(qint64 p, qint64 endPosition, int lines);
bool textCaretEditable(qint64 q, qint64 endPosition, int lines);

// The column of a row's break: bytesPerRow cells of cellWidth characters.
inline qint64 rowBreakColumn(int bytesPerRow, int cellWidth)
{
    return qint64(bytesPerRow) * cellWidth;
}

// Where a caret left at `column` of a number pane line of lineLength characters comes to
// rest, as a move in positions. Moving on: from a separator onto the next cell, and from
// the row break onto the next row's first digit (0, 1 or 2). Moving back (after a move to
// the left): from a separator or the row break onto the last digit of the byte before
// (0, -1 or -2).
int numberRestForward(qint64 column, qint64 lineLength, int cellWidth, int bytesPerRow);
int numberRestBack(qint64 column, qint64 lineLength, int cellWidth, int bytesPerRow);
// The same for the text pane, where only the row break is passed over (0 or 1; 0 or -1).
int textRestForward(qint64 column, int bytesPerRow);
int textRestBack(qint64 column, int bytesPerRow);

// Typing over a number cell.
bool isDigitOf(Base base, QChar key);
// The byte that the digits of a cell stand for (hexadecimal digits in lower case). A
// decimal cell past 255 stands for 255.
uchar cellValue(Base base, const QString &digits);
struct CellEdit {
    qint64 cell = 0;  // index of the cell on its line
    uchar value = 0;  // the byte the cell holds with the typed digit
};
// `key` typed over the digit at `column` of a number pane line: the cell and its new byte.
// Nothing when the key is not a digit of the base or the column is not on a digit.
std::optional<CellEdit> typeDigit(const QString &line, qint64 column, Base base, QChar key);

// The byte a character typed in the text pane writes: the low eight bits of its code.
inline uchar typedByte(QChar character) { return uchar(character.unicode() & 0xff); }

// A selection as its two ends, each a byte boundary given as a document offset: the
// anchor stays where the selection was begun, the caret end follows the keys and the
// pointer. Equal ends are a caret with nothing selected.
struct SelectionEnds {
    qint64 anchor = 0;
    qint64 caret = 0;
    bool operator==(const SelectionEnds &) const = default;
};

// The record of a selection: its first byte and its length. empty: nothing is selected,
// and the length to restore is cleared as well.
struct SelectionRecord {
    qint64 caretOffset = 0;
    qint64 selectionLength = 0;
    bool empty = false;
};
SelectionRecord recordOf(SelectionEnds ends);

// The ends of a recorded selection. storedAnchor is the anchor noted when the selection
// was made; it counts only while it is one of the record's ends (a selection made by
// program, such as a found match, runs forwards from its first byte).
SelectionEnds endsOf(qint64 caretOffset, qint64 selectionLength, qint64 storedAnchor);

// Both ends of a pane's selection as pane positions.
struct PaneEnds {
    qint64 anchor = 0;
    qint64 caret = 0;
    bool operator==(const PaneEnds &) const = default;
};

// Where a pane shows the part of a selection that lies on a page of `shown` bytes from
// pageFirstByte: the lower end on the first character of its byte, the upper end after the
// whole cell of the last selected byte (separator included; cellWidth 1 for the text
// pane), the pane's anchor on the side of the selection's anchor, so that Shift and a key
// move the end the user moves. Nothing when no selected byte is on the page.
std::optional<PaneEnds> selectionOnPage(SelectionEnds ends, qint64 pageFirstByte, qint64 shown,
                                        int bytesPerRow, int cellWidth);

// The selection the drag timers put into a pane after scrolling one row. anchorIndex is
// the page index of the byte where the drag began: negative when it lies above the page,
// past the end when below it. endPosition is the pane's end.
// Dragging down: from the anchor, or the top of the page, to the end of the page.
// Dragging up: from the anchor, or the end of the page, back to its top; nothing when the
// anchor lies above the page.
PaneEnds dragDownSelection(qint64 anchorIndex, int bytesPerRow, int cellWidth, qint64 endPosition);
PaneEnds dragUpSelection(qint64 anchorIndex, int bytesPerRow, int cellWidth, qint64 endPosition);

// The move that brings a caret left on the end of a row by the End key back onto the
// row's last byte (its first digit in the number pane): 0 or -cellWidth.
int endKeyRest(qint64 column, qint64 lineLength, int cellWidth);

// Whether `length` bytes written at `offset` stay within a document of `size` bytes.
bool fitsAt(qint64 offset, qint64 length, qint64 size);

} // namespace CaretGeometry
