// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

// Conversions of digit text to numbers. They take text whose characters the caller has
// already admitted and do no validation of their own.

// Lowercase hexadecimal digits, most significant first, to a 64-bit value; a seventeenth
// leading digit is shifted out. The empty text gives 0.
qint64 hexTextToInt(const QByteArray &text);

// Three octal digits to a byte; a first digit other than 1, 2 or 3 counts as 0.
uchar octalTextToByte(const QByteArray &text);

// Eight characters, first bit 7, to a byte; only '1' counts as a one bit.
uchar binaryTextToByte(const QByteArray &text);
