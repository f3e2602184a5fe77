// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/search/windows1252.h"

namespace Windows1252 {

namespace {

// Characters of 0x80 to 0x9F.
constexpr char16_t HighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QChar charOf(uchar byte)
{
    if (byte >= 0x80 && byte <= 0x9f)
        return QChar(HighControls[byte - 0x80]);
    return QChar(byte);
}

int byteOf(QChar character)
{
    const char16_t u = character.unicode();
    // These codes equal their byte. U+0080 to U+009F go through the table instead: U+0081 is found
    // at index 1 and gives 0x81, while U+0080 is not in it and gives -1.
    if (u < 0x80 || (u >= 0xa0 && u <= 0xff))
        return u;
    for (int i = 0; i < 32; ++i) {
        if (HighControls[i] == u)
            return 0x80 + i;
    }
    return -1;
}

QByteArray fromUnicode(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    // Works per UTF-16 unit, so a character outside the basic plane, stored as a surrogate pair,
    // becomes two question marks.
    for (const QChar c : text) {
        const int b = byteOf(c);
        bytes.append(b < 0 ? '?' : char(b));
    }
    return bytes;
}

} // namespace Windows1252
