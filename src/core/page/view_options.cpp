// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/page/view_options.h"

// Maps bases and radixes to list texts, list positions and cell widths. baseAt casts a position
// straight to the enum, so the order of Base must match the list, while radixAt spells out its two
// positions.
QString baseText(Base base)
{
    switch (base) {
    case Base::Hex: return QStringLiteral("Hex");
    case Base::Decimal: return QStringLiteral("Decimal");
    case Base::Octal: return QStringLiteral("Octal");
    case Base::Binary: return QStringLiteral("Binary");
    }
    return QString();
}

QString radixText(OffsetRadix radix)
{
    return radix == OffsetRadix::Hex ? QStringLiteral("16") : QStringLiteral("10");
}

std::optional<Base> baseAt(int index)
{
    // Positions 0 to 3 pass; the -1 of a combo box without a selection gives nullopt.
    if (index >= 0 && index <= int(Base::Binary))
        return Base(index);
    return std::nullopt;
}

std::optional<OffsetRadix> radixAt(int index)
{
    if (index == 0)
        return OffsetRadix::Hex;
    if (index == 1)
        return OffsetRadix::Decimal;
    return std::nullopt;
}

std::optional<OffsetRadix> radixFollowing(Base base)
{
    switch (base) {
    case Base::Hex: return OffsetRadix::Hex;
    case Base::Decimal: return OffsetRadix::Decimal;
    case Base::Octal:
    case Base::Binary: return std::nullopt;
    }
    return std::nullopt;
}

// 255 is 377 in octal and 11111111 in binary: 3 and 8 digits, plus the space.
int cellWidth(Base base)
{
    switch (base) {
    case Base::Hex: return 3;
    case Base::Decimal: return 4;
    case Base::Octal: return 4;
    case Base::Binary: return 9;
    }
    return 3;
}
