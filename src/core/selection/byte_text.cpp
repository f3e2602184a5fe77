// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/selection/byte_text.h"

namespace ByteText {

namespace {

// Turns bytes into text for a chosen form, reads typed hex digits back into bytes, and fills a
// length with a repeating pattern. The hex forms share one helper that writes two lowercase digits
// per byte. Parsing reports a fault together with empty bytes, so a partly read entry is never
// returned.
const char Digits[] = "0123456789abcdef";

void appendHexByte(QString &text, uchar b)
{
    text += QLatin1Char(Digits[b >> 4]);
    text += QLatin1Char(Digits[b & 0xF]);
}

} // namespace

QString format(const QByteArray &bytes, Form form)
{
    QString text;
    switch (form) {
    case Form::Hex:
        text.reserve(bytes.size() * 3);
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (i > 0)
                text += QLatin1Char(' ');
            appendHexByte(text, uchar(bytes[i]));
        }
        return text;
    case Form::CArray:
        text.reserve(bytes.size() * 6 + 64);
        text += QStringLiteral("unsigned char data[%1] = {").arg(bytes.size());
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            // Index 0 also satisfies the test, so the first row starts on its own line below the
            // brace, and each row holds 12 values.
            text += i % 12 == 0 ? QStringLiteral("\n    ") : QStringLiteral(" ");
            text += QStringLiteral("0x");
            appendHexByte(text, uchar(bytes[i]));
            if (i + 1 < bytes.size())
                text += QLatin1Char(',');
        }
        text += QStringLiteral("\n};\n");
        return text;
    case Form::Python:
        text.reserve(bytes.size() * 4 + 3);
        text += QStringLiteral("b\"");
        for (char b : bytes) {
            text += QStringLiteral("\\x");
            appendHexByte(text, uchar(b));
        }
        text += QLatin1Char('"');
        return text;
    case Form::Base64:
        return QString::fromLatin1(bytes.toBase64());
    }
    return text;
}

Parsed parseHex(const QString &text)
{
    Parsed parsed;
    // The first digit of a byte waiting for its second, or -1 when none is. Whitespace does not
    // reset it, so "4 1" parses as the single byte 0x41.
    int high = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            continue;
        int value = -1;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            value = c.unicode() - '0';
        else if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            value = c.unicode() - 'a' + 10;
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            value = c.unicode() - 'A' + 10;
        if (value < 0) {
            parsed.fault = Parsed::Fault::NotHex;
            // An index into the text as given, whitespace included.
            parsed.position = i;
            parsed.bytes.clear();
            return parsed;
        }
        if (high < 0) {
            high = value;
        } else {
            parsed.bytes += char(high << 4 | value);
            high = -1;
        }
    }
    // A digit is left over: "abc" yields 0xab and a lone c, and the byte already read is discarded
    // too.
    if (high >= 0) {
        parsed.fault = Parsed::Fault::OddDigits;
        parsed.bytes.clear();
    } else if (parsed.bytes.isEmpty()) {
        parsed.fault = Parsed::Fault::Empty;
    }
    return parsed;
}

QByteArray repeated(const QByteArray &pattern, qint64 from, qint64 count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (pattern.isEmpty())
        return bytes.fill('\0');
    const qint64 n = pattern.size();
    // The pattern's phase follows from, not the start of the result: with 3 pattern bytes and from
    // 5, the first byte is pattern[2]. A negative from would give a negative index.
    for (qint64 i = 0; i < count; ++i)
        bytes[i] = pattern[(from + i) % n];
    return bytes;
}

} // namespace ByteText
