// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

// The bytes a search compares, built from a dialog's entry when a search starts. With
// matchCase off the bytes are already folded (A-Z to a-z) and the document's bytes are
// folded the same way before they are compared.
struct SearchPattern {
    QByteArray data;
    qsizetype length = 0;
    bool matchCase = true;
    // Empty when every byte is given. Otherwise one byte per pattern byte: the bits of the
    // document's byte that are compared (0xff a given byte, 0xf0 or 0x0f a byte with a
    // wildcard nibble, 0x00 any byte). data holds 0 in the bits not compared. A byte with a
    // wildcard is compared as it stands, Match Case or not.
    QByteArray mask = {};

    bool hasWildcards() const { return !mask.isEmpty(); }
};
