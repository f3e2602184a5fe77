// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include "core/structures/disk_structures.h"
#include "support/disk_images.h"
#include "support/file_helpers.h"
#include "support/memory_chunk_reader.h"

using namespace Structures;
using namespace DiskImages;

namespace {

// Makes disk and file system images with the system's tools, decodes them with readDisk and
// compares the decoded fields with what such tools report about the same image. The usual path is
// an image in a temporary directory, readImage into a MemoryChunkReader, findStructure to pick a
// structure by its kind, then value or recordValue against a line of the report. Other tests build
// or damage the bytes themselves and check the problems marked and the changes checksumFixes
// proposes. findStructure gives the first match or null, and its pointers are valid only while the
// DiskMap lives unchanged.
const Structure *findStructure(const DiskMap &map, Structure::Kind kind)
{
    for (const Structure &s : map.structures) {
        if (s.kind == kind)
            return &s;
    }
    return nullptr;
}

// A field that is not there gives a text such as "<no DiskGUID>" in place of a null access, so the
// comparison fails and names the field that was missing.
QString value(const Structure &s, const QString &name)
{
    const Field *f = s.field(name);
    return f ? f->value : QStringLiteral("<no %1>").arg(name);
}

// The counterpart of value() for a field that holds other fields, such as one GPT entry or one MBR
// record; it searches that record and not the whole structure.
QString recordValue(const Field &record, const QString &name)
{
    const Field *f = record.find(name);
    return f ? f->value : QStringLiteral("<no %1>").arg(name);
}

// Looks only at the field's own list: a problem marked on a child is not found through its parent,
// so the tests pass the record itself.
bool hasProblem(const Field &f, Problem::Kind kind)
{
    for (const Problem &p : f.problems) {
        if (p.kind == kind)
            return true;
    }
    return false;
}

// The bytes stay in the caller's memory object, because the tests hand its reader to checksumFixes
// after the map is made. readAll returns an empty array for a file it cannot open, and readDisk
// then gets a size of 0.
DiskMap readImage(MemoryChunkReader &memory, const QString &path)
{
    memory.bytes = readAll(path);
    return readDisk(memory.reader(), memory.bytes.size());
}

} // namespace

// The structures decoded from images that the system's tools made, field by field against
// what the same tools report about them.
class TestDiskStructures : public QObject
{
    Q_OBJECT
private slots:
    // A GPT disk: the header and every used entry as sgdisk reads them, the backup at the
    // end equal to the primary, and no problem anywhere.
    void gptAsSgdiskReadsIt()
    {
        QTemporaryDir dir;
        const QString disk = dir.filePath(QStringLiteral("gpt.img"));
        // 16 MiB, or 32768 sectors of 512 bytes. The file needs its full size before sgdisk runs,
        // as the backup header goes into the last sector.
        QVERIFY(makeFile(disk, 16 << 20));
        // Partition 1 begins at sector 2048 with 4 MiB; partition 2 takes the next free place,
        // which the start 0 asks for, with 3 MiB. "-A 2:set:2" sets attribute bit 2 of the second
        // one, checked by its meaning further down. DISK_TOOL can return from the function it
        // stands in, so it has to be used directly in the test function.
        DISK_TOOL("sgdisk", QStringLiteral("-n"), QStringLiteral("1:2048:+4M"), QStringLiteral("-t"),
                  QStringLiteral("1:8300"), QStringLiteral("-c"), QStringLiteral("1:linux data"), QStringLiteral("-n"),
                  QStringLiteral("2:0:+3M"), QStringLiteral("-t"), QStringLiteral("2:0700"), QStringLiteral("-c"),
                  QStringLiteral("2:Basic"), QStringLiteral("-A"), QStringLiteral("2:set:2"), disk);
        MemoryChunkReader memory;
        const DiskMap map = readImage(memory, disk);
        const Structure *header = findStructure(map, Structure::Kind::GptHeader);
        const Structure *backup = findStructure(map, Structure::Kind::GptBackupHeader);
        const Structure *entries = findStructure(map, Structure::Kind::GptEntries);
        QVERIFY(findStructure(map, Structure::Kind::ProtectiveMbr));
        QVERIFY(header && backup && entries);

        // DISK_TOOL keeps its ToolRun inside its own block, so a report that the test has to read
        // needs a direct call.
        const ToolRun print = runSystemTool(QStringLiteral("sgdisk"), {QStringLiteral("-p"), disk});
        QVERIFY2(print.succeeded(), print.report().constData());
        QCOMPARE(value(*header, QStringLiteral("DiskGUID")), reported(print.out, QStringLiteral("Disk identifier (GUID):")));
        // One line of the report holds both numbers, which reported() would return as a single
        // text, so a pattern with two groups takes them apart.
        const QRegularExpressionMatch usable =
            QRegularExpression(QStringLiteral("First usable sector is (\\d+), last usable sector is (\\d+)"))
                .match(QString::fromUtf8(print.out));
        QVERIFY(usable.hasMatch());
        QCOMPARE(value(*header, QStringLiteral("FirstUsableLBA")), usable.captured(1));
        QCOMPARE(value(*header, QStringLiteral("LastUsableLBA")), usable.captured(2));
        const QRegularExpressionMatch holds = QRegularExpression(QStringLiteral("holds up to (\\d+) entries"))
                                                  .match(QString::fromUtf8(print.out));
        QCOMPARE(value(*header, QStringLiteral("NumberOfPartitionEntries")), holds.captured(1));
        // The last sector of the disk: 16777216 / 512 - 1 = 32767.
        QCOMPARE(value(*backup, QStringLiteral("MyLBA")), QString::number((16 << 20) / 512 - 1));

        // Only used entries become fields, so there are two although the table has room for more.
        QCOMPARE(entries->fields.size(), 2);
        // sgdisk numbers partitions from 1 and the list of fields begins at 0, hence n - 1 for the
        // record.
        for (int n = 1; n <= 2; ++n) {
            const Field &record = entries->fields[n - 1];
            QCOMPARE(record.name, QStringLiteral("Entry %1").arg(n));
            const ToolRun info = runSystemTool(QStringLiteral("sgdisk"), {QStringLiteral("-i"), QString::number(n), disk});
            QVERIFY2(info.succeeded(), info.report().constData());
            const QString code = reported(info.out, QStringLiteral("Partition GUID code:"));
            const Field *type = record.find(QStringLiteral("PartitionTypeGUID"));
            // sgdisk prints the type as a GUID with its name in brackets. The decoder keeps the
            // GUID in value and the name in meaning, so the two are joined in the same form.
            QCOMPARE(type->value + QStringLiteral(" (") + type->meaning + QLatin1Char(')'), code);
            QCOMPARE(recordValue(record, QStringLiteral("UniquePartitionGUID")),
                     reported(info.out, QStringLiteral("Partition unique GUID:")));
            // sgdisk writes a remark after the number, as in "2048 (at 1024.0 KiB)"; section()
            // keeps what stands before the first space.
            QCOMPARE(recordValue(record, QStringLiteral("StartingLBA")),
                     reported(info.out, QStringLiteral("First sector:")).section(QLatin1Char(' '), 0, 0));
            QCOMPARE(recordValue(record, QStringLiteral("EndingLBA")),
                     reported(info.out, QStringLiteral("Last sector:")).section(QLatin1Char(' '), 0, 0));
            // mid(2) drops the "0x" that sgdisk does not print, and lower case on both sides
            // leaves only the digits to compare.
            QCOMPARE(recordValue(record, QStringLiteral("Attributes")).mid(2).toLower(),
                     reported(info.out, QStringLiteral("Attribute flags:")).toLower());
            QCOMPARE(QStringLiteral("'") + recordValue(record, QStringLiteral("PartitionName")) + QLatin1Char('\''),
                     reported(info.out, QStringLiteral("Partition name:")));
        }
        QCOMPARE(entries->fields[1].find(QStringLiteral("Attributes"))->meaning, QStringLiteral("Legacy BIOS bootable"));
        // Problems are kept both on a structure and on its fields, so both levels are searched,
        // and the message names the place.
        for (const Structure &s : map.structures) {
            QVERIFY2(s.problems.isEmpty(), qPrintable(s.title));
            for (const Field &f : s.fields)
                QVERIFY2(f.problems.isEmpty(), qPrintable(s.title + QLatin1Char(' ') + f.name));
        }
        // Nothing to fix means that the checksums computed here agree with those sgdisk wrote.
        QVERIFY(checksumFixes(map, memory.reader()).isEmpty());
    }

