// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/inspector/data_decoding.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <QTimeZone>
#include <QtEndian>
#include <QtNumeric>
#include <qfloat16.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "core/search/windows1252.h"

namespace DataDecoding {

namespace {

// How many bytes each fixed-width row reads; 0 for the rows of variable length.
int widthOf(Row row)
{
    // The switch has no default label, so a compiler that warns about unhandled enumerators can
    // point at a Row missing here. Such a row would get 0 and pass for one of variable length.
    switch (row) {
    case Row::Binary: case Row::Int8: case Row::UInt8: case Row::Windows1252: return 1;
    case Row::Int16: case Row::UInt16: case Row::Float16: return 2;
    case Row::Int32: case Row::UInt32: case Row::Float32: case Row::UnixTime32: case Row::DosDateTime: return 4;
    case Row::Int64: case Row::UInt64: case Row::Float64: case Row::UnixTime64: case Row::FileTime: return 8;
    case Row::Guid: return 16;
    // For these decode only makes sure that there is at least one byte. Their own readers find
    // where the value ends and return an empty text when the bytes run out.
    case Row::Utf8: case Row::Utf16: case Row::ULeb128: case Row::SLeb128: return 0;
    }
    return 0;
}

// Gathers the value from its most significant byte down, so the byte order only changes which
// index comes first. The bytes 34 12 read little-endian take index 1, then index 0: 0x12, then
// 0x1234. The caller must see to it that from + width lies within bytes, as nothing is checked
// here.
quint64 readUnsigned(const QByteArray &bytes, int from, int width, bool bigEndian)
{
    quint64 value = 0;
    for (int i = 0; i < width; ++i) {
        const int index = bigEndian ? from + i : from + width - 1 - i;
        value = (value << 8) | uchar(bytes[index]);
    }
    return value;
}

// Moves the field's top bit up to bit 63 and back down with an arithmetic shift, which copies it
// into all the higher bits. For one byte 0xFF the shift is 56 and the result -1. The width must be
// 1 to 8: at 8 the shift is 0, while 0 would shift by 64, which is undefined.
qint64 signExtend(quint64 value, int width)
{
    const int shift = 64 - 8 * width;
    return qint64(value << shift) >> shift;
}

// The inverse of readUnsigned: the lowest byte is taken off first and put at whichever end the
// order asks for. Bits above the width are dropped silently, so callers check the range first.
// That dropping also makes negative numbers work: -2 in two bytes becomes FE FF little-endian.
QByteArray storeUnsigned(quint64 value, int width, bool bigEndian)
{
    QByteArray bytes(width, '\0');
    for (int i = 0; i < width; ++i) {
        const int index = bigEndian ? width - 1 - i : i;
        bytes[index] = char(value & 0xFF);
        value >>= 8;
    }
    return bytes;
}

// Without a precision, to_chars writes the fewest digits that read back to the same T, so T must
// be the type of the stored value: a float 0.1 gives 0.1, but widened to a double first it would
// show its rounding error.
template<class T> QString shortest(T value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    // The plain overload picks the shorter of fixed and scientific notation, at most 24 characters
    // for a double, so the buffer cannot run out.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

// The fewest digits that read back to the same half-precision number, unless the value
// written out in full is as short (65504 rather than 6.55e+04).
QString shortestHalf(qfloat16 value)
{
    // Every half is exactly a float, so nothing is lost here. The float's own shortest text is
    // often longer than needed, though, because it must tell the number from neighbouring floats
    // and not just from neighbouring halves.
    const float f = float(value);
    const QString full = shortest(f);
    if (std::isnan(f) || std::isinf(f))
        return full;
    // Tries one digit more each time until the text reads back. The half nearest to 0.1 is
    // 0.0999755859375, and a single digit already gives 0.1, which becomes the same half again.
    // Five significant digits tell any two halves apart, so the loop does not need its full range.
    for (int digits = 1; digits < 9; ++digits) {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, f, std::chars_format::general, digits);
        float back = 0;
        std::from_chars(buffer, result.ptr, back);
        // The comparison is made between halves: the text may name another float as long as it
        // narrows to the same half. For 65504, one and two digits give 7e+04 and 6.6e+04, which
        // both become infinity and are passed over.
        if (qfloat16(back) == value) {
            const QString fewest = QString::fromLatin1(buffer, int(result.ptr - buffer));
            return fewest.size() < full.size() ? fewest : full;
        }
    }
    return full;
}

// A NaN by its bits (sign, all-ones exponent, a payload of mantissaBits): "NaN" for the
// quiet NaN that "NaN" typed gives, otherwise with its payload, "-NaN(0x1)", so that
// the text typed back gives the same bits.
QString nanText(quint64 bits, int mantissaBits, int totalBits)
{
    // The payload keeps the quiet bit, the top one of the mantissa. The float 0x7FC00001 therefore
    // shows as NaN(0x400001), and 0xFF800001 as -NaN(0x1).
    const quint64 payload = bits & ((quint64(1) << mantissaBits) - 1);
    const bool negative = (bits >> (totalBits - 1)) & 1;
    QString text = negative ? QStringLiteral("-NaN") : QStringLiteral("NaN");
    // The quiet bit alone is the payload that parseNan assumes when none is typed, so it can be
    // left out without losing bits.
    if (payload != quint64(1) << (mantissaBits - 1))
        text += QStringLiteral("(0x%1)").arg(payload, 0, 16);
    return text;
}

// A character as a string of its own; QString::fromUcs4 would drop U+FEFF as a byte order mark.
QString stringOf(char32_t cp)
{
    if (cp > 0xFFFF)
        return QString(QChar(QChar::highSurrogate(cp))) + QChar(QChar::lowSurrogate(cp));
    return QString(QChar(char16_t(cp)));
}

QString codePointText(char32_t cp)
{
    // At least four hexadecimal digits, more when needed. The upper-casing comes before the
    // character is added, otherwise U+0061 would be shown with A instead of a.
    QString text = QStringLiteral("U+%1").arg(uint(cp), 4, 16, QLatin1Char('0')).toUpper();
    // Spaces and unprintable characters show by number alone, since nothing could be seen after
    // it.
    if (QChar::isPrint(cp) && !QChar::isSpace(cp))
        text += QLatin1Char(' ') + stringOf(cp);
    return text;
}

// Decodes the first character only and ignores what follows it. The result is the character's
// text, the invalid text for a malformed sequence, or an empty text when a sequence that is good
// so far is cut off. E2 82 AC starts with 2, becomes 0x82 and then 0x20AC. The bytes must not be
// empty.
QString utf8Text(const QByteArray &bytes)
{
    const auto at = [&](int i) { return uchar(bytes[i]); };
    const uchar lead = at(0);
    if (lead < 0x80)
        return codePointText(lead);
    int need = 0;
    char32_t cp = 0;
    uchar low = 0x80, high = 0xBF; // the second byte's range, narrower after some leads
    // C0 and C1 are left out because they could only begin two-byte forms of characters below
    // 0x80, which have a one-byte form. They end up in the last branch with the stray continuation
    // bytes and F5 to FF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0; // shorter forms are overlong
        if (lead == 0xED)
            high = 0x9F; // UTF-16 surrogates are no characters
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
        cp = lead & 0x07;
        // Below 0x90 the four bytes would spell a character under U+10000, which fits in three.
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // beyond U+10FFFF
    } else {
        return QLatin1String(InvalidText);
    }
    // Each byte is judged before the next one is missed, so a wrong byte wins over a short end: E2
    // 41 is invalid, while E2 82 gives an empty text.
    for (int i = 1; i < need; ++i) {
        if (i >= bytes.size())
            return QString(); // the sequence runs past the end
        const uchar b = at(i);
        // Only the second byte's range depends on the lead; the later ones take any continuation
        // byte.
        const uchar lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
        if (b < lo || b > hi)
            return QLatin1String(InvalidText);
        cp = (cp << 6) | (b & 0x3F);
    }
    return codePointText(cp);
}

// Gives the same three kinds of result as utf8Text. A high surrogate needs a second unit: D83D and
// DE00 join to U+1F600.
QString utf16Text(const QByteArray &bytes, bool bigEndian)
{
    if (bytes.size() < 2)
        return QString();
    const auto unit = char16_t(readUnsigned(bytes, 0, 2, bigEndian));
    if (QChar::isLowSurrogate(unit))
        return QLatin1String(InvalidText);
    if (!QChar::isHighSurrogate(unit))
        return codePointText(unit);
    // A high surrogate at the end of the bytes is cut off rather than wrong, so it gives an empty
    // text and not the invalid one.
    if (bytes.size() < 4)
        return QString();
    const auto second = char16_t(readUnsigned(bytes, 2, 2, bigEndian));
    if (!QChar::isLowSurrogate(second))
        return QLatin1String(InvalidText);
    return codePointText(QChar::surrogateToUcs4(unit, second));
}

// The LEB128 form of value in the fewest bytes (a signed value's bits as two's complement).
QByteArray lebBytes(quint64 value, bool isSigned)
{
    QByteArray bytes;
    if (isSigned) {
        qint64 v = qint64(value);
        for (;;) {
            const uchar b = v & 0x7F;
            v >>= 7; // arithmetic: the sign stays
            // The last byte is reached when the rest is nothing but sign and bit 6 of this byte,
            // which the reader extends, agrees with it. 64 leaves v at 0 but has bit 6 set, so it
            // takes a second byte, C0 00; -64 fits in the single byte 40.
            const bool done = (v == 0 && !(b & 0x40)) || (v == -1 && (b & 0x40));
            bytes.append(char(done ? b : b | 0x80));
            if (done)
                return bytes;
        }
    }
    // The test comes after the first byte so that 0 still gives one byte, 00. 300 gives AC 02.
    do {
        const uchar b = value & 0x7F;
        value >>= 7;
        bytes.append(char(value ? b | 0x80 : b));
    } while (value);
    return bytes;
}

// A LEB128 number of at most 64 bits; empty when the bytes end before its last byte,
// "invalid" when it holds more than 64 bits.
QString lebText(const QByteArray &bytes, bool isSigned)
{
    // Collects seven bits from each byte, lowest first, until one has its top bit clear. Ten bytes
    // hold 70 bits, enough for any 64-bit value, so no longer form is read.
    quint64 value = 0;
    for (int i = 0; i < 10; ++i) {
        if (i >= bytes.size())
            return QString();
        const uchar b = uchar(bytes[i]);
        const bool last = !(b & 0x80);
        if (i == 9) {
            // The tenth byte carries bit 63 alone; a signed number's other bits repeat it.
            const uchar payload = b & 0x7F;
            const bool fits = isSigned ? (payload == 0 || payload == 0x7F) : payload <= 1;
            if (!last || !fits)
                return QLatin1String(InvalidText);
        }
        // For the tenth byte the shift is 63, so only its lowest bit stays; the others were
        // checked above and fall off the top.
        value |= quint64(b & 0x7F) << (7 * i);
        if (last) {
            // A short signed number has its sign in bit 6 of the last byte, which is spread
            // upwards: 7F becomes -1. With ten bytes, bits is 70 and bit 63 is already filled, so
            // the test below 64 also avoids a shift that would be undefined.
            const int bits = 7 * (i + 1);
            if (isSigned && bits < 64 && (b & 0x40))
                value |= ~quint64(0) << bits;
            // For 85 80 00 the number is 5 and three bytes were read where one would do, so the
            // count 3 is added. encodeLeb understands that form.
            const QString number = isSigned ? QString::number(qint64(value)) : QString::number(value);
            // Padded beyond the fewest bytes that hold the value: the count shows, so that the
            // text typed back gives the same bytes again.
            if (i + 1 > lebBytes(value, isSigned).size())
                return number + QStringLiteral(" (%1 ").arg(i + 1) + QLatin1String(LebBytesText) + QLatin1Char(')');
            return number;
        }
    }
    return QLatin1String(InvalidText);
}

const QTimeZone &utc()
{
    // Built at the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static const QTimeZone zone = QTimeZone::utc();
    return zone;
}

// The seconds since 1970 of the first and the last second the texts can write
// (years 1 to 9999).
qint64 firstSecond()
{
    static const qint64 s = QDateTime(QDate(1, 1, 1), QTime(0, 0), utc()).toSecsSinceEpoch();
    return s;
}
qint64 lastSecond()
{
    static const qint64 s = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), utc()).toSecsSinceEpoch();
    return s;
}

