// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/structures/structure_decoder.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>
#include <algorithm>
#include <optional>

namespace Structures {

namespace {

// Turns raw disk bytes into named fields by following a Layout table, and turns what a user types
// back into bytes. decode goes through the table's definitions and has decodeOne fill each Field;
// for a Group, decodeOne calls decode again on every record. In the other direction encodeValue
// and encodeBytes take such a Field, check the typed text against its definition or size and
// return either the bytes or a Refusal; they write nothing themselves. A Field keeps a pointer to
// its definition, so the Layout must outlive the decoded fields.
QString hexNumber(quint64 value, int width)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(value, width * 2, 16, QLatin1Char('0')).toUpper();
}

QString bytesText(qint64 count)
{
    return QStringLiteral("%1 B").arg(count);
}

QString trimmedText(const QByteArray &raw)
{
    QByteArray text = raw;
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0)
        text.truncate(nul);
    while (!text.isEmpty() && text.back() == ' ')
        text.chop(1);
    return QString::fromLatin1(text);
}

// Joins byte pairs low byte first and stops at a zero unit; an odd last byte is ignored.
// Surrogates are appended one at a time and still form their pair in the QString.
QString utf16Text(const QByteArray &raw)
{
    QString text;
    for (qsizetype i = 0; i + 1 < raw.size(); i += 2) {
        const char16_t unit = char16_t(uchar(raw[i]) | (uchar(raw[i + 1]) << 8));
        if (unit == 0)
            break;
        text += QChar(unit);
    }
    return text;
}

QString uuidText(const QByteArray &raw)
{
    const QString hex = QString::fromLatin1(raw.toHex());
    return hex.mid(0, 8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4) + QLatin1Char('-')
         + hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20, 12);
}

QString flagNames(quint64 value, std::span<const ValueName> names)
{
    QStringList words;
    // Bits that no name covers stay in rest and are shown in hex: 0x13 with names for 1 and 2
    // gives both names and 0x10.
    quint64 rest = value;
    for (const ValueName &name : names) {
        if (value & name.value) {
            words << QString::fromLatin1(name.name);
            rest &= ~name.value;
        }
    }
    if (rest)
        words << QStringLiteral("0x%1").arg(rest, 0, 16);
    return words.join(QStringLiteral(", "));
}

// Shifts stop at 31, so an absurd value read from a damaged disk yields no text instead of an
// undefined shift. Log2Bytes 2 gives 4096 B, SectorShift 9 gives 512 B and ClusterShift 3 gives a
// plain 8.
QString sizeMeaning(quint64 value, Unit unit, const Units &units)
{
    switch (unit) {
    case Unit::None: return QString();
    case Unit::Bytes: return QString();
    case Unit::Sectors: return bytesText(qint64(value) * units.sectorSize);
    case Unit::FatSectors: return bytesText(qint64(value) * units.fatSectorSize);
    case Unit::Blocks: return bytesText(qint64(value) * units.extBlockSize);
    case Unit::Log2Bytes: return value < 32 ? bytesText(qint64(1024) << value) : QString();
    case Unit::ClusterShift: return value < 32 ? QStringLiteral("%1").arg(quint64(1) << value) : QString();
    case Unit::SectorShift: return value < 32 ? bytesText(qint64(1) << value) : QString();
    }
    return QString();
}

