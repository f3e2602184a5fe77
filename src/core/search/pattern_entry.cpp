// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/search/pattern_entry.h"

#include "core/search/number_text.h"
#include "core/search/windows1252.h"

namespace PatternEntry {

namespace {

// The byte of a complete group, or -1 when the group is out of range.
int groupValue(InputType type, const QString &group)
{
    const QByteArray digits = group.toLatin1();
    switch (type) {
    case InputType::Hex:
        return int(hexTextToInt(digits.toLower()));
    case InputType::Decimal:
        return digits < QByteArray("256") ? digits.toInt() : -1;
    case InputType::Octal:
        return digits < QByteArray("378") ? octalTextToByte(digits) : -1;
    case InputType::Binary:
        return binaryTextToByte(digits);
    case InputType::TextString:
        break;
    }
    return -1;
}

// The bits of a Hex group that are given: 0xff without a wildcard, 0xf0 or 0x0f with one
// wildcard nibble, 0 for "??".
uchar givenBits(const QString &group)
{
    uchar bits = 0;
    if (group.size() == 2) {
        bits |= group[0] == u'?' ? 0 : 0xf0;
        bits |= group[1] == u'?' ? 0 : 0x0f;
    }
    return bits;
}

// The byte of a Hex group with its wildcard nibbles read as 0.
int hexGroupValue(const QString &group)
{
    QString digits = group;
    digits.replace(u'?', u'0');
    return groupValue(InputType::Hex, digits);
}

} // namespace

QStringList typeNames()
{
    return {QStringLiteral("Text String"), QStringLiteral("Hex"), QStringLiteral("Decimal"),
            QStringLiteral("Octal"), QStringLiteral("Binary")};
}

InputType typeOf(const QString &name)
{
    return typeAt(typeNames().indexOf(name));
}

InputType typeAt(qsizetype index)
{
    return index < 0 || index >= typeNames().size() ? InputType::Hex : InputType(index);
}

int groupWidth(InputType type)
{
    switch (type) {
    case InputType::TextString:
        return 1;
    case InputType::Hex:
        return 2;
    case InputType::Decimal:
    case InputType::Octal:
        return 3;
    case InputType::Binary:
        return 8;
    }
    return 1;
}

bool admitsCharacter(InputType type, QChar character)
{
    const char16_t c = character.unicode();
    switch (type) {
    case InputType::TextString:
        return true;
    case InputType::Hex:
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '?';
    case InputType::Decimal:
        return c >= '0' && c <= '9';
    case InputType::Octal:
        return c >= '0' && c <= '7';
    case InputType::Binary:
        return c == '0' || c == '1';
    }
    return false;
}

qsizetype maxEntryLength(InputType type)
{
    return MaxPatternLength * groupWidth(type);
}

bool admitsText(InputType type, const QString &text)
{
    if (text.size() > maxEntryLength(type))
        return false;
    for (const QChar c : text) {
        if (!admitsCharacter(type, c))
            return false;
    }
    return true;
}

Validation validate(InputType type, const QString &entry, Wildcards wildcards)
{
    Validation result;
    // Text put into the entry other than by typing or pasting (which the edit refuses)
    // passes no key filter: past the longest pattern it is no pattern at all, so that a
    // search never runs on a cut one.
    if (entry.size() > maxEntryLength(type)) {
        result.valid = false;
        return result;
    }
    if (type == InputType::TextString) {
        result.echo = entry;
        return result;
    }
    const int width = groupWidth(type);
    bool given = false; // some bit of some byte
    for (qsizetype at = 0; at < entry.size(); at += width) {
        if (entry.size() - at < width) {
            result.valid = false;
            break;
        }
        const QString group = entry.mid(at, width);
        if (type == InputType::Hex && group.contains(u'?')) {
            if (wildcards == Wildcards::Refused) {
                result.valid = false;
                result.problem = ReplacementWildcardText;
                break;
            }
            given = given || givenBits(group) != 0;
            result.echo += u'?';
            continue;
        }
        given = true;
        const int value = groupValue(type, group);
        if (value < 0) {
            result.valid = false;
            break;
        }
        result.echo += value == 0 ? QChar(u'.') : Windows1252::charOf(uchar(value));
    }
    // Nothing but "??" would occur at every offset.
    if (result.valid && !entry.isEmpty() && !given) {
        result.valid = false;
        result.problem = OnlyWildcardsText;
    }
    return result;
}

SearchPattern build(InputType type, const QString &entry, const QString &echo, bool matchCase)
{
    SearchPattern pattern;
    pattern.matchCase = matchCase;
    const qsizetype n = std::min(echo.size(), MaxPatternLength);
    if (type == InputType::TextString) {
        // Lower-casing may lengthen a text (one character can become two); the pattern
        // keeps one byte per echo character.
        pattern.data = Windows1252::fromUnicode(matchCase ? echo : echo.toLower()).left(n);
    } else {
        const int width = groupWidth(type);
        pattern.data.reserve(n);
        QByteArray mask;
        for (qsizetype i = 0; i < n && (i + 1) * width <= entry.size(); ++i) {
            const QString group = entry.mid(i * width, width);
            if (type == InputType::Hex && group.contains(u'?')) {
                // A byte with a wildcard is compared by its given nibble as it stands.
                const uchar bits = givenBits(group);
                const int value = hexGroupValue(group);
                pattern.data.append(char(uchar(value < 0 ? 0 : value) & bits));
                mask.resize(i, char(0xff));
                mask.append(char(bits));
                continue;
            }
            const int value = groupValue(type, group);
            const uchar byte = uchar(value < 0 ? 0 : value);
            pattern.data.append(char(matchCase ? byte : fold(byte)));
            if (!mask.isEmpty())
                mask.append(char(0xff));
        }
        pattern.mask = mask;
    }
    pattern.length = pattern.data.size();
    return pattern;
}

QString shownPattern(const QString &echo, const QByteArray &bytes, const QByteArray &mask)
{
    bool printable = true;
    for (const QChar c : echo)
        printable = printable && c.isPrint();
    if (printable)
        return echo;
    QStringList pairs;
    for (qsizetype i = 0; i < echo.size() && i < bytes.size(); ++i) {
        // The echo keeps the case the user typed; a zero byte echoes as "." and a byte of
        // another code page not at all, so those come from the data.
        const int echoed = Windows1252::byteOf(echo[i]);
        const uchar byte = echoed < 0 || bytes[i] == 0 ? uchar(bytes[i]) : uchar(echoed);
        QString pair = QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
        if (i < mask.size()) {
            pair = QStringLiteral("%1").arg(uchar(bytes[i]), 2, 16, QLatin1Char('0'));
            if (!(uchar(mask[i]) & 0xf0))
                pair[0] = u'?';
            if (!(uchar(mask[i]) & 0x0f))
                pair[1] = u'?';
        }
        pairs << pair;
    }
    return pairs.join(QLatin1Char(' '));
}

} // namespace PatternEntry
