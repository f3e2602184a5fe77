// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include "core/document/document.h"
#include "core/structures/structure_decoder.h"

namespace Structures {

// One structure found on the disk, with its decoded fields.
struct Structure {
    enum class Kind {
        Mbr,
        ProtectiveMbr,
        Ebr,
        GptHeader,
        GptBackupHeader,
        GptEntries,
        GptBackupEntries,
        FatBootSector,
        FatBackupBootSector,
        FsInfo,
        ExtSuperblock,
        ExtBackupSuperblock,
        ExfatBootSector,
        ExfatChecksum,
        ExfatBackupBootSector,
        ExfatBackupChecksum,
        NtfsBootSector,
        NtfsBackupBootSector,
        IsoPrimaryVolumeDescriptor,
    };
    Kind kind;
    QString title; // the format's own name for it, with the partition it belongs to
    qint64 offset = 0;
    qint64 size = 0;
    QList<Field> fields;
    QList<Problem> problems; // of the structure as a whole (the fields carry their own)

    const Field *field(const QString &name) const;
};

// A partition a table points to.
struct Partition {
    QString name; // "#1", "#5" (a logical one)
    qint64 offset = 0;
    qint64 size = 0;
};

struct DiskMap {
    int sectorSize = 512;
    QList<Structure> structures; // in the order of their offsets' discovery
    QList<Partition> partitions;
};

// Recognises the structures at offset 0 and at every partition the tables point to, reading
// through read over size bytes. sectorSize: the disk's logical sector size; 0 for an image,
// where a GPT header at 4096 says the sectors are 4096 bytes.
DiskMap readDisk(const ChunkReader &read, qint64 size, int sectorSize = 0);
// The same of the bytes a document scans: a device's in its own sectors, a file's as a disk
// image.
DiskMap readDisk(const Document &document);

// The file systems the panel knows at offset (a partition's first byte), appended to map.
void readFileSystem(const ChunkReader &read, qint64 size, qint64 offset, qint64 limit, const QString &owner,
                    DiskMap &map);

// A change that Fix Checksums makes.
struct Change {
    QString what; // the structure's title and the field's name
    qint64 offset = 0;
    QByteArray before;
    QByteArray after;
};

// The CRC-32s of the GPT headers and entry arrays, and the exFAT boot checksums, that do
// not match their bytes, as they would be written: the entry arrays' first, so that each
// header's CRC covers its new entry CRC.
QList<Change> checksumFixes(const DiskMap &map, const ChunkReader &read);

// CRC-32 as GPT and zlib compute it.
quint32 crc32(const QByteArray &bytes);
// The exFAT boot checksum of a boot region's first eleven sectors (region), which skips
// VolumeFlags and PercentInUse.
quint32 exfatChecksum(const QByteArray &region);

} // namespace Structures
