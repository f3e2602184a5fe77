#pragma once

#include <QString>
#include <optional>

// The four number bases of the number pane, and the two radixes of the offset column.
enum class Base { Hex, Decimal, Octal, Binary };
enum class OffsetRadix { Hex, Decimal };

// The texts the combo boxes show; "Hex", "Decimal", "Octal", "Binary" and "16", "10".
std::optional<Base> baseFromText(const QString &text);
QString baseText(Base base);
// The base the number pane's list has chosen: by the item's position (Hex, Decimal, Octal,
// Binary), whatever language its names are in; before the list is filled (index -1), by the
// English name it shows.
std::optional<Base> chosenBase(int index, const QString &shownText);
std::optional<OffsetRadix> radixFromText(const QString &text);
QString radixText(OffsetRadix radix);

// Characters one byte takes in the number pane: its digits and one separator space.
int cellWidth(Base base);