    // A primary header with a damaged byte: its CRC is marked, the backup still decoded
    // with the partitions, and Fix Checksums would write the CRC the bytes have now.
    void damagedPrimaryHeader()
    {
        QTemporaryDir dir;
        const QString disk = dir.filePath(QStringLiteral("gpt.img"));
        QVERIFY(makeFile(disk, 8 << 20));
        DISK_TOOL("sgdisk", QStringLiteral("-n"), QStringLiteral("1:2048:+2M"), QStringLiteral("-c"),
                  QStringLiteral("1:kept"), disk);
        MemoryChunkReader memory;
        memory.bytes = readAll(disk);
        // The header begins at byte 512, and its byte 40 is the lowest of FirstUsableLBA. XOR with
        // 1 turns one bit whatever the value was, so the stored CRC is sure to differ from that of
        // the bytes.
        memory.bytes[512 + 40] = char(memory.bytes[512 + 40] ^ 0x01); // FirstUsableLBA
        const DiskMap map = readDisk(memory.reader(), memory.bytes.size());
        const Structure *header = findStructure(map, Structure::Kind::GptHeader);
        const Structure *backup = findStructure(map, Structure::Kind::GptBackupHeader);
        const Structure *backupEntries = findStructure(map, Structure::Kind::GptBackupEntries);
        QVERIFY(header && backup && backupEntries);
        QVERIFY(hasProblem(*header->field(QStringLiteral("HeaderCRC32")), Problem::Kind::CrcMismatch));
        QVERIFY(backup->field(QStringLiteral("HeaderCRC32"))->problems.isEmpty());
        QCOMPARE(value(*backup, QStringLiteral("Signature")), QStringLiteral("EFI PART"));
        // value(0) gives a default Field when the list is empty, where [0] would reach outside it.
        QCOMPARE(recordValue(backupEntries->fields.value(0), QStringLiteral("PartitionName")), QStringLiteral("kept"));
        // The partition is described by the primary and by the backup entries but must be listed
        // once.
        QCOMPARE(map.partitions.size(), 1);
        QCOMPARE(map.partitions[0].offset, 2048 * 512);

        const QList<Change> fixes = checksumFixes(map, memory.reader());
        // One fix only: the changed byte lies in the primary header, so the CRC over the entries
        // still holds, and the backup header has a CRC of its own.
        QCOMPARE(fixes.size(), 1);
        QCOMPARE(fixes[0].offset, 512 + 16);
        // The CRC covers the 92 bytes of the header with its own field counted as zero, so bytes
        // 16 to 19 are cleared first. Those are also the four bytes at 512 + 16 that the fix
        // writes, lowest byte first.
        QByteArray covered = memory.bytes.mid(512, 92);
        covered.replace(16, 4, QByteArray(4, '\0'));
        QCOMPARE(qFromLittleEndian<quint32>(fixes[0].after.constData()), crc32(covered));
    }