// Seconds between 1601-01-01 and 1970-01-01, where FILETIME and Unix time begin.
constexpr qint64 FileTimeEpochSeconds = 11644473600LL;
// FILETIME counts steps of 100 ns.
constexpr qint64 TicksPerSecond = 10000000LL;

QString dateText(qint64 secondsSince1970, const QString &fraction = QString(), bool utcMark = true)
{
    // Checked before any conversion, since a 64-bit Unix time can lie far beyond the years that
    // four digits can write.
    if (secondsSince1970 < firstSecond() || secondsSince1970 > lastSecond())
        return QLatin1String(OutOfRangeText);
    const QDateTime time = QDateTime::fromSecsSinceEpoch(secondsSince1970, utc());
    // parseTime accepts this layout, with the fraction and the mark, so a text shown here can be
    // typed back.
    QString text = time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!fraction.isEmpty())
        text += QLatin1Char('.') + fraction;
    if (utcMark)
        text += QStringLiteral(" UTC");
    return text;
}

QString fileTimeText(quint64 ticks)
{
    // The division is unsigned and its result at most about 1.8e12, so the cast and the
    // subtraction cannot overflow even for the largest ticks. 0 ticks give -11644473600, which is
    // 1601-01-01 00:00:00.
    const qint64 seconds = qint64(ticks / TicksPerSecond) - FileTimeEpochSeconds;
    // The remainder is padded to seven digits because its leading zeros carry meaning: 5 ticks are
    // .0000005 and not .5.
    return dateText(seconds, QStringLiteral("%1").arg(ticks % TicksPerSecond, 7, 10, QLatin1Char('0')));
}

