// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

// The program's 8-bit code page, Windows-1252: Latin-1 with printable characters in
// 0x80-0x9F. The five codes it leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for
// the control characters of the same value, so every byte has a character and back.
namespace Windows1252 {

QChar charOf(uchar byte);

// The byte of a character, or -1 when the code page has none for it.
int byteOf(QChar character);

// Each character's byte; a character the code page cannot represent becomes '?'.
QByteArray fromUnicode(const QString &text);

} // namespace Windows1252
