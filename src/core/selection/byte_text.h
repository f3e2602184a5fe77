// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Bytes written as text for another program (Copy as, the clipboard's text) and read back
// from hex text (Paste Hex Text, a fill pattern).
namespace ByteText {

// Copy as takes at most this many bytes: its text is several times larger.
inline constexpr qint64 CopyAsLimit = qint64(16) << 20;

enum class Form {
    Hex,    // "4d 5a 90 00"
    CArray, // "unsigned char data[4] = {\n    0x4d, 0x5a, 0x90, 0x00\n};\n"
    Python, // b"\x4d\x5a\x90\x00"
    Base64, // "TVqQAA=="
};
QString format(const QByteArray &bytes, Form form);

// Hex digits of either case, two per byte; spaces, tabs and line breaks between them are
// ignored. Anything else, or an odd number of digits, is refused.
struct Parsed {
    enum class Fault { None, Empty, NotHex, OddDigits };
    Fault fault = Fault::None;
    QByteArray bytes;
    qsizetype position = -1; // NotHex: the character's position (from 0)
    bool ok() const { return fault == Fault::None; }
};
Parsed parseHex(const QString &text);

// count bytes of pattern repeated from its first byte at offset `from` of the fill (the
// fill's first byte is pattern's first).
QByteArray repeated(const QByteArray &pattern, qint64 from, qint64 count);

} // namespace ByteText