// An MS-DOS date and time: the time in the low 16 bits (2-second steps), the date in the
// high 16 bits (years from 1980). It tells no time zone; it is shown as it stands.
QString dosText(quint32 value)
{
    // The date holds seven bits of year, four of month and five of day; the time five of hour, six
    // of minute and five of half seconds. 0x5A216000 has the date 0x5A21, year 45, month 1 and day
    // 1, and the time 0x6000, hour 12: 2025-01-01 12:00:00.
    const quint32 date = value >> 16, time = value & 0xFFFF;
    const QDate d(int(1980 + (date >> 9)), int((date >> 5) & 15), int(date & 31));
    const QTime t(int(time >> 11), int((time >> 5) & 63), int((time & 31) * 2));
    // The bit fields can hold more than a calendar does, such as month 15, hour 31 or second 62.
    // Four zero bytes are invalid too, as they give month 0 and day 0.
    if (!d.isValid() || !t.isValid())
        return QLatin1String(InvalidText);
    // Formatted in UTC so that no local clock change can shift the time.
    return QDateTime(d, t, utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A GUID as Windows writes it: its first three fields in the chosen byte order, the last
// eight bytes as they stand.
QString guidText(const QByteArray &bytes, bool bigEndian)
{
    QString tail;
    for (int i = 8; i < 16; ++i) {
        // The hyphen before the eleventh byte splits the last eight bytes into groups of four and
        // twelve digits.
        if (i == 10)
            tail += QLatin1Char('-');
        tail += QStringLiteral("%1").arg(uchar(bytes[i]), 2, 16, QLatin1Char('0'));
    }
    // Only the numbers depend on the byte order: 33 22 11 00 begins the text with 00112233 when
    // little-endian and with 33221100 when big-endian.
    return QStringLiteral("{%1-%2-%3-%4}")
        .arg(readUnsigned(bytes, 0, 4, bigEndian), 8, 16, QLatin1Char('0'))
        .arg(readUnsigned(bytes, 4, 2, bigEndian), 4, 16, QLatin1Char('0'))
        .arg(readUnsigned(bytes, 6, 2, bigEndian), 4, 16, QLatin1Char('0'))
        .arg(tail)
        .toUpper();
}

// --- Typed values -------------------------------------------------------------------------

Encoded refused(Refusal why) { return {QByteArray(), why}; }

// A decimal integer of at most 64 bits; DoesNotFit when it has more.
struct Integer {
    bool negative = false;
    quint64 magnitude = 0; // the value itself when not negative
    // The negation is done unsigned, where it cannot overflow, so a magnitude of 2^63 gives the
    // lowest qint64. A positive value above the qint64 range keeps its bits, and encodeInteger
    // gets it back by casting to quint64.
    qint64 value() const { return negative ? qint64(0 - magnitude) : qint64(magnitude); }
};
std::optional<Integer> parseInteger(const QString &typed, Refusal &why)
{
    QString text = typed.trimmed();
    Integer number;
    // One sign at most is removed here; a second one then fails the digit test, as does a space
    // after the sign.
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        number.negative = text.startsWith(QLatin1Char('-'));
        text.remove(0, 1);
    }
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        why = Refusal::NotParsed;
        return std::nullopt;
    }
    bool ok = false;
    // Only digits are left at this point, so a failure can only mean more than 64 bits.
    number.magnitude = text.toULongLong(&ok, 10);
    if (!ok || (number.negative && number.magnitude > quint64(1) << 63)) {
        why = Refusal::DoesNotFit;
        return std::nullopt;
    }
    // A typed -0 counts as 0, so that the unsigned rows accept it.
    if (number.magnitude == 0)
        number.negative = false;
    return number;
}

