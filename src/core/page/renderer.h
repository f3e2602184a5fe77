// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

#include "core/page/view_options.h"

// Turns the bytes of a page into the lines of the three panes. Every row is one line;
// lines are joined by '\n' with no break after the last one, so a character position in
// a pane follows from row and column alone (a row break counts as one position).
namespace Renderer {

// The display character of a byte in the text pane: the printable characters 0x20 to 0x7e
// as themselves, every other byte as '.'. 0x7f (delete) is a control character that the
// font draws with no width, which would shift the rest of its row out of its columns.
inline char displayChar(uchar value) { return (value >= 0x20 && value < 0x7f) ? char(value) : '.'; }

// The cell text of a byte, its digits in the base, zero-padded, then one space, appended
// to out.
void appendCell(QString &out, uchar value, Base base);

// The offset label of a row: lowercase hexadecimal or decimal, padded with zeros to at
// least 8 characters and never cut.
QString offsetLabel(qint64 offset, OffsetRadix radix);

// An offset as a message or a list writes it: uppercase hexadecimal or decimal, unpadded.
QString offsetNumber(qint64 offset, OffsetRadix radix);

// Characters of the longest label a document shows whose last row starts at lastRowOffset.
int offsetLabelLength(qint64 lastRowOffset, OffsetRadix radix);

// Column numbers over the number pane, each entry exactly one cell wide.
QString numberHeader(Base base, OffsetRadix radix, int bytesPerRow);
// Column digits over the text pane, one per column.
QString textHeader(OffsetRadix radix, int bytesPerRow);
// The fixed header over the offset column.
inline QString offsetHeader() { return QStringLiteral(" offset:"); }

struct PageText {
    QString numbers; // number pane
    QString text;    // text pane
    QString offsets; // offset column (empty when not asked for)
    int rows = 0;
};

// Renders `count` bytes as rows of bytesPerRow; the first row starts at document offset
// firstRowOffset. When `chars` is given, the display character of every byte is stored
// in it. Offset labels are produced only when withOffsets is set (devices show none).
PageText renderPage(const char *bytes, qint64 count, int bytesPerRow, Base base,
                    OffsetRadix radix, qint64 firstRowOffset, char *chars, bool withOffsets);

struct RowText {
    QString numbers;
    QString text;
};

// One row of up to bytesPerRow bytes, as the one-row scroll steps add it.
RowText renderRow(const char *bytes, int count, Base base, char *chars);

} // namespace Renderer
