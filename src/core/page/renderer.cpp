// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/page/renderer.h"

#include <array>

namespace Renderer {
namespace {

// Cell texts of all 256 values in each base, built once.
struct CellTable {
    // Indexed by the numeric value of Base, then by byte. Nine characters hold the longest cell,
    // eight binary digits and a space; shorter cells leave the rest unwritten, so a reader must
    // stop at cellWidth(base).
    std::array<std::array<char16_t, 9>, 256> cells[4];
    CellTable()
    {
        static const char digits[] = "0123456789abcdef";
        for (int v = 0; v < 256; ++v) {
            auto &hex = cells[int(Base::Hex)][v];
            hex[0] = char16_t(digits[v >> 4]);
            hex[1] = char16_t(digits[v & 15]);
            hex[2] = u' ';
            auto &dec = cells[int(Base::Decimal)][v];
            dec[0] = char16_t('0' + v / 100);
            // Leading zeros are kept so that each cell of a base has the same width: 7 becomes
            // "007".
            dec[1] = char16_t('0' + v / 10 % 10);
            dec[2] = char16_t('0' + v % 10);
            dec[3] = u' ';
            auto &oct = cells[int(Base::Octal)][v];
            oct[0] = char16_t('0' + (v >> 6));
            oct[1] = char16_t('0' + ((v >> 3) & 7));
            oct[2] = char16_t('0' + (v & 7));
            oct[3] = u' ';
            auto &bin = cells[int(Base::Binary)][v];
            // The highest bit comes first: 5 becomes "00000101".
            for (int bit = 0; bit < 8; ++bit)
                bin[bit] = (v >> (7 - bit)) & 1 ? u'1' : u'0';
            bin[8] = u' ';
        }
    }
};

const CellTable &cellTable()
{
    // Built on the first call and only read afterwards; the language makes this initialization
    // safe when several threads arrive at once.
    static const CellTable table;
    return table;
}

// The caller must have made room for width characters. The returned pointer stands just after the
// cell, so calls can be chained.
inline QChar *writeCell(QChar *out, uchar value, Base base, int width)
{
    const char16_t *cell = cellTable().cells[int(base)][value].data();
    for (int i = 0; i < width; ++i)
        out[i] = QChar(cell[i]);
    return out + width;
}

QString twoDigits(int column, OffsetRadix radix)
{
    const int value = column;
    QString text = QString::number(value, radix == OffsetRadix::Hex ? 16 : 10);
    // Pads but never cuts, so the caller has to keep column within two digits of the radix.
    return text.rightJustified(2, u'0');
}

} // namespace

void appendCell(QString &out, uchar value, Base base)
{
    const int width = cellWidth(base);
    const qsizetype at = out.size();
    out.resize(at + width);
    // data() is fetched after the resize, which may have moved the buffer.
    writeCell(out.data() + at, value, base, width);
}

QString offsetNumber(qint64 offset, OffsetRadix radix)
{
    return radix == OffsetRadix::Hex ? QString::number(offset, 16).toUpper() : QString::number(offset);
}

QString offsetLabel(qint64 offset, OffsetRadix radix)
{
    // Eight is a minimum: a larger offset keeps all its digits, so hexadecimal 100000000 yields
    // nine characters.
    return QString::number(offset, radix == OffsetRadix::Hex ? 16 : 10).rightJustified(8, u'0');
}

int offsetLabelLength(qint64 lastRowOffset, OffsetRadix radix)
{
    // Labels never get shorter as offsets grow, so the last row's label gives the width for all
    // rows.
    return int(offsetLabel(lastRowOffset, radix).size());
}

QString numberHeader(Base base, OffsetRadix radix, int bytesPerRow)
{
    QString out;
    out.reserve(bytesPerRow * cellWidth(base));
    for (int c = 0; c < bytesPerRow; ++c) {
        // Wraps the number before it would need a third digit: decimal column 100 shows 00 again,
        // hexadecimal column 256 likewise.
        const QString digits = twoDigits(c % (radix == OffsetRadix::Hex ? 256 : 100), radix);
        switch (base) {
        case Base::Hex: out += digits + QLatin1Char(' '); break;
        case Base::Decimal:
        case Base::Octal: out += digits + QLatin1String("  "); break;
        // The padding fills out the data cell's width, here 3 + 2 + 4 = 9, so that the digits stay
        // above their column.
        case Base::Binary: out += QLatin1String("   ") + digits + QLatin1String("    "); break;
        }
    }
    return out;
}

QString textHeader(OffsetRadix radix, int bytesPerRow)
{
    static const char digits[] = "0123456789abcdef";
    const int period = radix == OffsetRadix::Hex ? 16 : 10;
    QString out(bytesPerRow, Qt::Uninitialized);
    for (int c = 0; c < bytesPerRow; ++c)
        out[c] = QLatin1Char(digits[c % period]);
    return out;
}

PageText renderPage(const char *bytes, qint64 count, int bytesPerRow, Base base,
                    OffsetRadix radix, qint64 firstRowOffset, char *chars, bool withOffsets)
{
    PageText page;
    if (count <= 0 || bytesPerRow <= 0)
        return page;
    const int width = cellWidth(base);
    const qint64 rows = (count + bytesPerRow - 1) / bytesPerRow;
    page.rows = int(rows);

    // Sized to exactly what the loop writes through raw pointers, with breaks between rows but
    // none after the last: 20 bytes at 16 per row in hexadecimal need 60 + 1 characters here and
    // 20 + 1 in the text.
    page.numbers.resize(count * width + rows - 1);
    page.text.resize(count + rows - 1);
    QChar *num = page.numbers.data();
    QChar *txt = page.text.data();
    for (qint64 k = 0; k < count; ++k) {
        if (k > 0 && k % bytesPerRow == 0) {
            *num++ = QLatin1Char('\n');
            *txt++ = QLatin1Char('\n');
        }
        const uchar value = uchar(bytes[k]);
        num = writeCell(num, value, base, width);
        const char shown = displayChar(value);
        *txt++ = QLatin1Char(shown);
        // chars is optional; when given it needs room for count entries, since it is indexed by
        // byte and receives no row breaks.
        if (chars)
            chars[k] = shown;
    }

    if (withOffsets) {
        // Measured on the first byte of the last row, the largest offset that gets a label.
        const int labelLength = offsetLabelLength(firstRowOffset + (rows - 1) * bytesPerRow, radix);
        page.offsets.reserve(rows * (labelLength + 1));
        for (qint64 r = 0; r < rows; ++r) {
            if (r > 0)
                page.offsets += QLatin1Char('\n');
            page.offsets += offsetLabel(firstRowOffset + r * bytesPerRow, radix);
        }
    }
    return page;
}

RowText renderRow(const char *bytes, int count, Base base, char *chars)
{
    RowText row;
    if (count <= 0)
        return row;
    const int width = cellWidth(base);
    // A single row holds no break, so the size is just the cells, the last one's separator
    // included.
    row.numbers.resize(qsizetype(count) * width);
    row.text.resize(count);
    QChar *num = row.numbers.data();
    for (int k = 0; k < count; ++k) {
        const uchar value = uchar(bytes[k]);
        num = writeCell(num, value, base, width);
        const char shown = displayChar(value);
        row.text[k] = QLatin1Char(shown);
        if (chars)
            chars[k] = shown;
    }
    return row;
}

} // namespace Renderer