Encoded encodeInteger(const QString &text, int width, bool isSigned, bool bigEndian)
{
    Refusal why = Refusal::None;
    const auto number = parseInteger(text, why);
    if (!number)
        return refused(why);
    const int bits = 8 * width;
    bool fits;
    if (isSigned) {
        // For one byte the limit is 128: -128 passes, while 128 is refused because 127 is the
        // highest.
        const quint64 limit = quint64(1) << (bits - 1); // |min|; max is limit - 1
        fits = number->negative ? number->magnitude <= limit : number->magnitude < limit;
    } else {
        // 64 bits are tested first, because shifting by 64 would be undefined; parseInteger has
        // already refused anything larger.
        fits = !number->negative && (bits == 64 || number->magnitude < (quint64(1) << bits));
    }
    if (!fits)
        return refused(Refusal::DoesNotFit);
    return {storeUnsigned(quint64(number->value()), width, bigEndian)};
}

Encoded encodeLeb(const QString &typed, bool isSigned)
{
    // "5 (3 bytes)", in any language: the value padded to that many bytes.
    static const QRegularExpression padded(QStringLiteral("^\\s*(\\S+)\\s*\\((\\d+)[^)]*\\)\\s*$"));
    const QRegularExpressionMatch m = padded.match(typed);
    const QString text = m.hasMatch() ? m.captured(1) : typed;
    // 0 stands for no padding asked, which leaves the shortest form.
    const int length = m.hasMatch() ? m.captured(2).toInt() : 0;
    Refusal why = Refusal::None;
    const auto number = parseInteger(text, why);
    if (!number)
        return refused(why);
    // A signed number may go from -2^63 to 2^63 - 1. An unsigned one may be anything parseInteger
    // accepted that is not negative.
    if (isSigned ? (number->negative ? number->magnitude > quint64(1) << 63 : number->magnitude >= quint64(1) << 63)
                 : number->negative)
        return refused(Refusal::DoesNotFit);
    QByteArray bytes = lebBytes(isSigned ? quint64(number->value()) : number->magnitude, isSigned);
    if (length > 0) {
        // Fewer bytes than the shortest form cannot hold the value, and lebText reads no more than
        // ten.
        if (length < bytes.size() || length > 10)
            return refused(Refusal::DoesNotFit);
        // The padding repeats what the last byte's bits stand for: 0 or, for a negative
        // number, its sign.
        const char pad = isSigned && number->negative ? char(0x7F) : char(0);
        // The old last byte must now say that more follows, and the new last one that nothing
        // does. 5 in three bytes goes from 05 to 85, then 85 80 80, then 85 80 00; -1 in two goes
        // from 7F to FF 7F. When the length is already right, the bit is set and cleared again.
        bytes.back() = char(bytes.back() | 0x80);
        while (bytes.size() < length)
            bytes.append(char(pad | 0x80));
        bytes.back() = char(bytes.back() & 0x7F);
        if (length == 10 && !isSigned && uchar(bytes.back()) > 1)
            return refused(Refusal::DoesNotFit);
    }
    return {bytes};
}

