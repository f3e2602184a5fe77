// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

#include "core/document/document.h"
#include "core/structures/disk_structures.h"

// Scan for Partitions: every boot sector, superblock and GPT header on a disk, found at
// each 512-byte boundary in one read of the whole disk, whether a table points at it or
// not (a lost one).
namespace PartitionScan {

struct Hit {
    enum class Kind { Fat, Ntfs, ExFat, Ext, Iso9660, GptHeader };
    Kind kind;
    QString type;   // "vfat", "ntfs", "exfat", "ext4", "iso9660", "gpt" (blkid's names)
    qint64 offset = 0; // the file system's first byte (a GPT header's own)
    qint64 size = 0;   // the file system's bytes, as its header says; 0 for a GPT header
    QString label;
    bool listed = false; // a partition table entry (or the disk itself) points at it
};

struct Result {
    QList<Hit> hits;
    IoStatus status; // a read that failed ends the scan
    bool cancelled = false;
};

// Called between chunks with the bytes done and in all; false cancels the scan.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Reads how the candidate at offset (a 512-byte boundary) of bytes, with at least
// available bytes from it, starts a structure the scan lists.
std::optional<Hit> recognise(const uchar *bytes, qint64 available, qint64 offset);

// Scans size bytes read through read; map: the tables already read from the disk, which
// say what is listed. nextData skips what a sparse file does not hold.
Result scan(const ChunkReader &read, qint64 size, const Structures::DiskMap &map, const Progress &progress,
            const DataFinder &nextData = {});

// Asks libblkid about the file system at offset of the file or device at path and takes
// its type and label: true when blkid finds one there, false when it finds none, nothing
// when it could not be asked (the path cannot be read).
std::optional<bool> confirmWithBlkid(const QString &path, Hit &hit);

} // namespace PartitionScan
