// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/structures/partition_scan.h"

#include <QByteArray>
#include <QFile>
#include <blkid/blkid.h>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "core/document/chunk_scan.h"
#include "core/structures/boot_sector_rules.h"

namespace PartitionScan {

namespace {

// Walks a disk once in chunks, testing 512-byte boundaries for the start of a known file system or
// GPT header. scan passes each candidate to recognise, which checks signatures and plausible field
// values and turns a match into a Hit with the file system's own start and size. scan then drops
// backup boot sectors and marks the hits that the disk's tables already point at. confirmWithBlkid
// is a separate step on one Hit and may replace its type and label.
constexpr qint64 ChunkLength = 8 << 20;
constexpr qint64 PieceLength = 1 << 20;
// The bytes past a candidate that the checks read: an ISO 9660 volume descriptor's.
constexpr qsizetype Tail = 2048;

// Little-endian, so it starts at the highest byte and works down to p[0]: the bytes 00 02 give
// 512. width may be at most 8.
quint64 le(const uchar *p, int width)
{
    quint64 v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

QString spaceTrimmed(const uchar *p, int width)
{
    QByteArray text(reinterpret_cast<const char *>(p), width);
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0)
        text.truncate(nul);
    return QString::fromLatin1(text).trimmed();
}

// b must hold 512 bytes. NTFS and exFAT are told by the name at byte 3 before FAT is tried, and
// one that fails its sector-size check is rejected outright instead of being read as FAT.
std::optional<Hit> bootSector(const uchar *b, qint64 offset)
{
    if (b[510] != 0x55 || b[511] != 0xAA || (b[0] != 0xEB && b[0] != 0xE9))
        return std::nullopt;
    if (std::memcmp(b + 3, "NTFS    ", 8) == 0) {
        const quint64 bps = le(b + 11, 2);
        if (!BootSectorRules::soundNtfsSectorSize(bps))
            return std::nullopt;
        // The volume's sectors, and the backup boot sector after them.
        return Hit{Hit::Kind::Ntfs, QStringLiteral("ntfs"), offset, qint64((le(b + 40, 8) + 1) * bps), {}, false};
    }
    if (std::memcmp(b + 3, "EXFAT   ", 8) == 0) {
        const quint64 shift = b[108];
        if (!BootSectorRules::soundExfatShift(shift))
            return std::nullopt;
        // Byte 72 counts sectors and byte 108 is the sector size as a power of two: 204800 sectors
        // with shift 9 make 104857600 bytes.
        return Hit{Hit::Kind::ExFat, QStringLiteral("exfat"), offset, qint64(le(b + 72, 8) << shift), {}, false};
    }
    if (!BootSectorRules::soundFatBpb(b))
        return std::nullopt;
    const quint64 bps = le(b + 11, 2);
    quint64 total = le(b + 19, 2);
    if (total == 0)
        total = le(b + 32, 4);
    if (total == 0)
        return std::nullopt;
    // FAT32 leaves the 16-bit sectors-per-FAT field zero, and its longer header moves the label
    // from byte 43 to byte 71.
    const bool fat32 = le(b + 22, 2) == 0;
    Hit hit{Hit::Kind::Fat, QStringLiteral("vfat"), offset, qint64(total * bps), {}, false};
    const QString label = spaceTrimmed(b + (fat32 ? 71 : 43), 11);
    hit.label = label == QLatin1String("NO NAME") ? QString() : label;
    return hit;
}

} // namespace

std::optional<Hit> recognise(const uchar *b, qint64 available, qint64 offset)
{
    if (available >= 512) {
        if (std::memcmp(b, "EFI PART", 8) == 0)
            return Hit{Hit::Kind::GptHeader, QStringLiteral("gpt"), offset, 0, {}, false};
        if (std::optional<Hit> hit = bootSector(b, offset))
            return hit;
    }
    // An ext superblock 1024 bytes into its file system; only the primary (group 0).
    if (available >= 1024 && offset >= 1024 && le(b + 56, 2) == 0xEF53 && le(b + 90, 2) == 0) {
        const quint64 log = le(b + 24, 4);
        const quint64 perGroup = le(b + 32, 4);
        // Two magic bytes can turn up by chance, so the superblock must also have a block size of
        // at most 64 KiB (1024 << 6), blocks per group and inodes.
        if (log < 7 && perGroup != 0 && le(b, 4) != 0) {
            // The high half of the block count is used only with the 64-bit feature, 0x80. With
            // log 2, 25600 blocks give 25600 << 12 = 104857600 bytes.
            const quint64 blocks = le(b + 4, 4) | ((le(b + 96, 4) & 0x80) ? le(b + 336, 4) << 32 : 0);
            return Hit{Hit::Kind::Ext, BootSectorRules::extType(le(b + 92, 4), le(b + 96, 4)), offset - 1024,
                       qint64(blocks << (10 + log)), spaceTrimmed(b + 120, 16), false};
        }
    }
    // An ISO 9660 primary volume descriptor, 32 KiB into the file system.
    if (available >= 2048 && offset >= 32768 && offset % 2048 == 0 && b[0] == 1
        && std::memcmp(b + 1, "CD001", 5) == 0) {
        const quint64 blocks = le(b + 80, 4);
        const quint64 blockSize = le(b + 128, 2);
        return Hit{Hit::Kind::Iso9660, QStringLiteral("iso9660"), offset - 32768, qint64(blocks * blockSize),
                   spaceTrimmed(b + 40, 32), false};
    }
    return std::nullopt;
}

Result scan(const ChunkReader &read, qint64 size, const Structures::DiskMap &map, const Progress &progress,
            const DataFinder &nextData)
{
    Result result;
    if (size <= 0)
        return result;
    // The last candidates have no tail after them: it reads as zeros, and each check asks
    // only for the bytes there are.
    const ChunkReader padded = [&read](qint64 offset, char *buffer, qint64 length) {
        ReadResult got = read(offset, buffer, length);
        if (got.ok() && got.count < length) {
            std::memset(buffer + got.count, 0, size_t(length - got.count));
            got.count = length;
        }
        return got;
    };
    ChunkScan::ChunkPlan plan({{0, size - 1}}, ChunkLength, ChunkScan::Direction::Forward);
    const qint64 piece = std::clamp<qint64>(PieceLength, 1, plan.largestChunk());
    const ChunkScan::PieceBuffers buffers(piece, Tail);
    struct Found {
        IoStatus status;
        QList<Hit> hits;
    };
    auto work = [&](const ChunkScan::Chunk &chunk, int worker) {
        Found found;
        if (ChunkScan::inHole(nextData, chunk, Tail))
            return found;
        found.status = ChunkScan::forEachPiece(padded, chunk, piece, Tail, ChunkScan::Direction::Forward, buffers[worker],
                                               [&](qint64 first, ChunkScan::Bytes bytes, qint64 count) {
            // Starts at the first disk offset in the piece that is a multiple of 512: first 1000
            // gives i = 24, offset 1024. The outer remainder turns 512 into 0 when first is
            // already aligned.
            for (qint64 i = (512 - first % 512) % 512; i < count; i += 512) {
                // A candidate may look Tail bytes beyond its piece, so a descriptor that crosses
                // into the next one is seen whole. The disk's end still limits it: in the last 512
                // bytes available is 512, and the ext and ISO checks are skipped.
                if (std::optional<Hit> hit = recognise(bytes + i, std::min<qint64>(size - (first + i), count - i + Tail),
                                                       first + i))
                    found.hits.append(*hit);
            }
            return true;
        });
        return found;
    };
    const ChunkScan::RunEnd end =
        ChunkScan::runChunks<Found>(plan, work, plan.total() > ChunkLength, ChunkScan::ScanAhead, progress,
                                    &result.status, [&](const ChunkScan::Chunk &, const Found &found) {
        result.hits.append(found.hits);
        return true;
    });
    result.cancelled = end == ChunkScan::RunEnd::Cancelled;

    // The copies a file system keeps of its own boot sector are not file systems of their
    // own: FAT32's backup, exFAT's backup region, NTFS's last sector.
    QList<Hit> kept;
    // A hit is a copy when a kept one of the same kind starts before it and extends past its
    // offset: with FAT32 at 1048576, a backup at 1051648 is dropped. The extra sector in an NTFS
    // hit's size is what puts its backup inside.
    for (const Hit &hit : result.hits) {
        bool copy = false;
        for (const Hit &earlier : kept) {
            if (earlier.kind == hit.kind && hit.offset > earlier.offset && hit.offset < earlier.offset + earlier.size
                && (hit.kind == Hit::Kind::Fat || hit.kind == Hit::Kind::Ntfs || hit.kind == Hit::Kind::ExFat))
                copy = true;
        }
        if (!copy)
            kept.append(hit);
    }
    for (Hit &hit : kept) {
        if (hit.kind == Hit::Kind::GptHeader) {
            for (const Structures::Structure &s : map.structures) {
                if ((s.kind == Structures::Structure::Kind::GptHeader || s.kind == Structures::Structure::Kind::GptBackupHeader)
                    && s.offset == hit.offset)
                    hit.listed = true;
            }
            continue;
        }
        // A file system at offset 0 of a disk without partitions needs no table entry; otherwise
        // only a partition starting at exactly its offset lists it.
        hit.listed = hit.offset == 0 && map.partitions.isEmpty();
        for (const Structures::Partition &p : map.partitions)
            hit.listed = hit.listed || p.offset == hit.offset;
    }
    result.hits = kept;
    return result;
}

std::optional<bool> confirmWithBlkid(const QString &path, Hit &hit)
{
    if (hit.kind == Hit::Kind::GptHeader)
        return true; // blkid reads partition tables only from their disk's start
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // closer is declared before owner, so on return the probe is freed first and the descriptor it
    // reads from is closed last.
    const std::unique_ptr<int, void (*)(int *)> closer(new int(fd), [](int *f) {
        ::close(*f);
        delete f;
    });
    blkid_probe probe = blkid_new_probe();
    if (!probe)
        return std::nullopt;
    const std::unique_ptr<std::remove_pointer_t<blkid_probe>, void (*)(blkid_probe)> owner(probe, blkid_free_probe);
    if (blkid_probe_set_device(probe, fd, hit.offset, hit.size) != 0)
        return std::nullopt;
    blkid_probe_enable_superblocks(probe, 1);
    blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_TYPE | BLKID_SUBLKS_LABEL);
    blkid_probe_enable_partitions(probe, 0);
    // Nothing found, conflicting signatures and a probing error all end here, and hit keeps the
    // type and label from its header.
    if (blkid_do_safeprobe(probe) != 0)
        return false;
    const char *type = nullptr;
    if (blkid_probe_lookup_value(probe, "TYPE", &type, nullptr) != 0 || !type)
        return false;
    hit.type = QString::fromUtf8(type);
    const char *label = nullptr;
    if (blkid_probe_lookup_value(probe, "LABEL", &label, nullptr) == 0 && label)
        hit.label = QString::fromUtf8(label);
    return true;
}

} // namespace PartitionScan