// A float typed as a decimal number, "NaN" or "Infinity"; overflow does not fit.
template<class T> std::optional<T> parseFloat(const QString &typed, Refusal &why)
{
    QString text = typed.trimmed();
    const QString lower = text.toLower();
    if (lower == u"nan")
        return std::numeric_limits<T>::quiet_NaN();
    for (const QString &inf : {QStringLiteral("infinity"), QStringLiteral("inf")}) {
        if (lower == inf || lower == u'+' + inf)
            return std::numeric_limits<T>::infinity();
        if (lower == u'-' + inf)
            return -std::numeric_limits<T>::infinity();
    }
    // from_chars does not take a leading plus.
    if (text.startsWith(QLatin1Char('+')))
        text.remove(0, 1);
    const QByteArray latin = text.toLatin1();
    // Only digits, a sign, a point and an exponent: from_chars takes "nan" and "inf" too.
    static const QRegularExpression number(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(text).hasMatch()) {
        why = Refusal::NotParsed;
        return std::nullopt;
    }
    // Read straight into T, so that a float is rounded once and not by way of a double. from_chars
    // ignores the locale: the decimal separator is a point everywhere.
    T value{};
    const auto result = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        why = Refusal::DoesNotFit;
        return std::nullopt;
    }
    if (result.ec != std::errc() || result.ptr != latin.constData() + latin.size()) {
        why = Refusal::NotParsed;
        return std::nullopt;
    }
    return value;
}