    // An MBR disk with a primary, an extended and two logical partitions: every record as
    // sfdisk --json lists it, the logical ones through the EBR chain.
    void mbrAsSfdiskReadsIt()
    {
        QTemporaryDir dir;
        const QString disk = dir.filePath(QStringLiteral("mbr.img"));
        QVERIFY(makeFile(disk, 32 << 20));
        // sfdisk takes the wanted table from its standard input, for which DISK_TOOL has no
        // argument, so the process is started and fed by hand.
        QProcess sfdisk;
        sfdisk.start(QStringLiteral("sfdisk"), {QStringLiteral("-q"), disk});
        if (!sfdisk.waitForStarted())
            QSKIP("sfdisk is not installed");
        // The extended partition covers sectors 12288 to 53247. The logical ones lie inside it, at
        // 14336 to 22527 and 24576 to 28671, with gaps before them that leave room for the EBR
        // sectors.
        sfdisk.write("label: dos\nstart=2048, size=8192, type=83, bootable\nstart=12288, size=40960, type=5\n"
                     "start=14336, size=8192, type=b\nstart=24576, size=4096, type=82\n");
        // sfdisk acts on the script once its input ends; with the channel left open the wait below
        // would run into its timeout.
        sfdisk.closeWriteChannel();
        QVERIFY(sfdisk.waitForFinished());
        QCOMPARE(sfdisk.exitCode(), 0);
        MemoryChunkReader memory;
        const DiskMap map = readImage(memory, disk);
        const ToolRun json = runSystemTool(QStringLiteral("sfdisk"), {QStringLiteral("--json"), disk});
        QVERIFY2(json.succeeded(), json.report().constData());
        const QJsonObject table = QJsonDocument::fromJson(json.out).object().value(QStringLiteral("partitiontable")).toObject();
        const Structure *mbr = findStructure(map, Structure::Kind::Mbr);
        QVERIFY(mbr);
        QCOMPARE(value(*mbr, QStringLiteral("UniqueMBRDiskSignature")).toLower(), table.value(QStringLiteral("id")).toString());
        const QJsonArray partitions = table.value(QStringLiteral("partitions")).toArray();
        QCOMPARE(partitions.size(), 4);
        QCOMPARE(map.partitions.size(), 3); // the extended one holds the logical ones
        const Field *records = mbr->field(QStringLiteral("PartitionRecord"));
        // The first two partitions in sfdisk's list are the MBR's own records, in the order of the
        // script; the logical ones are compared after the loop.
        for (int i = 0; i < 2; ++i) {
            const QJsonObject p = partitions[i].toObject();
            const Field &record = records->children[i];
            QCOMPARE(recordValue(record, QStringLiteral("StartingLBA")).toLongLong(), p.value(QStringLiteral("start")).toInteger());
            QCOMPARE(recordValue(record, QStringLiteral("SizeInLBA")).toLongLong(), p.value(QStringLiteral("size")).toInteger());
            // sfdisk gives the type as hexadecimal digits without a prefix, so it is parsed with
            // base 16: "83" becomes 131.
            QCOMPARE(record.find(QStringLiteral("OSType"))->number,
                     p.value(QStringLiteral("type")).toString().toULongLong(nullptr, 16));
            // sfdisk lists "bootable" only where it is set. For the other record toBool() gives
            // false on the absent value, which must match a meaning other than "active".
            QCOMPARE(record.find(QStringLiteral("BootIndicator"))->meaning == QLatin1String("active"),
                     p.value(QStringLiteral("bootable")).toBool());
        }
        QCOMPARE(records->children[0].find(QStringLiteral("OSType"))->meaning, QStringLiteral("Linux"));
        // The logical partitions: where sfdisk puts them on the disk.
        for (int i = 2; i < 4; ++i) {
            const QJsonObject p = partitions[i].toObject();
            // The map leaves out the extended partition, so sfdisk's entries 2 and 3 are entries 1
            // and 2 here.
            const Partition &found = map.partitions[i - 1];
            // An EBR holds starts relative to other sectors, while the map must give bytes from
            // the start of the disk: 14336 * 512 = 7340032 for the first logical partition.
            QCOMPARE(found.offset, p.value(QStringLiteral("start")).toInteger() * 512);
            QCOMPARE(found.size, p.value(QStringLiteral("size")).toInteger() * 512);
        }
        int ebrs = 0;
        // The comparison adds 1 or 0, so this counts the EBRs; the chain has one for each logical
        // partition.
        for (const Structure &s : map.structures)
            ebrs += s.kind == Structure::Kind::Ebr;
        QCOMPARE(ebrs, 2);
    }

