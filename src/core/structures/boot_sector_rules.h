// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtEndian>
#include <QtGlobal>

// What makes the first sector of a FAT, exFAT or NTFS file system, or an ext superblock,
// sound: the one set of rules that the structures read and the scan for lost partitions
// both go by.
namespace BootSectorRules {

inline bool powerOfTwo(quint64 v)
{
    return v != 0 && (v & (v - 1)) == 0;
}

// The bytes per sector an NTFS boot sector gives (at 11): a power of two, 256 to 4096.
inline bool soundNtfsSectorSize(quint64 bytesPerSector)
{
    return powerOfTwo(bytesPerSector) && bytesPerSector >= 256 && bytesPerSector <= 4096;
}

// The bytes-per-sector shift an exFAT boot sector gives (at 108): 9 to 12.
inline bool soundExfatShift(quint64 shift)
{
    return shift >= 9 && shift <= 12;
}

// A FAT BIOS parameter block in the 512 bytes at sector: 512 to 4096 bytes per sector, a
// power of two of sectors per cluster, reserved sectors and FATs.
inline bool soundFatBpb(const uchar *sector)
{
    const quint64 bytesPerSector = qFromLittleEndian<quint16>(sector + 11);
    return (bytesPerSector == 512 || bytesPerSector == 1024 || bytesPerSector == 2048 || bytesPerSector == 4096)
        && powerOfTwo(sector[13]) && sector[16] != 0 && qFromLittleEndian<quint16>(sector + 14) != 0;
}

// Which ext file system a superblock's feature sets (compatible at 92, incompatible at 96)
// make it.
inline QString extType(quint64 compatible, quint64 incompatible)
{
    if (incompatible & (0x40 | 0x80 | 0x200)) // extents, 64-bit, flexible groups
        return QStringLiteral("ext4");
    if (compatible & 0x4) // a journal
        return QStringLiteral("ext3");
    return QStringLiteral("ext2");
}

} // namespace BootSectorRules