// "NaN", "-NaN" or one with its payload, "NaN(0x1)": the bits of that NaN; no value for
// any other text. A payload of 0 is infinity's, and one that does not fit does not fit.
std::optional<quint64> parseNan(const QString &typed, int mantissaBits, int totalBits, Refusal &why)
{
    static const QRegularExpression nan(QStringLiteral("^([+-]?)nan(?:\\(0x([0-9a-f]+)\\))?$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = nan.match(typed.trimmed());
    // No value with why left as it was means that the text is no NaN and may still be a number. A
    // NaN that is refused sets why, so callers must look at both.
    if (!m.hasMatch())
        return std::nullopt;
    quint64 payload = quint64(1) << (mantissaBits - 1);
    if (m.capturedLength(2) > 0) {
        bool ok = false;
        payload = m.captured(2).toULongLong(&ok, 16);
        if (!ok || payload == 0 || payload >= quint64(1) << mantissaBits) {
            why = Refusal::DoesNotFit;
            return std::nullopt;
        }
    }
    // For a float this is 32 - 1 - 23 = 8 bits of exponent, all set: 0x7F800000. With the payload
    // of a plain NaN, 0x400000, that makes 0x7FC00000.
    const int exponentBits = totalBits - 1 - mantissaBits;
    quint64 bits = (((quint64(1) << exponentBits) - 1) << mantissaBits) | payload;
    if (m.captured(1) == u"-")
        bits |= quint64(1) << (totalBits - 1);
    return bits;
}

// A float or a double typed, in the byte order asked.
template<class T, class Bits> Encoded encodeIeee(const QString &text, bool bigEndian)
{
    Refusal why = Refusal::None;
    // digits also counts the leading bit that is not stored: 24 gives 23 for a float, 53 gives 52
    // for a double.
    constexpr int mantissaBits = std::numeric_limits<T>::digits - 1;
    // The bits are stored without passing through a T, because loading a signalling NaN as a
    // floating-point value can turn it into a quiet one and change the payload.
    if (const auto nan = parseNan(text, mantissaBits, int(8 * sizeof(Bits)), why))
        return {storeUnsigned(*nan, int(sizeof(Bits)), bigEndian)};
    if (why != Refusal::None)
        return refused(why);
    const auto value = parseFloat<T>(text, why);
    if (!value)
        return refused(why);
    Bits bits;
    std::memcpy(&bits, &*value, sizeof bits);
    return {storeUnsigned(bits, int(sizeof bits), bigEndian)};
}

Encoded encodeFloat(Row row, const QString &text, bool bigEndian)
{
    if (row == Row::Float64)
        return encodeIeee<double, quint64>(text, bigEndian);
    if (row == Row::Float32)
        return encodeIeee<float, quint32>(text, bigEndian);
    Refusal why = Refusal::None;
    if (const auto nan = parseNan(text, 10, 16, why))
        return {storeUnsigned(*nan, 2, bigEndian)};
    if (why != Refusal::None)
        return refused(why);
    // Read as a double, so a number too large for a half but not for a double still arrives here
    // and is judged after narrowing. One too large even for a double, such as 1e400, is refused by
    // parseFloat.
    const auto value = parseFloat<double>(text, why);
    if (!value)
        return refused(why);
    const qfloat16 half(static_cast<float>(*value));
    // A finite number beyond the half's largest (65504) would become infinity.
    if (std::isfinite(*value) && qIsInf(half))
        return refused(Refusal::DoesNotFit);
    quint16 bits;
    std::memcpy(&bits, static_cast<const void *>(&half), 2);
    return {storeUnsigned(bits, 2, bigEndian)};
}

// "U+20AC" (with or without the character after it) or the one character itself.
std::optional<char32_t> parseCodePoint(const QString &typed)
{
    const QString text = typed.trimmed();
    // The form codePointText writes, so that a row's text can be typed back. What follows the
    // number after a space is ignored, even if it is another character.
    static const QRegularExpression named(QStringLiteral("^[Uu]\\+([0-9A-Fa-f]{1,6})(\\s.*)?$"));
    const QRegularExpressionMatch match = named.match(text);
    if (match.hasMatch())
        return char32_t(match.captured(1).toUInt(nullptr, 16));
    // Counted in code points, so a character made of two UTF-16 units is still one. As the text
    // was trimmed, a space can only be entered by number, as U+0020.
    const QList<uint> points = text.toUcs4();
    if (points.size() == 1)
        return char32_t(points.front());
    return std::nullopt;
}

Encoded encodeCharacter(Row row, const QString &text, bool bigEndian)
{
    const auto cp = parseCodePoint(text);
    if (!cp)
        return refused(Refusal::NotParsed);
    // Six digits reach up to FFFFFF, beyond the last code point, and surrogates have no encoding
    // of their own in any of these rows.
    if (*cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF))
        return refused(Refusal::DoesNotFit);
    if (row == Row::Windows1252) {
        // Anything above FFFF must be kept from the cast to 16 bits, which would make U+10041 an
        // A.
        const int byte = *cp > 0xFFFF ? -1 : Windows1252::byteOf(QChar(char16_t(*cp)));
        if (byte < 0)
            return refused(Refusal::DoesNotFit);
        return {QByteArray(1, char(byte))};
    }
    const QString s = stringOf(*cp);
    if (row == Row::Utf8)
        return {s.toUtf8()};
    // The byte order applies within each unit; the high surrogate comes first in both. U+1F600 is
    // D8 3D DE 00 big-endian and 3D D8 00 DE little-endian.
    QByteArray bytes;
    for (QChar unit : s)
        bytes += storeUnsigned(unit.unicode(), 2, bigEndian);
    return {bytes};
}

// Holds the moment in two forms: seconds and ticks for the rows that count from an epoch, date and
// time for the DOS row, which packs calendar fields.
struct TypedTime {
    qint64 secondsSince1970;
    qint64 ticks; // the 100 ns beyond the second
    QDate date;
    QTime time;
};
// "yyyy-MM-dd HH:mm:ss[.fffffff][ UTC]" or a date alone.
std::optional<TypedTime> parseTime(const QString &typed)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,7}))?)?\\s*(?:UTC|Z)?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(typed.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time = m.captured(4).isEmpty()
        ? QTime(0, 0)
        : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The pattern checks only the number of digits, so 2023-02-30 or hour 25 is stopped here.
    if (!date.isValid() || !time.isValid() || date.year() < 1)
        return std::nullopt;
    // The digits are a fraction, so they are filled up on the right: .5 becomes 5000000 ticks,
    // half a second.
    const qint64 ticks = m.captured(7).isEmpty() ? 0 : m.captured(7).leftJustified(7, QLatin1Char('0')).toLongLong();
    return TypedTime{QDateTime(date, time, utc()).toSecsSinceEpoch(), ticks, date, time};
}

