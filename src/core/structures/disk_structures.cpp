// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/structures/disk_structures.h"
#include "core/structures/boot_sector_rules.h"

#include <QtEndian>
#include <algorithm>
#include <zlib.h>

#include "core/structures/layouts.h"

namespace Structures {

namespace {

// Bytes at offset; fewer at the end of the disk, none where the read fails.
QByteArray readAt(const ChunkReader &read, qint64 size, qint64 offset, qint64 length)
{
    // An offset out of range gives an empty array, so callers may pass offsets computed from
    // damaged headers and need only look at the size of what comes back.
    if (offset < 0 || offset >= size || length <= 0)
        return {};
    // A read across the end yields the part that exists: with size 1000, offset 900 and length 512
    // it asks for 100 bytes.
    length = std::min(length, size - offset);
    QByteArray bytes(length, '\0');
    const ReadResult got = read(offset, bytes.data(), length);
    if (!got.ok())
        return {};
    // The reader may return fewer bytes than asked for. Without this the zeros that filled the
    // buffer would pass for disk content.
    bytes.truncate(got.count);
    return bytes;
}

// The size comes from the layout and not from bytes, so a structure keeps its nominal extent even
// when the read came back short. It starts without problems; the callers add them.
Structure makeStructure(Structure::Kind kind, const QString &title, const Layout &layout, const QByteArray &bytes,
                        qint64 offset, const Units &units)
{
    Structure s{kind, title, offset, qint64(layout.size), decode(layout, bytes, offset, units), {}};
    return s;
}

// Finds a top-level field by its exact name, or gives null. The pointer leads into s.fields, so a
// caller with a local structure has to mark its problems before it appends a copy to the map.
Field *fieldOf(Structure &s, const QString &name)
{
    for (Field &f : s.fields) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}

// A missing field reads as 0, just like a field that holds 0.
quint64 numberOf(const Structure &s, const char *name)
{
    const Field *f = s.field(QString::fromLatin1(name));
    return f ? f->number : 0;
}

QString hex32(quint32 value)
{
    // toUpper() works on the digits alone, so the prefix stays in small letters: 0xab12 becomes
    // "0x0000AB12".
    return QStringLiteral("0x") + QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

// The CRC-32 of a GPT header in sector: over its HeaderSize bytes (92 up to the sector),
// its own CRC field (at 16) counted as zeros.
quint32 gptHeaderCrc(const QByteArray &sector, qint64 headerSize, qint64 sectorSize)
{
    // The clamp keeps a damaged HeaderSize within bounds: 0 is taken as 92, and 100000 as the
    // sector size. The CRC bytes are overwritten in place, so the length covered stays the same.
    QByteArray covered = sector.left(std::clamp<qint64>(headerSize, 92, sectorSize));
    covered.replace(16, 4, QByteArray(4, '\0'));
    return crc32(covered);
}

// An entry array a GPT header may point to: entries of at least 128 bytes, at most 1 MiB
// in all.
bool saneEntryArray(qint64 count, qint64 entrySize)
{
    return entrySize >= 128 && count > 0 && count * entrySize <= (1 << 20);
}

// An exFAT checksum sector: the boot region's checksum repeated over the sector.
QByteArray exfatChecksumSector(quint32 checksum, qint64 bytesPerSector)
{
    // The value is stored little-endian and repeated bytesPerSector / 4 times, which is 128 times
    // in a sector of 512 bytes.
    char le[4];
    qToLittleEndian(checksum, le);
    QByteArray sector;
    for (qint64 i = 0; i < bytesPerSector / 4; ++i)
        sector.append(le, 4);
    return sector;
}

// Marks each field of backup that differs from the same field of primary, except those
// the format lets differ.
void compareWithPrimary(const Structure &primary, Structure &backup, const QStringList &mayDiffer)
{
    // Only backup gets marks. The raw bytes are compared, not the values shown, and a field that
    // primary lacks is passed over.
    for (Field &f : backup.fields) {
        if (mayDiffer.contains(f.name))
            continue;
        const Field *p = primary.field(f.name);
        // The problem carries what the primary holds: its decoded value, or its first 16 bytes in
        // hex when it has no value to show.
        if (p && p->raw != f.raw)
            f.problems.append({Problem::Kind::BackupDiffers, p->value.isEmpty() ? QString::fromLatin1(p->raw.left(16).toHex(' ')) : p->value});
    }
}

// --- MBR, EBR and the partitions they point to ------------------------------------------

bool isExtendedType(quint64 type)
{
    // The types of a container for logical partitions. readMbr() follows the chain of EBRs from
    // the first record that has one of them.
    return type == 0x05 || type == 0x0f || type == 0x85;
}

// A boot sector of a file system rather than a partition table: its BPB is sound.
bool looksLikeBootSector(const QByteArray &sector)
{
    if (sector.size() < 512)
        return false;
    // A file system's boot sector opens with an x86 jump over its parameter block, short (0xEB) or
    // near (0xE9). The 0xAA55 at the end cannot tell it from an MBR, which ends the same way.
    const uchar jump = uchar(sector[0]);
    if (jump != 0xEB && jump != 0xE9)
        return false;
    // The names are tested first because an exFAT sector holds zeros where a FAT parameter block
    // would be and would fail the test below.
    if (sector.mid(3, 8) == "NTFS    " || sector.mid(3, 8) == "EXFAT   ")
        return true;
    return BootSectorRules::soundFatBpb(reinterpret_cast<const uchar *>(sector.constData()));
}

// Marks the records that run past the disk or share bytes with another. The lists run in parallel:
// index i is the same partition in each, with starts and sizes in bytes. Each pointer in records
// must lead into a structure that is still alive.
void checkPartitionsOnDisk(DiskMap &map, qint64 size, QList<Field *> records, const QStringList &names,
                           const QList<qint64> &starts, const QList<qint64> &sizes)
{
    // The number of the last sector, for the message: 1048576 bytes in sectors of 512 give 2047.
    const qint64 lastSector = size / map.sectorSize - 1;
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (starts[i] + sizes[i] > size)
            records[i]->problems.append({Problem::Kind::PastEnd, QString::number(lastSector)});
        // Two ranges overlap when each starts before the other ends, so neighbours are not marked:
        // 0 to 100 and 100 to 200 only touch. As j runs over the whole list, both partners of an
        // overlap get their mark.
        for (qsizetype j = 0; j < records.size(); ++j) {
            if (j != i && starts[i] < starts[j] + sizes[j] && starts[j] < starts[i] + sizes[i])
                records[i]->problems.append({Problem::Kind::Overlap, names[j]});
        }
    }
}

// Adds the MBR to the map first and then its EBRs in the order of the chain; readDisk() relies on
// the MBR being the first structure. File systems are not read here, only the partitions collected
// for it.
void readMbr(const ChunkReader &read, qint64 size, const QByteArray &sector, DiskMap &map)
{
    const Units units{map.sectorSize, 512, 1024};
    const qint64 ss = map.sectorSize;
    Structure mbr = makeStructure(Structure::Kind::Mbr, QStringLiteral("MBR"), Layouts::mbr(), sector, 0, units);
    Field *table = fieldOf(mbr, QStringLiteral("PartitionRecord"));
    if (!table) {
        map.structures.append(mbr);
        return;
    }
    QList<Field *> records;
    QStringList names;
    QList<qint64> starts, sizes;
    QList<Structure> ebrs;
    // Stays -1 while no extended partition has been met, and then no chain is followed.
    qint64 extendedStart = -1;
    for (int i = 0; i < table->children.size(); ++i) {
        Field &record = table->children[i];
        const quint64 type = record.find(QStringLiteral("OSType"))->number;
        const qint64 start = qint64(record.find(QStringLiteral("StartingLBA"))->number) * ss;
        const qint64 length = qint64(record.find(QStringLiteral("SizeInLBA"))->number) * ss;
        // Type 0 is an unused slot. Skipping it leaves the numbers of the others alone: with slot
        // 2 empty, the third record is still "#3".
        if (type == 0)
            continue;
        // One record of type 0xEE is enough to make this a protective MBR, which sends readDisk()
        // on to the GPT. Such a record stands for the GPT disk as a whole, so it is neither
        // checked for overlaps nor listed as a partition.
        if (type == 0xEE) {
            mbr.kind = Structure::Kind::ProtectiveMbr;
            mbr.title = QStringLiteral("Protective MBR");
        }
        const QString name = QStringLiteral("#%1").arg(i + 1);
        if (type != 0xEE) {
            records << &record;
            names << name;
            starts << start;
            sizes << length;
        }
        // The first extended partition starts the chain and holds no file system of its own, so it
        // stays out of map.partitions. It is still in records, to be checked against the primary
        // partitions.
        if (isExtendedType(type) && extendedStart < 0) {
            extendedStart = start;
        } else if (type != 0xEE) {
            map.partitions.append({name, start, length});
        }
    }
    // The logical partitions: a chain of EBRs, each with the partition (relative to the
    // EBR) and the link to the next EBR (relative to the extended partition).
    struct Logical {
        qint64 start;
        qint64 size;
        int ebr; // the EBR whose first record holds it
    };
    QList<Logical> logicals;
    if (extendedStart >= 0) {
        qint64 ebrOffset = extendedStart;
        // The limit ends a chain whose links run in a circle.
        for (int n = 0; n < 128 && ebrOffset >= 0; ++n) {
            const QByteArray bytes = readAt(read, size, ebrOffset, 512);
            if (bytes.size() < 512)
                break;
            Structure ebr = makeStructure(Structure::Kind::Ebr, QStringLiteral("EBR #%1").arg(n + 5), Layouts::mbr(),
                                          bytes, ebrOffset, units);
            // An EBR has its records where the MBR has them, 16 bytes each from 446, with the type
            // at 4, the start at 8 and the size at 12. In sectors, with the extended partition at
            // 1000 and this EBR at 6000, a start of 63 means 6063, while a link of 9000 means
            // 10000.
            const quint64 type0 = readNumber(bytes, 446 + 4, 1);
            const qint64 start0 = qint64(readNumber(bytes, 446 + 8, 4)) * ss;
            const qint64 size0 = qint64(readNumber(bytes, 446 + 12, 4)) * ss;
            const qint64 link = qint64(readNumber(bytes, 446 + 16 + 8, 4)) * ss;
            const quint64 type1 = readNumber(bytes, 446 + 16 + 4, 1);
            if (type0 != 0) {
                map.partitions.append({QStringLiteral("#%1").arg(n + 5), ebrOffset + start0, size0});
                logicals.append({ebrOffset + start0, size0, n});
            }
            // Each round that gets this far appends one EBR, so n is also its index in ebrs. The
            // lookup through logical.ebr below depends on that.
            ebrs.append(ebr);
            // An unused second record or a link of 0 ends the chain; following a link of 0 would
            // lead back to the first EBR.
            ebrOffset = (type1 != 0 && link > 0) ? extendedStart + link : -1;
        }
    }
    // This must come before the append, since records points into the local mbr and the map gets a
    // copy. The logical partitions are checked apart from these because they lie inside the
    // extended one and would count as overlapping it.
    checkPartitionsOnDisk(map, size, records, names, starts, sizes);
    map.structures.append(mbr);
    // A logical partition past the end of the disk or over another logical one is marked
    // on its record in its EBR (every EBR has its records: they share the MBR's layout).
    QList<Field *> logicalRecords;
    QStringList logicalNames;
    QList<qint64> logicalStarts, logicalSizes;
    for (const Logical &logical : logicals) {
        // These pointers lead into ebrs, so the list is appended to the map only after the check
        // has left its marks.
        logicalRecords << &fieldOf(ebrs[logical.ebr], QStringLiteral("PartitionRecord"))->children[0];
        logicalNames << QStringLiteral("#%1").arg(logical.ebr + 5);
        logicalStarts << logical.start;
        logicalSizes << logical.size;
    }
    checkPartitionsOnDisk(map, size, logicalRecords, logicalNames, logicalStarts, logicalSizes);
    map.structures.append(ebrs);
}

// --- GPT --------------------------------------------------------------------------------

struct GptRead {
    bool valid = false; // signature and header CRC good
    // Offset and length stay 0 when the entry array was not looked at, and reading with them gives
    // no bytes.
    qint64 entriesOffset = 0;
    qint64 entriesLength = 0;
    // AlternateLBA as it was read, even from a header that is not valid, so look at valid before
    // using it.
    quint64 alternate = 0;
};

// The header at lba, and its entry array.
GptRead readGpt(const ChunkReader &read, qint64 size, qint64 lba, bool backup, DiskMap &map)
{
    GptRead result;
    const qint64 ss = map.sectorSize;
    const Units units{map.sectorSize, 512, 1024};
    // The whole sector is read because HeaderSize may let the CRC cover more than the first 92
    // bytes.
    const QByteArray bytes = readAt(read, size, lba * ss, ss);
    const QString title = backup ? QStringLiteral("GPT backup header") : QStringLiteral("GPT header");
    Structure header = makeStructure(backup ? Structure::Kind::GptBackupHeader : Structure::Kind::GptHeader, title,
                                     Layouts::gptHeader(), bytes, lba * ss, units);
    // Fewer than 92 bytes cannot hold the header's fields. The structure goes into the map all the
    // same, to carry its problem.
    if (bytes.size() < 92) {
        header.problems.append({Problem::Kind::Unreadable, QString()});
        map.structures.append(header);
        return result;
    }
    Field *signature = fieldOf(header, QStringLiteral("Signature"));
    const bool signed_ = bytes.left(8) == "EFI PART";
    if (!signed_)
        signature->problems.append({Problem::Kind::WrongSignature, QStringLiteral("EFI PART")});
    const quint32 headerCrc = gptHeaderCrc(bytes, qint64(numberOf(header, "HeaderSize")), ss);
    Field *crcField = fieldOf(header, QStringLiteral("HeaderCRC32"));
    const bool headerCrcGood = crcField->number == headerCrc;
    if (!headerCrcGood)
        crcField->problems.append({Problem::Kind::CrcMismatch, hex32(headerCrc)});
    // The CRC of the entry array has no part in this: a header can be valid while its array is
    // damaged, and that mismatch is marked on its own field.
    result.valid = signed_ && headerCrcGood;
    result.alternate = numberOf(header, "AlternateLBA");

    const qint64 count = qint64(numberOf(header, "NumberOfPartitionEntries"));
    const qint64 entrySize = qint64(numberOf(header, "SizeOfPartitionEntry"));
    // A size of 0 stands for an array that was not looked at. The append at the end goes by it, so
    // such an array does not reach the map.
    Structure entries{backup ? Structure::Kind::GptBackupEntries : Structure::Kind::GptEntries,
                      backup ? QStringLiteral("GPT backup partition entries") : QStringLiteral("GPT partition entries"),
                      qint64(numberOf(header, "PartitionEntryLBA")) * ss, 0, {}, {}};
    // Without the signature the fields that place the array mean nothing, so it is not read.
    if (signed_ && saneEntryArray(count, entrySize)) {
        result.entriesOffset = entries.offset;
        result.entriesLength = count * entrySize;
        entries.size = result.entriesLength;
        const QByteArray array = readAt(read, size, entries.offset, entries.size);
        const quint32 arrayCrc = crc32(array);
        Field *arrayCrcField = fieldOf(header, QStringLiteral("PartitionEntryArrayCRC32"));
        // A short read is reported as unreadable and not as a mismatch, since a CRC over part of
        // the array proves nothing. The entries that did arrive are still decoded below.
        if (array.size() != entries.size)
            entries.problems.append({Problem::Kind::Unreadable, QString()});
        else if (arrayCrcField->number != arrayCrc)
            arrayCrcField->problems.append({Problem::Kind::CrcMismatch, hex32(arrayCrc)});
        for (qint64 i = 0; i < count && (i + 1) * entrySize <= array.size(); ++i) {
            // The step goes by entrySize, but only the first 128 bytes are decoded: with entries
            // of 256 bytes, the third one (i = 2) is taken from 512 to 639.
            const QByteArray entry = array.mid(i * entrySize, 128);
            if (entry.left(16) == QByteArray(16, '\0'))
                continue; // an unused entry
            Field record;
            // The number is that of the slot, counted from 1 with the unused ones included. Later
            // code cuts it out with mid(6), so the text before it must stay six characters long:
            // "Entry 12" gives "12".
            record.name = QStringLiteral("Entry %1").arg(i + 1);
            record.offset = entries.offset + i * entrySize;
            record.size = 128;
            record.raw = entry;
            record.children = decode(Layouts::gptEntry(), entry, record.offset, units);
            entries.fields.append(record);
        }
    }
    // The header is appended only here because the marks above were made through pointers into the
    // local copy.
    map.structures.append(header);
    if (entries.size > 0)
        map.structures.append(entries);
    return result;
}

// Marks the entries that leave the usable range or the disk, or overlap another entry. The limits
// come from the header passed in, so entries and header must belong to the same copy of the table.
void checkGptEntries(DiskMap &map, qint64 size, Structure &entries, const Structure &header)
{
    const qint64 ss = map.sectorSize;
    const quint64 firstUsable = numberOf(header, "FirstUsableLBA");
    const quint64 lastUsable = numberOf(header, "LastUsableLBA");
    const qint64 lastSector = size / ss - 1;
    for (Field &record : entries.fields) {
        Field *first = record.find(QStringLiteral("StartingLBA"));
        Field *last = record.find(QStringLiteral("EndingLBA"));
        if (!first || !last)
            continue;
        // Both limits count, since a header can describe a larger disk than the one it lies on.
        // The nearer one is reported: with a last sector of 999 and a LastUsableLBA of 1966 that
        // is 999.
        if (qint64(last->number) > lastSector || last->number > lastUsable)
            last->problems.append({Problem::Kind::PastEnd, QString::number(std::min<qint64>(lastSector, qint64(lastUsable)))});
        if (first->number < firstUsable)
            first->problems.append({Problem::Kind::PastEnd, QString::number(firstUsable)});
        for (const Field &other : entries.fields) {
            if (&other == &record)
                continue;
            const quint64 a = other.find(QStringLiteral("StartingLBA"))->number;
            const quint64 b = other.find(QStringLiteral("EndingLBA"))->number;
            // EndingLBA is the partition's own last sector, so equal numbers already overlap: 100
            // to 200 and 200 to 300 share sector 200.
            if (first->number <= b && a <= last->number)
                record.problems.append({Problem::Kind::Overlap, QStringLiteral("#") + other.name.mid(6)});
        }
    }
}

// Reads both copies of the table, compares them, checks the entries of each and takes the
// partitions from one copy alone. The two indexes remember where in map.structures the output of
// each readGpt() call begins.
void readGptDisk(const ChunkReader &read, qint64 size, DiskMap &map)
{
    const qint64 ss = map.sectorSize;
    const qsizetype primaryIndex = map.structures.size();
    const GptRead primary = readGpt(read, size, 1, false, map);
    const qint64 lastSector = size / ss - 1;
    // The backup where the primary says, or at the disk's last sector when the primary
    // cannot be trusted.
    qint64 backupLba = primary.valid && primary.alternate > 1 && qint64(primary.alternate) <= lastSector
                           ? qint64(primary.alternate)
                           : lastSector;
    const qsizetype backupIndex = map.structures.size();
    const GptRead backup = readGpt(read, size, backupLba, true, map);

    // The lookups wait until both readGpt() calls are done, because an append can move the
    // elements of map.structures. While these pointers are in use nothing may be added to that
    // list.
    auto find = [&map](qsizetype from, Structure::Kind kind) -> Structure * {
        for (qsizetype i = from; i < map.structures.size(); ++i) {
            if (map.structures[i].kind == kind)
                return &map.structures[i];
        }
        return nullptr;
    };
    Structure *primaryHeader = find(primaryIndex, Structure::Kind::GptHeader);
    Structure *primaryEntries = find(primaryIndex, Structure::Kind::GptEntries);
    Structure *backupHeader = find(backupIndex, Structure::Kind::GptBackupHeader);
    Structure *backupEntries = find(backupIndex, Structure::Kind::GptBackupEntries);
    // Each header gives its own place in MyLBA and the other's in AlternateLBA, and has its own
    // entry array. These fields therefore differ in a sound pair, and with them the header CRC. A
    // primary that is not valid is no measure for the backup.
    if (primary.valid && backupHeader) {
        compareWithPrimary(*primaryHeader, *backupHeader,
                           {QStringLiteral("HeaderCRC32"), QStringLiteral("MyLBA"), QStringLiteral("AlternateLBA"),
                            QStringLiteral("PartitionEntryLBA")});
        // The two places were left out of the comparison but have known values: the backup must
        // name the sector the primary points to, and must point back to sector 1.
        Field *my = fieldOf(*backupHeader, QStringLiteral("MyLBA"));
        Field *alternate = fieldOf(*backupHeader, QStringLiteral("AlternateLBA"));
        if (my && my->number != primary.alternate)
            my->problems.append({Problem::Kind::BackupDiffers, QString::number(primary.alternate)});
        if (alternate && alternate->number != 1)
            alternate->problems.append({Problem::Kind::BackupDiffers, QStringLiteral("1")});
    }
    if (primaryEntries && backupEntries) {
        // The arrays are compared as raw bytes because the decoded fields leave out unused entries
        // and whatever lies beyond the first 128 bytes of an entry.
        const QByteArray a = readAt(read, size, primary.entriesOffset, primary.entriesLength);
        const QByteArray b = readAt(read, size, backup.entriesOffset, backup.entriesLength);
        if (a != b)
            backupEntries->problems.append({Problem::Kind::BackupDiffers, QString()});
    }
    // The partitions come from the table that can be trusted.
    Structure *header = primary.valid ? primaryHeader : (backup.valid ? backupHeader : primaryHeader);
    // Chosen by the same test as header, so that both come from one copy. When neither header is
    // valid the primary's entries serve, if it has any, so a wrong header CRC alone does not hide
    // the partitions.
    Structure *entries = primary.valid ? primaryEntries : (backup.valid ? backupEntries : primaryEntries);
    if (primaryEntries && primaryHeader)
        checkGptEntries(map, size, *primaryEntries, *primaryHeader);
    if (backupEntries && backupHeader)
        checkGptEntries(map, size, *backupEntries, *backupHeader);
    if (entries && header) {
        // Both ends belong to the partition: 2048 to 4095 are 2048 sectors, or 1048576 bytes at
        // 512 each. An entry that ends before it starts is marked by no partition in the list.
        for (const Field &record : entries->fields) {
            const qint64 first = qint64(record.find(QStringLiteral("StartingLBA"))->number);
            const qint64 last = qint64(record.find(QStringLiteral("EndingLBA"))->number);
            if (last >= first)
                map.partitions.append({QStringLiteral("#") + record.name.mid(6), first * ss, (last - first + 1) * ss});
        }
    }
}

// --- File systems -----------------------------------------------------------------------

void readFat(const ChunkReader &read, qint64 size, qint64 offset, qint64 limit, const QString &owner,
             const QByteArray &sector, DiskMap &map)
{
    // FAT32 keeps the 16-bit FAT size (at 22) and the count of root entries (at 17) at zero; FAT12
    // and FAT16 use both.
    const bool fat32 = readNumber(sector, 22, 2) == 0 && readNumber(sector, 17, 2) == 0;
    // readFileSystem() comes here only with a sound parameter block, so this is 512 to 4096 and
    // may be divided by below.
    const int bytesPerSector = int(readNumber(sector, 11, 2));
    const Units units{map.sectorSize, bytesPerSector, 1024};
    const QString suffix = owner.isEmpty() ? QString() : QStringLiteral(" (") + owner + QLatin1Char(')');
    const Layout &layout = fat32 ? Layouts::fat32BootSector() : Layouts::fatBootSector();
    Structure boot = makeStructure(Structure::Kind::FatBootSector,
                                   (fat32 ? QStringLiteral("FAT32 boot sector") : QStringLiteral("FAT boot sector")) + suffix,
                                   layout, sector, offset, units);
    // The 16-bit count at 19 is used unless it is 0, and then the 32-bit one at 32. A mark goes on
    // the field that gave the number. With a limit of 1048576 bytes and sectors of 512, anything
    // above 2048 is marked.
    quint64 total = readNumber(sector, 19, 2);
    if (total == 0)
        total = readNumber(sector, 32, 4);
    if (Field *f = fieldOf(boot, total == readNumber(sector, 19, 2) ? QStringLiteral("BPB_TotSec16") : QStringLiteral("BPB_TotSec32"))) {
        if (qint64(total) * bytesPerSector > limit)
            f->problems.append({Problem::Kind::PastEnd, QString::number(limit / bytesPerSector)});
    }
    // An index is kept and not a reference, because appending the FSInfo sector can move the boot
    // sector in memory.
    const qsizetype bootIndex = map.structures.size();
    map.structures.append(boot);
    if (!fat32)
        return;
    const qint64 fsInfo = qint64(readNumber(sector, 48, 2));
    // 0 and 0xFFFF both say that there is no such sector. Other values count the file system's
    // sectors from its start: 1 means offset + 512 when sectors have 512 bytes.
    if (fsInfo > 0 && fsInfo != 0xFFFF) {
        const QByteArray bytes = readAt(read, size, offset + fsInfo * bytesPerSector, 512);
        if (bytes.size() == 512)
            map.structures.append(makeStructure(Structure::Kind::FsInfo, QStringLiteral("FSInfo") + suffix,
                                                Layouts::fatFsInfo(), bytes, offset + fsInfo * bytesPerSector, units));
    }
    const qint64 backupSector = qint64(readNumber(sector, 50, 2));
    if (backupSector > 0 && backupSector != 0xFFFF) {
        const QByteArray bytes = readAt(read, size, offset + backupSector * bytesPerSector, 512);
        if (bytes.size() == 512) {
            Structure backup = makeStructure(Structure::Kind::FatBackupBootSector,
                                             QStringLiteral("FAT32 backup boot sector") + suffix, layout, bytes,
                                             offset + backupSector * bytesPerSector, units);
            // No field is excepted, as this backup is meant to be an exact copy.
            compareWithPrimary(map.structures[bootIndex], backup, {});
            map.structures.append(backup);
        }
    }
}

QString extName(const QByteArray &superblock)
{
    return BootSectorRules::extType(readNumber(superblock, 92, 4), readNumber(superblock, 96, 4));
}

void readExt(const ChunkReader &read, qint64 size, qint64 offset, const QString &owner, const QByteArray &superblock,
             DiskMap &map)
{
    // The block size is 1024 shifted left by this number: 0 gives 1024, 2 gives 4096 and 6 gives
    // 65536. From 7 on it is taken as 1024, which also keeps a damaged value from shifting too
    // far.
    const quint64 log = readNumber(superblock, 24, 4);
    const qint64 blockSize = log < 7 ? qint64(1024) << log : 1024;
    const Units units{map.sectorSize, 512, blockSize};
    const QString suffix = owner.isEmpty() ? QString() : QStringLiteral(" (") + owner + QLatin1Char(')');
    const QString name = extName(superblock);
    // The primary superblock lies 1024 bytes into the file system whatever the block size, so the
    // structure's offset is not that of the file system.
    Structure primary = makeStructure(Structure::Kind::ExtSuperblock, name + QStringLiteral(" superblock") + suffix,
                                      Layouts::extSuperblock(), superblock, offset + 1024, units);
    map.structures.append(primary);
    // The first backup lies at the start of block group 1.
    const qint64 firstDataBlock = qint64(readNumber(superblock, 20, 4));
    const qint64 perGroup = qint64(readNumber(superblock, 32, 4));
    // Without blocks per group there is no group 1 to look in, and the primary stands alone.
    if (perGroup <= 0)
        return;
    // With blocks of 1024, a first data block of 1 and 8192 blocks per group, this is 8193 * 1024
    // = 8389632 bytes past offset. With blocks of 4096, a first data block of 0 and 32768 per
    // group it is 134217728.
    const qint64 backupOffset = offset + (firstDataBlock + perGroup) * blockSize;
    const QByteArray bytes = readAt(read, size, backupOffset, 1024);
    // The place is only computed, so the ext signature must be there before the bytes count as a
    // backup. Otherwise unrelated data would be shown as a superblock full of differences.
    if (bytes.size() < 1024 || readNumber(bytes, 56, 2) != 0xEF53)
        return;
    Structure backup = makeStructure(Structure::Kind::ExtBackupSuperblock,
                                     name + QStringLiteral(" backup superblock") + suffix, Layouts::extSuperblock(),
                                     bytes, backupOffset, units);
    // What the file system counts as it runs is written to the backups only now and then.
    compareWithPrimary(primary, backup,
                       {QStringLiteral("s_free_blocks_count_lo"), QStringLiteral("s_free_inodes_count"),
                        QStringLiteral("s_mtime"), QStringLiteral("s_wtime"), QStringLiteral("s_mnt_count"),
                        QStringLiteral("s_state"), QStringLiteral("s_lastcheck"), QStringLiteral("s_block_group_nr"),
                        QStringLiteral("s_last_mounted"), QStringLiteral("s_last_orphan"),
                        QStringLiteral("s_free_blocks_count_hi"), QStringLiteral("s_kbytes_written"),
                        QStringLiteral("s_checksum"), QStringLiteral("s_feature_incompat")});
    map.structures.append(backup);
}

// Reads the main boot region and the backup right behind it, 12 sectors each, with the boot sector
// first and the checksum last. With sectors of 512 bytes the first checksum lies at 5632 and the
// backup region starts at 6144, both counted from offset.
void readExfat(const ChunkReader &read, qint64 size, qint64 offset, const QString &owner, const QByteArray &sector,
               DiskMap &map)
{
    const quint64 shift = readNumber(sector, 108, 1);
    if (!BootSectorRules::soundExfatShift(shift))
        return;
    const qint64 bps = qint64(1) << shift;
    const Units units{map.sectorSize, int(bps), 1024};
    const QString suffix = owner.isEmpty() ? QString() : QStringLiteral(" (") + owner + QLatin1Char(')');
    // These two change while the volume is in use, which is also why exfatChecksum() leaves their
    // bytes out.
    const QStringList mayDiffer{QStringLiteral("VolumeFlags"), QStringLiteral("PercentInUse")};
    qsizetype mainIndex = -1;
    for (int backup = 0; backup < 2; ++backup) {
        const qint64 at = offset + backup * 12 * bps;
        const QByteArray region = readAt(read, size, at, 12 * bps);
        // A short main region leaves the map as it was; a short backup leaves the main structures
        // in place. The second round therefore always finds mainIndex set.
        if (region.size() < 12 * bps)
            return;
        Structure boot = makeStructure(backup ? Structure::Kind::ExfatBackupBootSector : Structure::Kind::ExfatBootSector,
                                       (backup ? QStringLiteral("exFAT backup boot sector") : QStringLiteral("exFAT boot sector")) + suffix,
                                       Layouts::exfatBootSector(), region.left(512), at, units);
        if (backup)
            compareWithPrimary(map.structures[mainIndex], boot, mayDiffer);
        else
            mainIndex = map.structures.size();
        map.structures.append(boot);
        const QByteArray checksumSector = region.mid(11 * bps, bps);
        Structure sum = makeStructure(backup ? Structure::Kind::ExfatBackupChecksum : Structure::Kind::ExfatChecksum,
                                      (backup ? QStringLiteral("exFAT backup boot checksum") : QStringLiteral("exFAT boot checksum")) + suffix,
                                      Layouts::exfatChecksumSector(int(bps)), checksumSector, at + 11 * bps, units);
        // The size becomes that of the whole sector, whatever the layout covers. checksumFixes()
        // reads the sector size back from here.
        sum.size = bps;
        const quint32 computed = exfatChecksum(region.left(11 * bps));
        // The whole sector is compared, so a single wrong repeat of the checksum is enough for a
        // mark.
        if (checksumSector != exfatChecksumSector(computed, bps) && !sum.fields.isEmpty())
            sum.fields.first().problems.append({Problem::Kind::CrcMismatch, hex32(computed)});
        map.structures.append(sum);
    }
}

void readNtfs(const ChunkReader &read, qint64 size, qint64 offset, const QString &owner, const QByteArray &sector,
              DiskMap &map)
{
    const qint64 bps = qint64(readNumber(sector, 11, 2));
    // The value is checked before it serves as a factor; an unsound one leaves the map without an
    // NTFS structure.
    if (!BootSectorRules::soundNtfsSectorSize(quint64(bps)))
        return;
    const Units units{map.sectorSize, int(bps), 1024};
    const QString suffix = owner.isEmpty() ? QString() : QStringLiteral(" (") + owner + QLatin1Char(')');
    const qsizetype mainIndex = map.structures.size();
    map.structures.append(makeStructure(Structure::Kind::NtfsBootSector, QStringLiteral("NTFS boot sector") + suffix,
                                        Layouts::ntfsBootSector(), sector, offset, units));
    // The backup: the sector after the volume's last one.
    const qint64 at = offset + qint64(readNumber(sector, 40, 8)) * bps;
    // Sectors count from 0, so the total at 40 is also the number of the sector after the last:
    // with a total of 1000 the backup is sector 1000. A place beyond the disk gives no bytes, and
    // then no backup is listed.
    const QByteArray bytes = readAt(read, size, at, 512);
    if (bytes.size() < 512)
        return;
    Structure backup = makeStructure(Structure::Kind::NtfsBackupBootSector, QStringLiteral("NTFS backup boot sector") + suffix,
                                     Layouts::ntfsBootSector(), bytes, at, units);
    compareWithPrimary(map.structures[mainIndex], backup, {});
    map.structures.append(backup);
}

} // namespace

quint32 exfatChecksum(const QByteArray &region)
{
    // Each step rotates the sum right by one bit and adds the next byte. For the bytes 0xEB and
    // 0x76 the sum is first 0xEB; its low bit moves to the top, the rest becomes 0x75, and adding
    // 0x76 gives 0x800000EB.
    quint32 checksum = 0;
    for (qsizetype i = 0; i < region.size(); ++i) {
        // The two bytes of VolumeFlags and the one of PercentInUse, which may change without a new
        // checksum. The indexes count from the start of the region, so region has to begin with
        // the boot sector.
        if (i == 106 || i == 107 || i == 112)
            continue;
        checksum = ((checksum & 1) ? 0x80000000u : 0u) + (checksum >> 1) + uchar(region[i]);
    }
    return checksum;
}

const Field *Structure::field(const QString &name) const
{
    for (const Field &f : fields) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}

quint32 crc32(const QByteArray &bytes)
{
    // The leading :: picks zlib's function, as the plain name would mean this one. The inner call
    // with Z_NULL gives zlib's starting value, and empty input yields 0.
    return quint32(::crc32(::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

// Tries the formats in a fixed order and stops at the first that fits; when none does, the map
// stays as it is. limit is the room the file system has in bytes, and owner goes into the titles
// unless it is empty.
void readFileSystem(const ChunkReader &read, qint64 size, qint64 offset, qint64 limit, const QString &owner,
                    DiskMap &map)
{
    const QByteArray sector = readAt(read, size, offset, 512);
    // exFAT and NTFS must be tested before FAT, since looksLikeBootSector() accepts their names
    // too and readFat() would then misread them.
    if (sector.size() == 512 && sector.mid(3, 8) == "EXFAT   ") {
        readExfat(read, size, offset, owner, sector, map);
        return;
    }
    if (sector.size() == 512 && sector.mid(3, 8) == "NTFS    ") {
        readNtfs(read, size, offset, owner, sector, map);
        return;
    }
    if (sector.size() == 512 && looksLikeBootSector(sector)) {
        readFat(read, size, offset, limit, owner, sector, map);
        return;
    }
    // ISO 9660 keeps its descriptors from sector 16 on, in sectors of 2048 bytes: 16 * 2048 =
    // 32768. The primary one starts with type 1 and "CD001".
    const QByteArray descriptor = readAt(read, size, offset + 32768, 2048);
    if (descriptor.size() == 2048 && descriptor.left(6) == QByteArray("\x01" "CD001", 6)) {
        const QString suffix = owner.isEmpty() ? QString() : QStringLiteral(" (") + owner + QLatin1Char(')');
        map.structures.append(makeStructure(Structure::Kind::IsoPrimaryVolumeDescriptor,
                                            QStringLiteral("ISO 9660 primary volume descriptor") + suffix,
                                            Layouts::isoPrimaryVolumeDescriptor(), descriptor, offset + 32768,
                                            Units{map.sectorSize, 2048, 1024}));
        return;
    }
    const QByteArray superblock = readAt(read, size, offset + 1024, 1024);
    // The signature of ext is a number in the superblock itself, so no boot sector is needed to
    // find it.
    if (superblock.size() == 1024 && readNumber(superblock, 56, 2) == 0xEF53)
        readExt(read, size, offset, owner, superblock, map);
}

DiskMap readDisk(const Document &document)
{
    // A device brings its own sector size. For other documents 0 is passed, which makes the
    // function below work it out.
    return readDisk(document.scanReader(), document.scanSize(),
                    document.kind() == Document::Kind::Device ? document.scanUnit() : 0);
}

DiskMap readDisk(const ChunkReader &read, qint64 size, int sectorSize)
{
    DiskMap map;
    const QByteArray first = readAt(read, size, 0, 512);
    if (sectorSize > 0) {
        map.sectorSize = sectorSize;
    } else {
        // An image says its sector size through where its GPT header lies.
        map.sectorSize = 512;
        // The GPT header is sector 1, so it starts at 512 or at 4096. A signature at 512 wins, and
        // with neither the size stays 512.
        if (readAt(read, size, 512, 8) != "EFI PART" && readAt(read, size, 4096, 8) == "EFI PART")
            map.sectorSize = 4096;
    }
    // Sector 0 is either a partition table or the start of a file system that fills the whole
    // disk, and the last test decides when both would carry 0xAA55. In the second case no
    // partitions are listed and the loop below has nothing to do.
    if (first.size() == 512 && readNumber(first, 510, 2) == 0xAA55 && !looksLikeBootSector(first)) {
        readMbr(read, size, first, map);
        if (map.structures.constFirst().kind == Structure::Kind::ProtectiveMbr)
            readGptDisk(read, size, map);
    } else {
        readFileSystem(read, size, 0, size, QString(), map);
    }
    // readFileSystem() is given the map for writing, so the loop runs over a copy of the list that
    // cannot change under it.
    const QList<Partition> partitions = map.partitions;
    for (const Partition &p : partitions)
        readFileSystem(read, size, p.offset, p.size, p.name, map);
    return map;
}

// Works out which stored checksums differ from the computed ones and returns the bytes before and
// after for each. Nothing is written here. For a GPT header the change to the array CRC comes
// first in the list, as the header CRC depends on it.
QList<Change> checksumFixes(const DiskMap &map, const ChunkReader &read)
{
    QList<Change> changes;
    // The disk's size is not passed in, so the end of the furthest structure serves as the limit
    // that readAt() needs.
    qint64 size = 0;
    for (const Structure &s : map.structures)
        size = std::max(size, s.offset + std::max<qint64>(s.size, map.sectorSize));
    for (const Structure &header : map.structures) {
        if (header.kind == Structure::Kind::ExfatChecksum || header.kind == Structure::Kind::ExfatBackupChecksum) {
            // The checksum over the region's eleven sectors before it, repeated over its sector.
            const qint64 bps = header.size;
            // The limit given to both reads is the end of the checksum sector. With sectors of 512
            // bytes and the checksum at 5632, the region is 0 to 5631.
            const QByteArray region = readAt(read, header.offset + bps, header.offset - 11 * bps, 11 * bps);
            const QByteArray before = readAt(read, header.offset + bps, header.offset, bps);
            if (region.size() != 11 * bps || before.size() != bps)
                continue;
            const QByteArray after = exfatChecksumSector(exfatChecksum(region), bps);
            if (after != before)
                changes.append({header.title + QStringLiteral(" BootChecksum"), header.offset, before, after});
            continue;
        }
        if (header.kind != Structure::Kind::GptHeader && header.kind != Structure::Kind::GptBackupHeader)
            continue;
        const Field *signature = header.field(QStringLiteral("Signature"));
        if (!signature || signature->value != QLatin1String("EFI PART"))
            continue; // not a header whose CRCs could be made right
        const qint64 ss = map.sectorSize;
        // This copy of the sector takes the corrected array CRC below, so that the header CRC is
        // computed over what the header will hold.
        QByteArray bytes = readAt(read, size, header.offset, ss);
        const qint64 count = qint64(readNumber(bytes, 80, 4));
        const qint64 entrySize = qint64(readNumber(bytes, 84, 4));
        const qint64 entriesOffset = qint64(readNumber(bytes, 72, 8)) * ss;
        if (saneEntryArray(count, entrySize)) {
            // An array that cannot be read in full leaves its CRC alone, but the header CRC is
            // still looked at.
            const QByteArray array = readAt(read, entriesOffset + count * entrySize, entriesOffset, count * entrySize);
            if (array.size() == count * entrySize) {
                const quint32 crc = crc32(array);
                QByteArray after(4, '\0');
                qToLittleEndian(crc, after.data());
                if (bytes.mid(88, 4) != after) {
                    changes.append({header.title + QStringLiteral(" PartitionEntryArrayCRC32"), header.offset + 88,
                                    bytes.mid(88, 4), after});
                    // The header CRC covers these four bytes. Without this step it would be right
                    // for the old array CRC and wrong once both changes are made.
                    bytes.replace(88, 4, after);
                }
            }
        }
        QByteArray after(4, '\0');
        // Comes last for that reason. The stored CRC at 16 counts as zeros, so its old value has
        // no influence on the result.
        qToLittleEndian(gptHeaderCrc(bytes, qint64(readNumber(bytes, 12, 4)), ss), after.data());
        if (bytes.mid(16, 4) != after)
            changes.append({header.title + QStringLiteral(" HeaderCRC32"), header.offset + 16, bytes.mid(16, 4), after});
    }
    return changes;
}

} // namespace Structures
