// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include "core/checksum/checksum_run.h"

// The written forms of checksum values: the checksum file, the lines Copy all takes, and
// a value the user pastes to verify.
namespace ChecksumFile {

// The lines of a checksum file in the BSD form the coreutils tools read
// ("SHA256 (disk.img) = 5891b5..."), one per value: `sha256sum -c` checks its own line,
// `cksum -c` every line of an algorithm it knows.
QString checksumFileText(const QList<ChecksumRun::Value> &values, const QString &name);

// One line per value, "SHA-256  5891b5...".
QString resultLines(const QList<ChecksumRun::Value> &values);

// A value as the user typed or pasted it: hex digits in any case, spaces, tabs and line
// breaks between them ignored, an optional "0x" in front. Empty when it is not hex or
// holds an odd number of digits.
QString normalizedValue(const QString &typed);

// What a verified value says of each value: equal (Match), of the same length and
// different (Mismatch), or nothing (another length, or no value typed).
enum class Verdict { None, Match, Mismatch };
QList<Verdict> verify(const QList<ChecksumRun::Value> &values, const QString &typed);

} // namespace ChecksumFile