Field decodeOne(const FieldDefinition &definition, const QByteArray &bytes, qint64 base, const Units &units)
{
    Field field;
    field.name = QString::fromLatin1(definition.name);
    field.offset = base + definition.offset;
    field.size = qint64(definition.width) * definition.count;
    field.definition = &definition;
    field.raw = bytes.mid(definition.offset, field.size);
    switch (definition.type) {
    case FieldType::UInt:
    case FieldType::Flags: {
        QStringList values;
        for (int i = 0; i < definition.count; ++i) {
            const quint64 value = readNumber(bytes, definition.offset + i * definition.width, definition.width, definition.order);
            // With a count above 1 the value lists all elements, but number, and with it the
            // meaning and the expected-value check, comes from the first.
            if (i == 0)
                field.number = value;
            values << (definition.shown == Shown::Hex ? hexNumber(value, definition.width) : QString::number(value));
        }
        field.value = values.join(QStringLiteral(", "));
        if (definition.type == FieldType::Flags) {
            field.meaning = flagNames(field.number, definition.names);
        } else {
            for (const ValueName &name : definition.names) {
                if (name.value == field.number)
                    field.meaning = QString::fromLatin1(name.name);
            }
            if (field.meaning.isEmpty())
                field.meaning = sizeMeaning(field.number, definition.unit, units);
        }
        if (definition.hasExpected && field.number != definition.expected)
            field.problems.append({Problem::Kind::WrongSignature, hexNumber(definition.expected, definition.width)});
        break;
    }
    case FieldType::UnixTime:
        field.number = readNumber(bytes, definition.offset, definition.width, definition.order);
        field.value = QString::number(field.number);
        // Zero is taken as a time that was not set and gets no date, instead of showing
        // 1970-01-01.
        if (field.number != 0)
            field.meaning = QDateTime::fromSecsSinceEpoch(qint64(field.number), QTimeZone::utc())
                                .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"));
        break;
    case FieldType::Bytes:
        break;
    case FieldType::Guid:
        field.value = guidText(field.raw);
        for (const GuidName &name : definition.guids) {
            if (field.value == QLatin1String(name.guid))
                field.meaning = QString::fromLatin1(name.name);
        }
        break;
    case FieldType::Uuid:
        field.value = uuidText(field.raw);
        break;
    case FieldType::Text:
        field.value = trimmedText(field.raw);
        break;
    case FieldType::Utf16:
        field.value = utf16Text(field.raw);
        break;
    case FieldType::Group:
        for (int i = 0; i < definition.count; ++i) {
            // record.definition stays null, which makes isRecord true and encodeValue refuse it.
            // Children are decoded from the record's own bytes with its disk offset as base: with
            // a group at disk offset 446 and width 16, record 2 starts at 478 and its field at 8
            // lies at 486.
            Field record;
            record.name = field.name + QStringLiteral("[%1]").arg(i);
            record.offset = field.offset + qint64(i) * definition.width;
            record.size = definition.width;
            record.raw = bytes.mid(definition.offset + i * definition.width, definition.width);
            record.children = decode(*definition.sub, record.raw, record.offset, units);
            field.children.append(record);
        }
        break;
    }
    return field;
}

// Only a 0x prefix selects hex, so 010 is ten. A number beyond 64 bits gives nothing, like text
// that is no number.
std::optional<quint64> parseNumber(const QString &typed)
{
    const QString text = typed.trimmed();
    bool ok = false;
    quint64 value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toULongLong(&ok, 16);
    else
        value = text.toULongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// The inverse of readNumber: 0x1234 in two bytes is 34 12 little-endian and 12 34 big-endian.
QByteArray numberBytes(quint64 value, int width, ByteOrder order)
{
    QByteArray out(width, '\0');
    for (int i = 0; i < width; ++i) {
        const int at = order == ByteOrder::Little ? i : width - 1 - i;
        out[at] = char((value >> (8 * i)) & 0xff);
    }
    return out;
}

// Fails in two ways: nothing when the text is not pairs of hex digits, an empty array when the
// byte count differs from expectedBytes. encodeBytes turns the first into NotParsed and the second
// into DoesNotFit. The pattern is tested before fromHex because fromHex skips characters that are
// not hex.
std::optional<QByteArray> hexDigits(const QString &typed, int expectedBytes)
{
    QString digits = typed;
    digits.remove(QRegularExpression(QStringLiteral("[\\s{}-]")));
    if (digits.size() % 2 != 0 || !QRegularExpression(QStringLiteral("^[0-9A-Fa-f]*$")).match(digits).hasMatch())
        return std::nullopt;
    QByteArray bytes = QByteArray::fromHex(digits.toLatin1());
    if (expectedBytes >= 0 && bytes.size() != expectedBytes)
        return QByteArray(); // parsed, but the wrong length
    return bytes;
}

} // namespace

const Field *Field::find(const QString &wanted) const
{
    for (const Field &child : children) {
        if (child.name == wanted)
            return &child;
    }
    return nullptr;
}

Field *Field::find(const QString &wanted)
{
    for (Field &child : children) {
        if (child.name == wanted)
            return &child;
    }
    return nullptr;
}

// Takes the most significant byte first, which in little-endian order has the highest index. A
// range outside bytes gives 0, which a caller cannot tell from a stored zero.
quint64 readNumber(const QByteArray &bytes, int offset, int width, ByteOrder order)
{
    quint64 value = 0;
    if (offset < 0 || offset + width > bytes.size())
        return 0;
    for (int i = 0; i < width; ++i) {
        const int at = order == ByteOrder::Little ? offset + width - 1 - i : offset + i;
        value = (value << 8) | uchar(bytes[at]);
    }
    return value;
}

