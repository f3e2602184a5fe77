// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/goto/goto_rules.h"

#include <limits>

#include "core/search/number_text.h"
#include "core/session/page_view.h"

namespace GotoRules {

// Turns a typed offset and a command into the caret's target byte and the row to scroll to.
// readNumber() yields the value, viewOf() takes a snapshot of the page, and place() works out the
// target from both, leaving the choice of row to bringIntoView() where no nearer rule applies. A
// move that would leave the document gets a default Placement; placed() is what clears refused.
View viewOf(const PageView &page, qint64 size)
{
    const ViewState &state = page.viewState();
    View v;
    v.size = size;
    v.bytesPerRow = state.bytesPerRow;
    v.pageSize = state.pageSize;
    v.scrollMaximum = page.scrollMaximum();
    v.position = page.position();
    v.caretOffset = state.caretOffset;
    v.linesShown = page.linesShown();
    return v;
}

namespace {

constexpr qint64 Largest = std::numeric_limits<qint64>::max();

// The value of c as a digit of the radix, or -1.
int digitValue(QChar ch, OffsetRadix radix)
{
    // Only ASCII digits count; digits of other scripts give -1.
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (radix == OffsetRadix::Hex) {
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
    }
    return -1;
}

Placement placed(qint64 target, qint64 row, qint64 bytesPerRow)
{
    Placement p;
    p.refused = false;
    p.target = target;
    p.row = row;
    // Target 1000 shown from row 60 with 16 bytes per row has page index 1000 - 960 = 40.
    p.pageIndex = target - row * bytesPerRow;
    return p;
}

} // namespace

// All characters are checked before the size, so a long text with a bad character is Unreadable,
// not TooLarge. Signs and spaces are refused too, hence a valid value is never negative.
Number readNumber(const QString &text, OffsetRadix radix)
{
    Number number;
    if (text.isEmpty())
        return number;
    for (const QChar ch : text) {
        if (digitValue(ch, radix) < 0) {
            number.status = Number::Status::Unreadable;
            return number;
        }
    }
    // Leading zeros carry no value and do not make a number large.
    qsizetype first = 0;
    // The last digit is always kept, so "000" becomes "0" and not an empty text.
    while (first + 1 < text.size() && text[first] == u'0')
        ++first;
    const QString digits = text.mid(first);

    if (radix == OffsetRadix::Hex) {
        // hexTextToInt keeps the last sixteen digits only, and sixteen digits from 8 on
        // fill the sign bit: such numbers lie beyond every document.
        if (digits.size() > 16 || (digits.size() == 16 && digitValue(digits[0], radix) >= 8)) {
            number.status = Number::Status::TooLarge;
            return number;
        }
        number.value = hexTextToInt(digits.toLower().toLatin1());
        number.status = Number::Status::Valid;
        return number;
    }

    qint64 value = 0;
    for (const QChar ch : digits) {
        const int digit = digitValue(ch, radix);
        // Tested before multiplying, so value cannot overflow. After 922337203685477580 a 7 still
        // fits, being exactly Largest, while an 8 lowers the limit to 922337203685477579 and is
        // refused.
        if (value > (Largest - digit) / 10) {
            number.status = Number::Status::TooLarge;
            return number;
        }
        value = value * 10 + digit;
    }
    number.value = value;
    number.status = Number::Status::Valid;
    return number;
}

bool admitsCharacter(QChar character, OffsetRadix radix, bool fromBackspace)
{
    // Backspace arrives as a character that is no digit, so it has to be let through explicitly.
    return fromBackspace || digitValue(character, radix) >= 0;
}

QString unreadableNumberText(const QString &text, OffsetRadix radix, const MessageCatalogue &texts)
{
    return texts.text(radix == OffsetRadix::Hex ? "Form1.unreadableHexOffsetText" : "Form1.unreadableDecOffsetText")
        .arg(text);
}

// Puts the target's row at the top of the view, or as near as scrolling allows. With 16 bytes per
// row, target 1000 is in row 62 at page index 8; if scrollMaximum is 50, it is shown from row 50
// at index 200.
Placement bringIntoView(qint64 target, const View &view)
{
    const qint64 w = view.bytesPerRow;
    if (w <= 0)
        return Placement();
    const qint64 row = target / w;
    return placed(target, row <= view.scrollMaximum ? row : view.scrollMaximum, w);
}

Placement place(Command command, const View &view, qint64 n)
{
    const qint64 w = view.bytesPerRow;
    if (n < 0 || w <= 0)
        return Placement();
    const qint64 pageStart = view.position * w;
    // On the page in view: the caret goes there without scrolling.
    const auto onPage = [&](qint64 t) { return t >= pageStart && t - pageStart < view.pageSize; };

    switch (command) {
    case Command::FromStart: {
        if (n >= view.size)
            return Placement();
        const qint64 t = n;
        // Any byte of the document's first page is shown from row 0, wherever the view stands now.
        if (t < view.pageSize)
            return placed(t, 0, w);
        return bringIntoView(t, view);
    }
    case Command::Forwards: {
        // caretOffset + n >= size, written so that it cannot overflow.
        if (n >= view.size - view.caretOffset)
            return Placement();
        const qint64 t = view.caretOffset + n;
        if (onPage(t))
            return placed(t, view.position, w);
        return bringIntoView(t, view);
    }
    case Command::Backwards: {
        // n equal to caretOffset is allowed and lands on byte 0.
        if (n > view.caretOffset)
            return Placement();
        const qint64 t = view.caretOffset - n;
        // Checked before onPage, so a target within the first linesShown rows scrolls to the top
        // even when it is already in view.
        if (t / w < view.linesShown)
            return placed(t, 0, w);
        if (onPage(t))
            return placed(t, view.position, w);
        return bringIntoView(t, view);
    }
    case Command::FromEnd: {
        // The last byte is at distance 1; the first byte, at distance size, is refused.
        if (n >= view.size)
            return Placement();
        const qint64 t = view.size - n;
        // Targets on the last page share the lowest scroll position. Anything before it has a row
        // below scrollMaximum, so t / w needs no limit.
        if (t >= view.scrollMaximum * w)
            return placed(t, view.scrollMaximum, w);
        return placed(t, t / w, w);
    }
    }
    return Placement();
}

} // namespace GotoRules
