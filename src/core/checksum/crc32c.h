// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// CRC-32C (Castagnoli, reflected, as iSCSI, ext4 and Btrfs use it): the running value of
// the bytes so far. Start with 0; the value of the whole is the last one returned. The
// processor's own instruction does the work where it has one.
namespace Crc32c {
quint32 update(quint32 crc, const uchar *bytes, qsizetype count);
// The table computation alone, for the tests that hold it against the processor's.
quint32 updatePortable(quint32 crc, const uchar *bytes, qsizetype count);
// The value of a whole made of a part whose value is first and a part of secondLength
// bytes whose value is second.
quint32 combine(quint32 first, quint32 second, qint64 secondLength);
} // namespace Crc32c
