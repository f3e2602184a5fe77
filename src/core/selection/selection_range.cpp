// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/selection/selection_range.h"

#include <optional>

#include "core/goto/goto_rules.h"

namespace SelectionRange {

namespace {

// A number in the offset radix, or hex after "0x"; nothing when it cannot be read or lies
// beyond the 64-bit range (beyond every document either way).
std::optional<qint64> readNumber(QString text, OffsetRadix radix)
{
    text = text.trimmed();
    // The prefix overrides the radix in force: with decimal offsets, "0x1F" still reads as 31.
    // Trimming comes first, or a leading space would hide the prefix.
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        text.remove(0, 2);
        radix = OffsetRadix::Hex;
    }
    const GotoRules::Number n = GotoRules::readNumber(text, radix);
    if (n.status != GotoRules::Number::Status::Valid)
        return std::nullopt;
    return n.value;
}

// Writes 255 as "255 (0xFF)"; only the digits are upper-cased, so the "x" stays small.
QString number(qint64 n)
{
    return QString::number(n) + QStringLiteral(" (0x") + QString::number(n, 16).toUpper() + QLatin1Char(')');
}

} // namespace

// The tests run in a fixed order, start before end, and the first fault wins. Each result carries
// the values read so far, because faultText quotes them in its messages.
Checked check(const Typed &typed, qint64 size, OffsetRadix radix)
{
    Checked checked;
    if (typed.start.trimmed().isEmpty())
        return {Fault::StartEmpty};
    const std::optional<qint64> start = readNumber(typed.start, radix);
    if (!start)
        return {Fault::StartUnreadable};
    checked.start = *start;
    // Offsets count from 0, so size itself is already past the last byte, and an empty document
    // refuses even start 0.
    if (*start >= size)
        return {Fault::StartBeyondEnd, *start};
    if (typed.endOrLength.trimmed().isEmpty())
        return {Fault::EndEmpty, *start};
    const std::optional<qint64> second = readNumber(typed.endOrLength, radix);
    if (!second)
        return {Fault::EndUnreadable, *start};
    if (typed.isLength) {
        if (*second == 0)
            return {Fault::LengthZero, *start};
        // The start is below size here, so the length is compared with the bytes left; adding
        // start and length instead could overflow.
        if (*second > size - *start)
            return {Fault::LengthBeyondEnd, *start, *second};
        return {Fault::None, *start, *second};
    }
    if (*second < *start)
        return {Fault::EndBeforeStart, *start, *second};
    if (*second >= size)
        return {Fault::EndBeyondEnd, *start, *second};
    // The end is itself selected, hence the added 1: start 16 and end 31 give 16 bytes, and an end
    // equal to the start gives one.
    return {Fault::None, *start, *second - *start + 1};
}

QString faultText(const Typed &typed, const Checked &checked, qint64 size, const MessageCatalogue &texts)
{
    const qint64 last = size - 1;
    switch (checked.fault) {
    case Fault::None:
        return {};
    case Fault::StartEmpty:
        return texts.text("Selection.startMissingText");
    case Fault::StartUnreadable:
        return texts.text("Selection.unreadableText").arg(typed.start.trimmed());
    case Fault::StartBeyondEnd:
        return texts.text("Selection.startBeyondText").arg(number(checked.start), number(last));
    case Fault::EndEmpty:
        return texts.text(typed.isLength ? "Selection.lengthMissingText" : "Selection.endMissingText");
    case Fault::EndUnreadable:
        return texts.text("Selection.unreadableText").arg(typed.endOrLength.trimmed());
    case Fault::EndBeforeStart:
        return texts.text("Selection.endBeforeStartText").arg(number(checked.length), number(checked.start));
    case Fault::EndBeyondEnd:
        return texts.text("Selection.endBeyondText").arg(number(checked.length), number(last));
    case Fault::LengthZero:
        return texts.text("Selection.lengthZeroText");
    case Fault::LengthBeyondEnd:
        // The three-argument arg fills its places in one pass; only the start is also shown in
        // hex.
        return texts.text("Selection.lengthBeyondText")
            .arg(QString::number(checked.length), number(checked.start), QString::number(size));
    }
    return {};
}

} // namespace SelectionRange
