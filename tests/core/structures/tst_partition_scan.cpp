// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTemporaryDir>
#include <QTest>

#include "core/structures/partition_scan.h"
#include "support/disk_images.h"
#include "support/memory_chunk_reader.h"

using namespace DiskImages;
using PartitionScan::Hit;

namespace {

constexpr auto &FileSystems = ThreeFileSystems;
constexpr qint64 DiskSize = ThreeFileSystemsDiskSize;

} // namespace

// Scan for Partitions over a disk whose file systems the system's tools made: each is found
// at its offset with its size and label, listed while the table points at it and lost once
// the table is gone.
class TestPartitionScan : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir dir;
    QString disk;

private slots:
    void initTestCase()
    {
        disk = dir.filePath(QStringLiteral("disk.img"));
        const QString problem = makeDiskWithFileSystems(dir.path(), disk);
        if (problem.startsWith(QLatin1String("not installed")))
            QSKIP(qPrintable(problem));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // With the table in place: the two GPT headers and the three file systems, all listed.
    void listedWhileTheTablePointsAtThem()
    {
        MemoryChunkReader memory;
        memory.bytes = readAll(disk);
        const Structures::DiskMap map = Structures::readDisk(memory.reader(), memory.bytes.size());
        const PartitionScan::Result result = PartitionScan::scan(memory.reader(), memory.bytes.size(), map, {});
        QVERIFY(result.status.ok());
        QCOMPARE(result.hits.size(), 5);
        QCOMPARE(result.hits.first().kind, Hit::Kind::GptHeader);
        QCOMPARE(result.hits.first().offset, 512);
        QCOMPARE(result.hits.last().kind, Hit::Kind::GptHeader);
        QCOMPARE(result.hits.last().offset, DiskSize - 512);
        for (const Hit &hit : result.hits)
            QVERIFY2(hit.listed, qPrintable(hit.type));
    }

    // With the table zeroed at both ends: the three file systems, lost, at their offsets
    // with their sizes; blkid confirms each and reads its label.
    void lostOnceTheTableIsGone()
    {
        MemoryChunkReader memory;
        memory.bytes = readAll(disk);
        memory.bytes.replace(0, 2048 * 512, QByteArray(2048 * 512, '\0'));
        memory.bytes.replace(DiskSize - 33 * 512, 33 * 512, QByteArray(33 * 512, '\0'));
        const Structures::DiskMap map = Structures::readDisk(memory.reader(), memory.bytes.size());
        QVERIFY(map.partitions.isEmpty());
        qint64 lastDone = 0;
        const PartitionScan::Result result = PartitionScan::scan(memory.reader(), memory.bytes.size(), map,
                                                                 [&lastDone](qint64 done, qint64 total) {
            lastDone = done;
            return done < total;
        });
        QVERIFY(result.status.ok());
        QVERIFY(lastDone > 0);
        QCOMPARE(result.hits.size(), 3);
        for (int i = 0; i < 3; ++i) {
            Hit hit = result.hits[i];
            QCOMPARE(hit.type, QLatin1String(FileSystems[i].type));
            QCOMPARE(hit.offset, FileSystems[i].offset);
            QCOMPARE(hit.size, FileSystems[i].size);
            QVERIFY(!hit.listed);
            QVERIFY2(PartitionScan::confirmWithBlkid(disk, hit) == true, FileSystems[i].type);
            QCOMPARE(hit.type, QLatin1String(FileSystems[i].type));
            QCOMPARE(hit.label, QLatin1String(FileSystems[i].label));
        }
    }

    // A progress that answers false stops the scan between chunks, with what it found so far.
    void cancelled()
    {
        MemoryChunkReader memory;
        memory.bytes = readAll(disk);
        const PartitionScan::Result result =
            PartitionScan::scan(memory.reader(), memory.bytes.size(), {}, [](qint64, qint64) { return false; });
        QVERIFY(result.cancelled);
        QVERIFY(result.hits.size() < 5);
    }

    // A read that fails ends the scan with the system's reason.
    void failedRead()
    {
        MemoryChunkReader memory;
        memory.bytes = readAll(disk);
        memory.failAt = 40 << 20;
        const PartitionScan::Result result = PartitionScan::scan(memory.reader(), memory.bytes.size(), {}, {});
        QVERIFY(!result.status.ok());
    }
};

QTEST_GUILESS_MAIN(TestPartitionScan)
#include "tst_partition_scan.moc"
