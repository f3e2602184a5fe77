// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include "core/search/search_pattern.h"

// What the Find and Replace dialogs make of the text typed into their entry edits: which
// characters each input type accepts, when the entry is a well-formed pattern, its echo
// (one character per byte) and the bytes it stands for.
namespace PatternEntry {

enum class InputType { TextString, Hex, Decimal, Octal, Binary };

// The longest pattern, in bytes.
inline constexpr qsizetype MaxPatternLength = 998;

// The items of the input type list, in list order.
QStringList typeNames();
// The type of an item of that list; "Hex" for any other text.
InputType typeOf(const QString &name);
// The type of the item at index in that list (whatever language the list speaks); "Hex"
// for no item.
InputType typeAt(qsizetype index);

// Characters that stand for one byte: 1 for text, 2 for Hex, 3 for Decimal and Octal,
// 8 for Binary.
int groupWidth(InputType type);

// Whether the type accepts the typed character.
bool admitsCharacter(InputType type, QChar character);

// The most characters an entry of this type may hold: the digits of the longest pattern.
qsizetype maxEntryLength(InputType type);

// Whether text may stand in an entry edit of this type: only accepted characters, and
// no more of them than maxEntryLength.
bool admitsText(InputType type, const QString &text);

// Whether an entry may hold wildcards: "??" for any byte, "4?" or "?f" for a byte with
// that nibble, in a Hex entry only. A replacement has none.
enum class Wildcards { Allowed, Refused };

// The catalogue keys of why an entry is no pattern, where the reason is not plain.
inline constexpr const char *OnlyWildcardsText = "Form2.onlyWildcardsText";
inline constexpr const char *ReplacementWildcardText = "Form3.replacementWildcardText";

struct Validation {
    bool valid = true;
    // The catalogue key of the reason an invalid entry is shown, or null.
    const char *problem = nullptr;
    // One character per complete group: "." for a zero byte, otherwise the byte's
    // character in the program's code page. An incomplete or out-of-range group and what
    // follows it are left out. An entry longer than maxEntryLength is invalid and echoes
    // nothing.
    QString echo;
};
Validation validate(InputType type, const QString &entry, Wildcards wildcards = Wildcards::Allowed);

// Folds a byte the way Match Case off compares: A-Z become a-z, all else is unchanged.
constexpr uchar fold(uchar byte)
{
    return (byte >= 'A' && byte <= 'Z') ? uchar(byte | 0x20) : byte;
}

// The pattern of an entry and its echo: one byte per echo character. Number groups are
// converted as validation converts them; text is lower-cased (when matchCase is off) and
// converted to the code page. Without matchCase, number bytes are folded. A Hex group
// with a wildcard gives a byte of the pattern's mask (see SearchPattern).
SearchPattern build(InputType type, const QString &entry, const QString &echo, bool matchCase);

// The pattern as messages name it: its echo, or, when the echo holds a character that
// shows as an empty box (a control byte), its bytes as pairs of lower-case hexadecimal
// digits ("0a 00 ff"). bytes: the pattern's data, one byte per echo character; where a
// character of the echo is no byte of the code page, the data's byte is shown; mask: the
// pattern's, whose wildcard nibbles show as "?".
QString shownPattern(const QString &echo, const QByteArray &bytes, const QByteArray &mask = {});

} // namespace PatternEntry
