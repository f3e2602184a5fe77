// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

// The four number bases of the number pane, and the two radixes of the offset column.
enum class Base { Hex, Decimal, Octal, Binary };
enum class OffsetRadix { Hex, Decimal };

// The texts the combo boxes show; "Hex", "Decimal", "Octal", "Binary" and "16", "10".
QString baseText(Base base);
QString radixText(OffsetRadix radix);
// The base and the radix of an item of their lists, by its position (Hex, Decimal, Octal,
// Binary; 16, 10), whatever language the item's name is in.
std::optional<Base> baseAt(int index);
std::optional<OffsetRadix> radixAt(int index);
// The radix a file's offsets take when its numbers are shown in base: 16 with Hex, 10 with
// Decimal; Octal and Binary leave it as it was.
std::optional<OffsetRadix> radixFollowing(Base base);

// Characters one byte takes in the number pane: its digits and one separator space.
int cellWidth(Base base);
