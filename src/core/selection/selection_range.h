// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

#include "core/i18n/message_catalogue.h"
#include "core/page/view_options.h"

// Select Range: the start and the end (the last byte selected) or the length as the user
// typed them, in the goto box's number forms (the offset radix in force; "0x" before hex
// digits in either radix), checked against the document's size.
namespace SelectionRange {

struct Typed {
    QString start;
    QString endOrLength;
    bool isLength = false;
};

enum class Fault {
    None,
    StartEmpty,
    StartUnreadable,
    StartBeyondEnd,
    EndEmpty,
    EndUnreadable,
    EndBeforeStart,
    EndBeyondEnd,
    LengthZero,
    LengthBeyondEnd,
};

struct Checked {
    Fault fault = Fault::None;
    qint64 start = 0;
    qint64 length = 0; // EndBeforeStart, EndBeyondEnd: the end typed
    bool ok() const { return fault == Fault::None; }
};

Checked check(const Typed &typed, qint64 size, OffsetRadix radix);

// The message of a fault, in the language of texts.
QString faultText(const Typed &typed, const Checked &checked, qint64 size, const MessageCatalogue &texts);

} // namespace SelectionRange