Encoded encodeTime(Row row, const QString &text, bool bigEndian)
{
    const auto t = parseTime(text);
    if (!t)
        return refused(Refusal::NotParsed);
    switch (row) {
    case Row::UnixTime32:
        // A fraction is refused instead of dropped, so the stored value never differs from what
        // was typed. The range is that of a signed number and ends at 2038-01-19 03:14:07.
        if (t->ticks != 0 || t->secondsSince1970 < std::numeric_limits<qint32>::min()
            || t->secondsSince1970 > std::numeric_limits<qint32>::max())
            return refused(Refusal::DoesNotFit);
        return {storeUnsigned(quint64(t->secondsSince1970), 4, bigEndian)};
    case Row::UnixTime64:
        if (t->ticks != 0)
            return refused(Refusal::DoesNotFit);
        return {storeUnsigned(quint64(t->secondsSince1970), 8, bigEndian)};
    case Row::FileTime: {
        const qint64 seconds = t->secondsSince1970 + FileTimeEpochSeconds;
        // Negative for dates before 1601, which the unsigned count cannot express.
        if (seconds < 0)
            return refused(Refusal::DoesNotFit);
        // Cannot overflow: the latest date parseTime can return, in the year 9999, gives about
        // 2.65e18 ticks.
        return {storeUnsigned(quint64(seconds) * TicksPerSecond + quint64(t->ticks), 8, bigEndian)};
    }
    default: { // DOS date and time
        const int year = t->date.year() - 1980;
        // Seven bits of year reach from 1980 to 2107, and seconds are stored halved, so an odd one
        // has no form.
        if (t->ticks != 0 || year < 0 || year > 127 || t->time.second() % 2 != 0)
            return refused(Refusal::DoesNotFit);
        const quint32 date = quint32(year << 9 | t->date.month() << 5 | t->date.day());
        // 10:20:30 packs as 10 << 11, 20 << 5 and 15, together 0x528F. dosText takes the fields
        // apart at the same places.
        const quint32 time = quint32(t->time.hour() << 11 | t->time.minute() << 5 | t->time.second() / 2);
        return {storeUnsigned(date << 16 | time, 4, bigEndian)};
    }
    }
}

Encoded encodeGuid(const QString &typed, bool bigEndian)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\{?([0-9A-Fa-f]{8})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{12})\\}?$"));
    const QRegularExpressionMatch m = pattern.match(typed.trimmed());
    if (!m.hasMatch())
        return refused(Refusal::NotParsed);
    // The pattern has fixed the number of digits, so these conversions cannot fail or exceed their
    // widths.
    QByteArray bytes = storeUnsigned(m.captured(1).toUInt(nullptr, 16), 4, bigEndian);
    bytes += storeUnsigned(m.captured(2).toUInt(nullptr, 16), 2, bigEndian);
    bytes += storeUnsigned(m.captured(3).toUInt(nullptr, 16), 2, bigEndian);
    // Kept in the order typed whatever bigEndian says, just as guidText shows these eight bytes.
    bytes += QByteArray::fromHex((m.captured(4) + m.captured(5)).toLatin1());
    return {bytes};
}

} // namespace

QString rowName(Row row)
{
    switch (row) {
    case Row::Binary: return QStringLiteral("Binary");
    case Row::Int8: return QStringLiteral("Int8");
    case Row::UInt8: return QStringLiteral("UInt8");
    case Row::Int16: return QStringLiteral("Int16");
    case Row::UInt16: return QStringLiteral("UInt16");
    case Row::Int32: return QStringLiteral("Int32");
    case Row::UInt32: return QStringLiteral("UInt32");
    case Row::Int64: return QStringLiteral("Int64");
    case Row::UInt64: return QStringLiteral("UInt64");
    case Row::Float16: return QStringLiteral("Float16");
    case Row::Float32: return QStringLiteral("Float32");
    case Row::Float64: return QStringLiteral("Float64");
    case Row::Windows1252: return QStringLiteral("Windows-1252");
    case Row::Utf8: return QStringLiteral("UTF-8");
    case Row::Utf16: return QStringLiteral("UTF-16");
    case Row::ULeb128: return QStringLiteral("ULEB128");
    case Row::SLeb128: return QStringLiteral("SLEB128");
    case Row::UnixTime32: return QStringLiteral("Unix time (32)");
    case Row::UnixTime64: return QStringLiteral("Unix time (64)");
    case Row::FileTime: return QStringLiteral("FILETIME");
    case Row::DosDateTime: return QStringLiteral("DOS date/time");
    case Row::Guid: return QStringLiteral("GUID");
    }
    return QString();
}

