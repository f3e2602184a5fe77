// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

#include "core/page/view_options.h"
#include "core/i18n/message_catalogue.h"

class PageView;

// The arithmetic of the goto commands: reading the offset typed into the goto box, and
// where each command scrolls and puts the caret. Offsets are 64-bit; a number too large
// for 64 bits is reported as such and never wrapped into another offset.
namespace GotoRules {

enum class Command {
    FromStart, // Goto: the byte at offset n
    Forwards,  // Goto forwards: n bytes after the caret
    Backwards, // Goto backwards: n bytes before the caret
    FromEnd,   // Goto backwards from the end: the last byte is at distance 1
};

// The number in the goto box.
struct Number {
    enum class Status {
        Empty,      // the box is empty: the command does nothing
        Unreadable, // a character that is not a digit of the radix
        TooLarge,   // digits of a number beyond the 64-bit range, beyond every document
        Valid,
    };
    Status status = Status::Empty;
    qint64 value = 0; // when Valid: 0 or more
};

// Reads text as a hexadecimal number (radix 16, letters of either case) or a decimal
// number (radix 10). Only the ASCII digits of the radix are read; signs, spaces and any
// other character make the text unreadable. Leading zeros do not count towards the size.
Number readNumber(const QString &text, OffsetRadix radix);

// The key filter of the goto box: whether a typed character goes into the box. The
// digits of the radix pass (hexadecimal letters of either case); any other character,
// control characters included, is refused, unless it comes from Backspace.
bool admitsCharacter(QChar character, OffsetRadix radix, bool fromBackspace);

// The message shown for a number that cannot be read, in the language of texts.
QString unreadableNumberText(const QString &text, OffsetRadix radix, const MessageCatalogue &texts);

// The view a command starts from.
struct View {
    qint64 size = 0;          // bytes in the document
    int bytesPerRow = 0;
    int pageSize = 0;
    qint64 scrollMaximum = 0;
    qint64 position = 0;      // the first visible row
    qint64 caretOffset = 0;
    qint64 linesShown = 0;    // lines of the text pane on the page in view
};
// The view as the page shows a document of size bytes now.
View viewOf(const PageView &page, qint64 size);

// Where a command leaves the view: scrolled to row, the caret at pageIndex of that page.
struct Placement {
    bool refused = true;
    qint64 target = 0;
    qint64 row = 0;
    qint64 pageIndex = 0;
};

// The placement of command with the number n (0 or more) in view.
Placement place(Command command, const View &view, qint64 n);

// Brings offset target into view: its row becomes the top row, or the view goes to the
// scroll maximum when that row lies beyond it.
Placement bringIntoView(qint64 target, const View &view);

} // namespace GotoRules