    // A partition that runs past the end of the disk, and one over another, are marked.
    void partitionsPastTheEndOrOverlapping()
    {
        QByteArray disk(4 << 20, '\0');
        // Writes record i of the partition table: 16 bytes each from byte 446, with the type at 4,
        // the first sector at 8 and the number of sectors at 12, both little-endian. The bytes it
        // leaves alone stay zero.
        auto record = [&disk](int i, quint32 start, quint32 count) {
            char *at = disk.data() + 446 + 16 * i;
            at[4] = char(0x83);
            qToLittleEndian(start, at + 8);
            qToLittleEndian(count, at + 12);
        };
        // The three ranges are 2048 to 6143, 4096 to 5119 and 7000 to 8999. The second lies inside
        // the first; the third touches neither but passes the last sector, 8191.
        record(0, 2048, 4096);
        record(1, 4096, 1024);    // inside the first
        record(2, 7000, 2000);    // past the end (8192 sectors)
        disk[510] = char(0x55);
        disk[511] = char(0xAA);
        MemoryChunkReader memory;
        memory.bytes = disk;
        const DiskMap map = readDisk(memory.reader(), disk.size());
        const Field *records = map.structures.value(0).field(QStringLiteral("PartitionRecord"));
        QVERIFY(records);
        // An overlap is marked on both partitions, not only on the one that starts later.
        QVERIFY(hasProblem(records->children[0], Problem::Kind::Overlap));
        QVERIFY(hasProblem(records->children[1], Problem::Kind::Overlap));
        QVERIFY(!hasProblem(records->children[0], Problem::Kind::PastEnd));
        QVERIFY(hasProblem(records->children[2], Problem::Kind::PastEnd));
        QVERIFY(!hasProblem(records->children[2], Problem::Kind::Overlap));
        disk[510] = 0;
        // Assigned again because memory.bytes does not follow disk: QByteArray shares its data
        // only until one side is written to.
        memory.bytes = disk;
        // Without its boot signature the sector is no table at all.
        QVERIFY(readDisk(memory.reader(), disk.size()).partitions.isEmpty());
    }