// The first three groups are little-endian numbers and the last eight bytes are printed as stored:
// 28 73 2A C1 at the start shows as C12A7328. Fewer than 16 bytes give an empty string.
QString guidText(const QByteArray &raw)
{
    if (raw.size() < 16)
        return QString();
    const QString tail = QString::fromLatin1(raw.mid(8, 8).toHex()).toUpper();
    return QStringLiteral("%1-%2-%3-%4-%5")
        .arg(readNumber(raw, 0, 4), 8, 16, QLatin1Char('0'))
        .arg(readNumber(raw, 4, 2), 4, 16, QLatin1Char('0'))
        .arg(readNumber(raw, 6, 2), 4, 16, QLatin1Char('0'))
        .arg(tail.left(4), tail.mid(4))
        .toUpper();
}

QList<Field> decode(const Layout &layout, const QByteArray &bytes, qint64 base, const Units &units)
{
    QList<Field> fields;
    for (const FieldDefinition &definition : layout.fields) {
        const qint64 size = qint64(definition.width) * definition.count;
        // Skips instead of stopping, since a later definition may still fit. A group that does not
        // fit whole is left out with all its records.
        if (definition.offset + size > bytes.size())
            continue;
        fields.append(decodeOne(definition, bytes, base, units));
    }
    return fields;
}

Encoded encodeBytes(const Field &field, const QString &typed)
{
    const std::optional<QByteArray> bytes = hexDigits(typed, int(field.size));
    if (!bytes)
        return {{}, Refusal::NotParsed};
    if (bytes->size() != field.size)
        return {{}, Refusal::DoesNotFit};
    return {*bytes, Refusal::None};
}

Encoded encodeValue(const Field &field, const QString &typed)
{
    if (!field.definition || field.isRecord())
        return {{}, Refusal::NotEditable};
    const FieldDefinition &definition = *field.definition;
    switch (definition.type) {
    case FieldType::UInt:
    case FieldType::Flags:
    case FieldType::UnixTime: {
        if (definition.count != 1)
            return {{}, Refusal::NotEditable};
        std::optional<quint64> value = parseNumber(typed);
        if (!value && definition.type == FieldType::UInt) {
            for (const ValueName &name : definition.names) {
                if (typed.trimmed().compare(QLatin1String(name.name), Qt::CaseInsensitive) == 0)
                    value = name.value;
            }
        }
        if (!value)
            return {{}, Refusal::NotParsed};
        // Whatever lies above the field's width must be zero: 65536 >> 16 is 1, so two bytes
        // refuse it. Eight-byte fields skip the test, as a shift by 64 is undefined.
        if (definition.width < 8 && *value >> (8 * definition.width))
            return {{}, Refusal::DoesNotFit};
        return {numberBytes(*value, definition.width, definition.order), Refusal::None};
    }
    case FieldType::Guid:
    case FieldType::Uuid: {
        const std::optional<QByteArray> digits = hexDigits(typed, 16);
        if (!digits || digits->size() != 16)
            return {{}, Refusal::NotParsed};
        QByteArray bytes = *digits;
        // Undoes the swapping in guidText, so a typed C12A7328 is stored as 28 73 2A C1. A Uuid
        // keeps the typed order.
        if (definition.type == FieldType::Guid) {
            std::reverse(bytes.begin(), bytes.begin() + 4);
            std::reverse(bytes.begin() + 4, bytes.begin() + 6);
            std::reverse(bytes.begin() + 6, bytes.begin() + 8);
        }
        return {bytes, Refusal::None};
    }
    case FieldType::Text: {
        QByteArray bytes;
        for (const QChar c : typed) {
            if (c.unicode() > 0xff)
                return {{}, Refusal::NotParsed};
            bytes += char(c.unicode());
        }
        if (bytes.size() > definition.width)
            return {{}, Refusal::DoesNotFit};
        bytes.append(definition.width - bytes.size(), definition.pad);
        return {bytes, Refusal::None};
    }
    case FieldType::Utf16: {
        QByteArray bytes;
        for (const QChar c : typed) {
            bytes += char(c.unicode() & 0xff);
            bytes += char(c.unicode() >> 8);
        }
        // width counts bytes, two per UTF-16 unit, so 72 bytes take 36 units. A shorter text is
        // filled with zeros, where utf16Text stops reading.
        if (bytes.size() > definition.width)
            return {{}, Refusal::DoesNotFit};
        bytes.append(definition.width - bytes.size(), '\0');
        return {bytes, Refusal::None};
    }
    case FieldType::Bytes:
    case FieldType::Group:
        break;
    }
    // Raw bytes and groups have no single typed value; raw bytes are entered through encodeBytes.
    return {{}, Refusal::NotEditable};
}

} // namespace Structures