// Reads the value at the start of bytes and ignores any beyond it. An empty text means too few
// bytes; bytes that are enough but form no value give the invalid or the out-of-range text.
QString decode(Row row, const QByteArray &bytes, bool bigEndian)
{
    const int width = widthOf(row);
    // The width is 0 for rows of variable length, so the test for emptiness is what lets their
    // readers take the first byte.
    if (bytes.isEmpty() || bytes.size() < width)
        return QString();
    switch (row) {
    case Row::Binary:
        return QStringLiteral("%1").arg(uchar(bytes[0]), 8, 2, QLatin1Char('0'));
    case Row::Int8: case Row::Int16: case Row::Int32: case Row::Int64:
        return QString::number(signExtend(readUnsigned(bytes, 0, width, bigEndian), width));
    case Row::UInt8: case Row::UInt16: case Row::UInt32: case Row::UInt64:
        return QString::number(readUnsigned(bytes, 0, width, bigEndian));
    case Row::Float16: {
        // The bits are kept beside the value because a NaN is written from them: its sign and
        // payload would be lost in an ordinary number format.
        const auto bits = quint16(readUnsigned(bytes, 0, 2, bigEndian));
        qfloat16 value;
        std::memcpy(static_cast<void *>(&value), &bits, 2);
        if (qIsNaN(value))
            return nanText(bits, 10, 16);
        return shortestHalf(value);
    }
    case Row::Float32: {
        const auto bits = quint32(readUnsigned(bytes, 0, 4, bigEndian));
        float value;
        std::memcpy(&value, &bits, 4);
        if (std::isnan(value))
            return nanText(bits, 23, 32);
        return shortest(value);
    }
    case Row::Float64: {
        const quint64 bits = readUnsigned(bytes, 0, 8, bigEndian);
        double value;
        std::memcpy(&value, &bits, 8);
        if (std::isnan(value))
            return nanText(bits, 52, 64);
        return shortest(value);
    }
    case Row::Windows1252:
        return codePointText(Windows1252::charOf(uchar(bytes[0])).unicode());
    case Row::Utf8:
        return utf8Text(bytes);
    case Row::Utf16:
        return utf16Text(bytes, bigEndian);
    case Row::ULeb128:
        return lebText(bytes, false);
    case Row::SLeb128:
        return lebText(bytes, true);
    // Taken as signed, so times before 1970 work: FF FF FF FF is 1969-12-31 23:59:59 UTC.
    case Row::UnixTime32:
        return dateText(signExtend(readUnsigned(bytes, 0, 4, bigEndian), 4));
    case Row::UnixTime64:
        return dateText(qint64(readUnsigned(bytes, 0, 8, bigEndian)));
    case Row::FileTime:
        return fileTimeText(readUnsigned(bytes, 0, 8, bigEndian));
    case Row::DosDateTime:
        return dosText(quint32(readUnsigned(bytes, 0, 4, bigEndian)));
    case Row::Guid:
        return guidText(bytes, bigEndian);
    }
    return QString();
}

// The text at index i belongs to Row(i), and rows without a value keep their place with an empty
// text. This relies on the rows being numbered from 0 without gaps up to RowCount.
QStringList decodeAll(const QByteArray &bytes, bool bigEndian)
{
    QStringList texts;
    texts.reserve(RowCount);
    for (int i = 0; i < RowCount; ++i)
        texts << decode(Row(i), bytes, bigEndian);
    return texts;
}

// The way back from decode: each kind of row has a parser that accepts the form decode writes.
// Refused text gives no bytes, only the reason.
Encoded encode(Row row, const QString &text, bool bigEndian)
{
    switch (row) {
    case Row::Binary: {
        static const QRegularExpression digits(QStringLiteral("^[01]{1,8}$"));
        const QString t = text.trimmed();
        // More than eight binary digits make a number that is too large; an empty text or any
        // other character is no binary number.
        if (!digits.match(t).hasMatch())
            return refused(t.contains(QRegularExpression(QStringLiteral("^[01]+$"))) ? Refusal::DoesNotFit
                                                                                       : Refusal::NotParsed);
        // Fewer than eight digits are taken as the low bits: 101 gives the byte 0x05.
        return {QByteArray(1, char(t.toUInt(nullptr, 2)))};
    }
    case Row::Int8: case Row::Int16: case Row::Int32: case Row::Int64:
        return encodeInteger(text, widthOf(row), true, bigEndian);
    case Row::UInt8: case Row::UInt16: case Row::UInt32: case Row::UInt64:
        return encodeInteger(text, widthOf(row), false, bigEndian);
    case Row::Float16: case Row::Float32: case Row::Float64:
        return encodeFloat(row, text, bigEndian);
    case Row::Windows1252: case Row::Utf8: case Row::Utf16:
        return encodeCharacter(row, text, bigEndian);
    case Row::ULeb128:
        return encodeLeb(text, false);
    case Row::SLeb128:
        return encodeLeb(text, true);
    case Row::UnixTime32: case Row::UnixTime64: case Row::FileTime: case Row::DosDateTime:
        return encodeTime(row, text, bigEndian);
    case Row::Guid:
        return encodeGuid(text, bigEndian);
    }
    return refused(Refusal::NotParsed);
}

} // namespace DataDecoding