    // An ext file system in a partition: the superblock as dumpe2fs -h reads it, and the
    // first backup superblock, equal where it must be.
    void extAsDumpe2fsReadsIt_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("blockSize");
        // Each row has a block size of its own, so the values that depend on it are tried with 1,
        // 2 and 4 KiB.
        QTest::newRow("ext2") << QStringLiteral("ext2") << QStringLiteral("1024");
        QTest::newRow("ext3") << QStringLiteral("ext3") << QStringLiteral("2048");
        QTest::newRow("ext4") << QStringLiteral("ext4") << QStringLiteral("4096"); // groups of 8192 blocks
    }
    void extAsDumpe2fsReadsIt()
    {
        QFETCH(QString, type);
        QFETCH(QString, blockSize);
        QTemporaryDir dir;
        const QString disk = dir.filePath(QStringLiteral("disk.img"));
        const QString fs = dir.filePath(QStringLiteral("fs.img"));
        // The disk is 8 MiB larger than the file system: the partition begins at 1 MiB, and the
        // backup GPT needs room at the end.
        QVERIFY(makeFile(disk, 48 << 20));
        QVERIFY(makeFile(fs, 40 << 20));
        DISK_TOOL("sgdisk", QStringLiteral("-n"), QStringLiteral("1:2048:+40M"), disk);
        // With 4 KiB blocks, 40 MiB make 10240 blocks. Groups of 8192 then give a second group,
        // whose start holds the first backup superblock; the usual 32768 blocks per group would
        // give a single group and no backup to compare.
        DISK_TOOL("mke2fs", QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-t"), type, QStringLiteral("-b"),
                  blockSize, QStringLiteral("-g"), QStringLiteral("8192"), QStringLiteral("-L"),
                  QStringLiteral("label-") + type, fs);
        // mke2fs wrote to a file of its own, so its image is copied to where partition 1 begins,
        // byte 1048576.
        QVERIFY(placeAt(disk, fs, 2048 * 512));
        MemoryChunkReader memory;
        const DiskMap map = readImage(memory, disk);
        const Structure *sb = findStructure(map, Structure::Kind::ExtSuperblock);
        const Structure *backup = findStructure(map, Structure::Kind::ExtBackupSuperblock);
        QVERIFY(sb && backup);
        // The superblock stands 1024 bytes into the file system whatever the block size is.
        QCOMPARE(sb->offset, 2048 * 512 + 1024);
        QCOMPARE(sb->title, type + QStringLiteral(" superblock (#1)"));
        const ToolRun dump = runSystemTool(QStringLiteral("dumpe2fs"), {QStringLiteral("-h"), fs});
        QVERIFY2(dump.succeeded(), dump.report().constData());
        // The left name is the decoder's, the right one the label dumpe2fs prints. reported()
        // takes the first line that starts with the label, so the colon belongs to it and keeps a
        // longer label from matching.
        const QList<std::pair<const char *, const char *>> pairs = {
            {"s_inodes_count", "Inode count:"},
            {"s_blocks_count_lo", "Block count:"},
            {"s_r_blocks_count_lo", "Reserved block count:"},
            {"s_free_blocks_count_lo", "Free blocks:"},
            {"s_free_inodes_count", "Free inodes:"},
            {"s_first_data_block", "First block:"},
            {"s_blocks_per_group", "Blocks per group:"},
            {"s_inodes_per_group", "Inodes per group:"},
            {"s_volume_name", "Filesystem volume name:"},
            {"s_uuid", "Filesystem UUID:"},
            {"s_inode_size", "Inode size:"},
            {"s_first_ino", "First inode:"},
            {"s_mnt_count", "Mount count:"},
            {"s_reserved_gdt_blocks", "Reserved GDT blocks:"},
        };
        // The field's name is added to both sides only so that a failed comparison shows which
        // pair it was.
        for (const auto &[field, label] : pairs)
            QCOMPARE(value(*sb, QLatin1String(field)) + QLatin1Char(' ') + QLatin1String(field),
                     reported(dump.out, QLatin1String(label)) + QLatin1Char(' ') + QLatin1String(field));
        // toUpper() brings the digits to the decoder's form but also turns "0x" into "0X", which
        // replace() undoes.
        QCOMPARE(value(*sb, QStringLiteral("s_magic")), reported(dump.out, QStringLiteral("Filesystem magic number:")).toUpper().replace(QStringLiteral("0X"), QStringLiteral("0x")));
        QCOMPARE(sb->field(QStringLiteral("s_log_block_size"))->meaning, blockSize + QStringLiteral(" B"));
        // The meaning of the block count is the size in bytes, for example 10240 * 4096 = 41943040
        // B.
        QCOMPARE(sb->field(QStringLiteral("s_blocks_count_lo"))->meaning,
                 QString::number(reported(dump.out, QStringLiteral("Block count:")).toLongLong() * blockSize.toLongLong())
                     + QStringLiteral(" B"));
        // Features by name, as dumpe2fs lists them.
        const QStringList features = reported(dump.out, QStringLiteral("Filesystem features:")).split(QLatin1Char(' '));
        // The three flag fields together make up the one list that dumpe2fs prints, so each
        // decoded name is looked up in the whole list. SkipEmptyParts keeps a field without flags
        // from yielding an empty name.
        for (const char *flags : {"s_feature_compat", "s_feature_incompat", "s_feature_ro_compat"}) {
            for (const QString &name : sb->field(QLatin1String(flags))->meaning.split(QStringLiteral(", "), Qt::SkipEmptyParts))
                QVERIFY2(features.contains(name), qPrintable(name));
        }
        for (const Field &f : backup->fields)
            QVERIFY2(f.problems.isEmpty(), qPrintable(f.name));
    }

    // A FAT file system as fsck.fat -n -v and fatlabel read it; FAT32's backup boot sector
    // and FSInfo beside it.
    void fatAsFsckReadsIt_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("megabytes");
        QTest::newRow("FAT12") << 12 << 4;
        QTest::newRow("FAT16") << 16 << 32;
        QTest::newRow("FAT32") << 32 << 64;
    }
    void fatAsFsckReadsIt()
    {
        QFETCH(int, bits);
        QFETCH(int, megabytes);
        QTemporaryDir dir;
        const QString fs = dir.filePath(QStringLiteral("fat.img"));
        QVERIFY(makeFile(fs, qint64(megabytes) << 20));
        // The labels, such as VOLUME12, have 8 characters and fit the 11 that a FAT volume label
        // can hold.
        DISK_TOOL("mkfs.fat", QStringLiteral("-F"), QString::number(bits), QStringLiteral("-n"), QStringLiteral("VOLUME%1").arg(bits), fs);
        MemoryChunkReader memory;
        // This image has no partition table: the file system begins at byte 0, so readDisk has to
        // recognise it there.
        const DiskMap map = readImage(memory, fs);
        const Structure *boot = findStructure(map, Structure::Kind::FatBootSector);
        QVERIFY(boot);
        const ToolRun fsck = runSystemTool(QStringLiteral("fsck.fat"), {QStringLiteral("-n"), QStringLiteral("-v"), fs});
        QVERIFY2(fsck.succeeded(), fsck.report().constData());
        const QString out = QString::fromUtf8(fsck.out);
        // Gives the first group of the first match. Without a match the result is empty, so a
        // report in other words shows as a failed comparison.
        auto number = [&out](const QString &pattern) {
            return QRegularExpression(pattern).match(out).captured(1);
        };
        QCOMPARE(QStringLiteral("\"") + value(*boot, QStringLiteral("BS_OEMName")) + QLatin1Char('"'),
                 number(QStringLiteral("System ID (\"[^\"]*\")")));
        QCOMPARE(value(*boot, QStringLiteral("BPB_Media")).toLower(), number(QStringLiteral("Media byte (0x[0-9a-f]+)")));
        QCOMPARE(value(*boot, QStringLiteral("BPB_BytsPerSec")), number(QStringLiteral("(\\d+) bytes per logical sector")));
        // fsck.fat reports the cluster in bytes, the boot sector in sectors, so the two fields are
        // multiplied: 4 sectors of 512 bytes would be 2048.
        QCOMPARE(QString::number(boot->field(QStringLiteral("BPB_SecPerClus"))->number
                                 * boot->field(QStringLiteral("BPB_BytsPerSec"))->number),
                 number(QStringLiteral("(\\d+) bytes per cluster")));
        QCOMPARE(value(*boot, QStringLiteral("BPB_RsvdSecCnt")), number(QStringLiteral("(\\d+) reserved sectors?")));
        QCOMPARE(value(*boot, QStringLiteral("BPB_NumFATs")), number(QStringLiteral("(\\d+) FATs")));
        // FAT32 keeps the sectors per FAT in a 32-bit field of its own; FAT12 and FAT16 use the
        // 16-bit one.
        const QString fatSize = value(*boot, bits == 32 ? QStringLiteral("BPB_FATSz32") : QStringLiteral("BPB_FATSz16"));
        QCOMPARE(fatSize, number(QStringLiteral("= (\\d+) sectors\\)")));
        QCOMPARE(value(*boot, QStringLiteral("BPB_SecPerTrk")), number(QStringLiteral("(\\d+) sectors/track")));
        QCOMPARE(value(*boot, QStringLiteral("BPB_NumHeads")), number(QStringLiteral("(\\d+) heads")));
        QCOMPARE(value(*boot, QStringLiteral("BPB_HiddSec")), number(QStringLiteral("(\\d+) hidden sectors")));
        // The 16-bit count is used unless it is zero, which means that the 32-bit one holds the
        // number. 4 MiB are 8192 sectors and fit 16 bits; 64 MiB are 131072 and do not.
        const quint64 total = boot->field(QStringLiteral("BPB_TotSec16"))->number
                                  ? boot->field(QStringLiteral("BPB_TotSec16"))->number
                                  : boot->field(QStringLiteral("BPB_TotSec32"))->number;
        QCOMPARE(QString::number(total), number(QStringLiteral("(\\d+) sectors total")));
        const ToolRun label = runSystemTool(QStringLiteral("fatlabel"), {fs});
        QVERIFY2(label.succeeded(), label.report().constData());
        QCOMPARE(value(*boot, QStringLiteral("BS_VolLab")), QString::fromUtf8(label.out).trimmed());
        if (bits == 32) {
            QVERIFY(findStructure(map, Structure::Kind::FsInfo));
            const Structure *backup = findStructure(map, Structure::Kind::FatBackupBootSector);
            QVERIFY(backup);
            // mkfs.fat puts the backup boot sector of FAT32 into sector 6, byte 3072.
            QCOMPARE(backup->offset, 6 * 512);
            for (const Field &f : backup->fields)
                QVERIFY2(f.problems.isEmpty(), qPrintable(f.name));
        }
        QCOMPARE(boot->field(QStringLiteral("Signature_word"))->problems.size(), 0);
    }

    // An exFAT file system as dump.exfat reads it: the boot sector, the boot checksum, the
    // backup region equal to the main one.
    void exfatAsDumpExfatReadsIt()
    {
        QTemporaryDir dir;
        const QString fs = dir.filePath(QStringLiteral("exfat.img"));
        QVERIFY(makeFile(fs, 32 << 20));
        DISK_TOOL("mkfs.exfat", QStringLiteral("-L"), QStringLiteral("EXLABEL"), fs);
        MemoryChunkReader memory;
        const DiskMap map = readImage(memory, fs);
        const Structure *boot = findStructure(map, Structure::Kind::ExfatBootSector);
        const Structure *backup = findStructure(map, Structure::Kind::ExfatBackupBootSector);
        QVERIFY(boot && backup && findStructure(map, Structure::Kind::ExfatChecksum));
        // The main boot region takes sectors 0 to 11, so its backup starts at sector 12, byte
        // 6144.
        QCOMPARE(backup->offset, 12 * 512);
        const ToolRun dump = runSystemTool(QStringLiteral("dump.exfat"), {fs});
        QVERIFY2(dump.succeeded(), dump.report().constData());
        // The labels keep the uneven spacing and capitals of dump.exfat. reported() compares them
        // letter by letter, so a tidied label would find no line and give an empty text.
        const QList<std::pair<const char *, const char *>> pairs = {
            {"VolumeLength", "Volume Length(sectors):"},
            {"FatOffset", "FAT Offset(sector offset):"},
            {"FatLength", "FAT Length(sectors):"},
            {"ClusterHeapOffset", "Cluster Heap Offset (sector offset):"},
            {"ClusterCount", "Cluster Count:"},
            {"FirstClusterOfRootDirectory", "Root Cluster (cluster offset):"},
            {"BytesPerSectorShift", "Sector Size Bits:"},
            {"SectorsPerClusterShift", "Sector per Cluster bits:"},
        };
        for (const auto &[field, label] : pairs)
            QCOMPARE(value(*boot, QLatin1String(field)) + QLatin1Char(' ') + QLatin1String(field),
                     reported(dump.out, QLatin1String(label)) + QLatin1Char(' ') + QLatin1String(field));
        QCOMPARE(value(*boot, QStringLiteral("VolumeSerialNumber")).toLower(), reported(dump.out, QStringLiteral("Volume Serial:")));
        for (const Structure &s : map.structures) {
            for (const Field &f : s.fields)
                QVERIFY2(f.problems.isEmpty(), qPrintable(s.title + QLatin1Char(' ') + f.name));
        }
        QVERIFY(checksumFixes(map, memory.reader()).isEmpty());
    }

    // A byte of the main boot region changed: its checksum is marked, and the fix writes
    // the checksum sector that fsck.exfat accepts.
    void exfatChecksumFixed()
    {
        QTemporaryDir dir;
        const QString fs = dir.filePath(QStringLiteral("exfat.img"));
        QVERIFY(makeFile(fs, 32 << 20));
        DISK_TOOL("mkfs.exfat", fs);
        QByteArray bytes = readAll(fs);
        // Byte 100 belongs to VolumeSerialNumber, which the boot checksum covers. The same change
        // in the backup keeps the two regions equal, so the checksums are what is left to repair.
        bytes[100] = char(bytes[100] ^ 0x5a); // VolumeSerialNumber
        bytes[12 * 512 + 100] = bytes[100];   // and its backup
        writeFile(fs, bytes);
        // fsck.exfat has to reject the image first; otherwise its success at the end would say
        // nothing about the fix. With -n it only checks and leaves the file as it is.
        const ToolRun broken = runSystemTool(QStringLiteral("fsck.exfat"), {QStringLiteral("-n"), fs});
        QVERIFY2(!broken.succeeded(), broken.report().constData());
        MemoryChunkReader memory;
        memory.bytes = bytes;
        const DiskMap map = readDisk(memory.reader(), bytes.size());
        const Structure *sum = findStructure(map, Structure::Kind::ExfatChecksum);
        QVERIFY(sum);
        QVERIFY(hasProblem(sum->fields.first(), Problem::Kind::CrcMismatch));
        const QList<Change> fixes = checksumFixes(map, memory.reader());
        // One fix for each region, whose last sector holds the checksum: sector 11 for the main
        // one and 12 + 11 = 23 for the backup.
        QCOMPARE(fixes.size(), 2);
        QCOMPARE(fixes[0].offset, 11 * 512);
        QCOMPARE(fixes[1].offset, 23 * 512);
        // Each change replaces as many bytes as it brings, so the image keeps its size and the
        // later offsets stay right.
        for (const Change &change : fixes)
            bytes.replace(int(change.offset), int(change.after.size()), change.after);
        writeFile(fs, bytes);
        const ToolRun fixed = runSystemTool(QStringLiteral("fsck.exfat"), {QStringLiteral("-n"), fs});
        QVERIFY2(fixed.succeeded(), fixed.report().constData());
    }

    // An NTFS boot sector as ntfsinfo -m reads the volume, and its backup after the last
    // sector of the volume.
    void ntfsAsNtfsinfoReadsIt()
    {
        QTemporaryDir dir;
        const QString fs = dir.filePath(QStringLiteral("ntfs.img"));
        QVERIFY(makeFile(fs, 16 << 20));
        // -F is needed because the target is a plain file and not a block device; -Q makes a quick
        // format without clearing the volume.
        DISK_TOOL("mkntfs", QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-Q"), fs);
        MemoryChunkReader memory;
        const DiskMap map = readImage(memory, fs);
        const Structure *boot = findStructure(map, Structure::Kind::NtfsBootSector);
        const Structure *backup = findStructure(map, Structure::Kind::NtfsBackupBootSector);
        QVERIFY(boot && backup);
        // TotalSectors does not count the sector of the backup, so that count is also the backup's
        // sector number: a count of 1000 would put it at byte 512000.
        QCOMPARE(backup->offset, qint64(boot->field(QStringLiteral("TotalSectors"))->number) * 512);
        const ToolRun info = runSystemTool(QStringLiteral("ntfsinfo"), {QStringLiteral("-m"), fs});
        QVERIFY2(info.succeeded(), info.report().constData());
        const quint64 bps = boot->field(QStringLiteral("BytesPerSector"))->number;
        const quint64 perCluster = boot->field(QStringLiteral("SectorsPerCluster"))->number;
        QCOMPARE(QString::number(bps), reported(info.out, QStringLiteral("Sector Size:")));
        QCOMPARE(QString::number(bps * perCluster), reported(info.out, QStringLiteral("Cluster Size:")));
        // The division drops a last incomplete cluster: 32767 sectors in clusters of 8 would be
        // 4095 clusters.
        QCOMPARE(QString::number(boot->field(QStringLiteral("TotalSectors"))->number / perCluster),
                 reported(info.out, QStringLiteral("Volume Size in Clusters:")));
        QCOMPARE(value(*boot, QStringLiteral("MftClusterNumber")),
                 reported(info.out, QStringLiteral("LCN of Data Attribute for FILE_MFT:")));
        QCOMPARE(value(*boot, QStringLiteral("MftMirrClusterNumber")),
                 reported(info.out, QStringLiteral("LCN of Data Attribute for File_MFTMirr:")));
        // A negative count of clusters per record means 2^-n bytes.
        const qint8 record = qint8(boot->field(QStringLiteral("ClustersPerFileRecordSegment"))->number);
        QCOMPARE(QString::number(record < 0 ? 1 << -record : record * bps * perCluster),
                 reported(info.out, QStringLiteral("MFT Record Size:")));
        for (const Field &f : backup->fields)
            QVERIFY2(f.problems.isEmpty(), qPrintable(f.name));
    }

    // An ISO 9660 image's primary volume descriptor as isoinfo -d reads it.
    void isoAsIsoinfoReadsIt()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("content")));
        QFile file(dir.filePath(QStringLiteral("content/a.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("structures\n") > 0);
        // Closing writes out the buffered text, so genisoimage finds the whole file on disk.
        file.close();
        const QString image = dir.filePath(QStringLiteral("disc.iso"));
        DISK_TOOL("genisoimage", QStringLiteral("-quiet"), QStringLiteral("-V"), QStringLiteral("DISC_ONE"),
                  QStringLiteral("-publisher"), QStringLiteral("Morvanex tests"), QStringLiteral("-p"), QStringLiteral("Preparer"),
                  QStringLiteral("-A"), QStringLiteral("Application"), QStringLiteral("-o"), image, dir.filePath(QStringLiteral("content")));
        MemoryChunkReader memory;
        const DiskMap map = readImage(memory, image);
        const Structure *pvd = findStructure(map, Structure::Kind::IsoPrimaryVolumeDescriptor);
        QVERIFY(pvd);
        // ISO 9660 leaves the first 16 sectors of 2048 bytes to the system, so the descriptors
        // begin at 16 * 2048 = 32768.
        QCOMPARE(pvd->offset, 32768);
        const ToolRun info = runSystemTool(QStringLiteral("isoinfo"), {QStringLiteral("-d"), QStringLiteral("-i"), image});
        QVERIFY2(info.succeeded(), info.report().constData());
        // The volume descriptor stores VolumeSpaceSize twice, once in each byte order. Both
        // decoded fields are held against the same line of the report, so a copy read in the wrong
        // order fails.
        const QList<std::pair<const char *, const char *>> pairs = {
            {"SystemIdentifier", "System id:"},
            {"VolumeIdentifier", "Volume id:"},
            {"VolumeSetIdentifier", "Volume set id:"},
            {"PublisherIdentifier", "Publisher id:"},
            {"DataPreparerIdentifier", "Data preparer id:"},
            {"ApplicationIdentifier", "Application id:"},
            {"VolumeSetSize", "Volume set size is:"},
            {"VolumeSequenceNumber", "Volume set sequence number is:"},
            {"LogicalBlockSize", "Logical block size is:"},
            {"VolumeSpaceSize", "Volume size is:"},
            {"VolumeSpaceSize (big-endian)", "Volume size is:"},
        };
        for (const auto &[field, label] : pairs)
            QCOMPARE(value(*pvd, QLatin1String(field)) + QLatin1Char(' ') + QLatin1String(field),
                     reported(info.out, QLatin1String(label)) + QLatin1Char(' ') + QLatin1String(field));
    }

    // A typed value becomes the field's bytes, or is refused, by what the field holds.
    void typedValues_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("refusal");
        const int none = int(Refusal::None);
        // Numbers are stored lowest byte first in 8 bytes: 4096 is 0x1000 and becomes 00 10 and
        // six zeros. The next row's 0x800 becomes 00 08 in the same way.
        QTest::newRow("number") << "StartingLBA" << "4096" << QByteArray::fromHex("0010000000000000") << none;
        QTest::newRow("hex number") << "StartingLBA" << "0x800" << QByteArray::fromHex("0008000000000000") << none;
        QTest::newRow("not a number") << "StartingLBA" << "12z" << QByteArray() << int(Refusal::NotParsed);
        // The name field has 72 bytes, or 36 UTF-16 units. Three letters take 6 bytes and zeros
        // fill the other 66; the 37 letters of the next row are one too many. The length 6 is
        // given because the literal contains zero bytes.
        QTest::newRow("name") << "PartitionName" << "EFI" << QByteArray("E\0F\0I\0", 6) + QByteArray(66, '\0') << none;
        QTest::newRow("name too long") << "PartitionName" << QString(37, QLatin1Char('x')) << QByteArray() << int(Refusal::DoesNotFit);
        // The first three groups of a GUID are stored lowest byte first, the last two as written:
        // 0FC63DAF becomes AF 3D C6 0F, while 8E79 stays 8E 79.
        QTest::newRow("GUID") << "UniquePartitionGUID" << "0FC63DAF-8483-4772-8E79-3D69D8477DE4"
                              << QByteArray::fromHex("AF3DC60F838472478E793D69D8477DE4") << none;
        QTest::newRow("short GUID") << "UniquePartitionGUID" << "0FC63DAF-8483" << QByteArray() << int(Refusal::NotParsed);
    }
    void typedValues()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QByteArray, bytes);
        QFETCH(int, refusal);
        // Filled with 0x11 and not with zeros, so the fields hold old content that the encoded
        // bytes have to replace completely, padding included.
        QByteArray entry(128, '\x11');
        const QList<Field> fields = decode(Layouts_gptEntry(), entry, 0, Units{});
        const Field *f = nullptr;
        for (const Field &candidate : fields) {
            if (candidate.name == field)
                f = &candidate;
        }
        QVERIFY(f);
        const Encoded encoded = encodeValue(*f, typed);
        QCOMPARE(int(encoded.refusal), refusal);
        QCOMPARE(encoded.bytes, bytes);
        // A value that was accepted is put into the entry and decoded again, which checks that
        // encodeValue and decode agree on the form of the field.
        if (encoded.ok()) {
            entry.replace(int(f->offset), int(f->size), encoded.bytes);
            const QList<Field> again = decode(Layouts_gptEntry(), entry, 0, Units{});
            for (const Field &candidate : again) {
                // The hexadecimal input is left out because numbers are shown in decimal: 0x800
                // would come back as 2048.
                if (candidate.name == field && !typed.startsWith(QLatin1String("0x")))
                    QCOMPARE(candidate.value, typed);
            }
        }
    }

private:
    // Only declared here, as layouts.h is included after the class; the definition follows that
    // include.
    static const Layout &Layouts_gptEntry();
};

#include "core/structures/layouts.h"
const Layout &TestDiskStructures::Layouts_gptEntry() { return Structures::Layouts::gptEntry(); }

// A test whose DISK_TOOL program is not installed ends as skipped, so a run without failures does
// not mean that each format was compared.
QTEST_GUILESS_MAIN(TestDiskStructures)
#include "tst_disk_structures.moc"
