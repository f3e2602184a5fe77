// SPDX-License-Identifier: GPL-3.0-or-later
// Skip-zero over a file document and over a device document, through the one scan both
// take: where the byte found lies, whether the device has to show another sector for it
// (and how many slices that took, each a tick of the progress window), and the read that
// fails.

#include <QTest>
#include <cstring>

#include "core/document/skip_zero.h"
#include "core/document/slice_scan.h"
#include "core/document/zero_scan.h"
#include "support/memory_document.h"

namespace {

constexpr qint64 Sector = 512;
constexpr qint64 Chunk = ZeroScan::FileChunkLength;
constexpr qint64 Slice = qint64(SliceScan::SliceSectors) * Sector;

// A device in memory: the whole device is the scan space, one sector of it is held as the
// editable bytes, whose edits stay there until saved.
class MemoryDeviceDocument : public MemoryDocument
{
public:
    MemoryDeviceDocument(const QByteArray &device, qint64 sector)
        : MemoryDocument(device.mid(sector * Sector, Sector), Kind::Device), deviceBytes(device),
          sectorOffset(sector * Sector)
    {
    }
    QByteArray deviceBytes;
    qint64 sectorOffset;
    qint64 failScanAt = -1; // a device read that reaches this offset fails with EIO

    qint64 scanSize() const override { return deviceBytes.size(); }
    qint64 scanOrigin() const override { return sectorOffset; }
    int scanUnit() const override { return int(Sector); }
    ChunkReader scanReader() const override
    {
        return [this](qint64 offset, char *buffer, qint64 length) {
            ReadResult result;
            if (failScanAt >= 0 && offset <= failScanAt && failScanAt < offset + length) {
                result.status = IoStatus::fromErrno(EIO);
                return result;
            }
            result.count = std::clamp<qint64>(deviceBytes.size() - offset, 0, length);
            std::memcpy(buffer, deviceBytes.constData() + offset, size_t(result.count));
            return result;
        };
    }
};

// size bytes of 0 with the byte 1 at each of the offsets.
QByteArray zerosWith(qint64 size, const QList<qint64> &offsets)
{
    QByteArray bytes(size, '\0');
    for (const qint64 at : offsets)
        bytes[at] = 1;
    return bytes;
}

struct Outcome {
    SkipZero::Step::Kind kind = SkipZero::Step::Kind::End;
    qint64 offset = -1;     // scan offset found
    qint64 editable = -1;   // its editable offset, -1 outside the editable bytes
    int slices = 0;         // next() calls that went on
    qint64 failedAt = -1;
};

Outcome runScan(const Document &document, qint64 start, qint64 pageStart)
{
    Outcome outcome;
    SkipZero scan(document, start, pageStart);
    SkipZero::Step step = scan.first();
    while (step.kind == SkipZero::Step::Kind::Continue) {
        step = scan.next();
        if (step.kind == SkipZero::Step::Kind::Continue)
            ++outcome.slices;
    }
    outcome.kind = step.kind;
    outcome.offset = step.offset;
    outcome.failedAt = step.failedAt;
    if (step.kind == SkipZero::Step::Kind::Found)
        outcome.editable = scan.editableOffset(step.offset);
    return outcome;
}

} // namespace

class TestSkipZeroDocuments : public QObject
{
    Q_OBJECT
private slots:
    void file_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("pageStart");
        QTest::addColumn<qint64>("found"); // -1: nothing found

        QTest::newRow("run of zeros at the start") << zerosWith(4096, {1000}) << 0LL << 0LL << 1000LL;
        QTest::newRow("caret on a non-zero byte") << zerosWith(4096, {7, 1000}) << 7LL << 0LL << 7LL;
        QTest::newRow("last byte after a run to the end") << zerosWith(4096, {4095}) << 100LL << 0LL << 4095LL;
        QTest::newRow("zeros to the end wrap to the start") << zerosWith(4096, {5}) << 3000LL << 2048LL << 5LL;
        QTest::newRow("the byte just before the page") << zerosWith(4096, {2047}) << 3000LL << 2048LL << 2047LL;
        QTest::newRow("only on the page before the caret") << zerosWith(4096, {2500}) << 3000LL << 2048LL << -1LL;
        QTest::newRow("none found") << zerosWith(4096, {}) << 100LL << 0LL << -1LL;
        QTest::newRow("empty file") << QByteArray() << 0LL << 0LL << -1LL;
        QTest::newRow("last byte of the first chunk") << zerosWith(Chunk + 100, {Chunk - 1}) << 0LL << 0LL
                                                      << Chunk - 1;
        QTest::newRow("first byte of the second chunk") << zerosWith(Chunk + 100, {Chunk}) << 0LL << 0LL << Chunk;
        QTest::newRow("across chunks, wrapped") << zerosWith(2 * Chunk + 10, {Chunk + 1}) << 2 * Chunk << 2 * Chunk
                                                << Chunk + 1;
    }
    void file()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, start);
        QFETCH(qint64, pageStart);
        QFETCH(qint64, found);
        MemoryDocument document(bytes);
        const Outcome outcome = runScan(document, start, pageStart);
        QCOMPARE(outcome.kind, found < 0 ? SkipZero::Step::Kind::End : SkipZero::Step::Kind::Found);
        QCOMPARE(outcome.offset, found);
        if (found >= 0)
            QCOMPARE(outcome.editable, found);
        QCOMPARE(outcome.slices, 0); // a file is looked through at once
    }

    void device_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("sector"); // on screen
        QTest::addColumn<qint64>("start");  // in the sector
        QTest::addColumn<QByteArray>("edit"); // written over the sector's start, not saved
        QTest::addColumn<qint64>("found");    // device offset; -1: nothing found
        QTest::addColumn<bool>("otherSector");
        QTest::addColumn<int>("slices");

        const qint64 size = 3 * Slice + 50 * Sector;
        QTest::newRow("later in the sector on screen")
            << zerosWith(size, {3 * Sector + 300}) << 3LL << 10LL << QByteArray() << 3 * Sector + 300 << false << 0;
        QTest::newRow("caret on a non-zero byte")
            << zerosWith(size, {3 * Sector + 10}) << 3LL << 10LL << QByteArray() << 3 * Sector + 10 << false << 0;
        QTest::newRow("before the caret in the sector: never wraps")
            << zerosWith(size, {3 * Sector + 5}) << 3LL << 10LL << QByteArray() << -1LL << false << 3;
        QTest::newRow("the next sector's first byte")
            << zerosWith(size, {4 * Sector}) << 3LL << 0LL << QByteArray() << 4 * Sector << true << 0;
        QTest::newRow("a later sector, first slice")
            << zerosWith(size, {9000 * Sector + 17}) << 3LL << 0LL << QByteArray() << 9000 * Sector + 17 << true << 0;
        QTest::newRow("last byte of the first slice")
            << zerosWith(size, {4 * Sector + Slice - 1}) << 3LL << 0LL << QByteArray() << 4 * Sector + Slice - 1
            << true << 0;
        QTest::newRow("first byte of the second slice")
            << zerosWith(size, {4 * Sector + Slice}) << 3LL << 0LL << QByteArray() << 4 * Sector + Slice << true << 1;
        QTest::newRow("the device's last byte")
            << zerosWith(size, {size - 1}) << 0LL << 0LL << QByteArray() << size - 1 << true << 3;
        QTest::newRow("none to the end of the device")
            << zerosWith(size, {Sector}) << 2LL << 0LL << QByteArray() << -1LL << false << 3;
        QTest::newRow("on the last sector")
            << zerosWith(size, {Sector}) << size / Sector - 1 << 0LL << QByteArray() << -1LL << false << 0;
        QTest::newRow("an unsaved edit of the sector is found")
            << zerosWith(size, {9 * Sector}) << 3LL << 0LL << QByteArray("\0\0\x07", 3) << 3 * Sector + 2 << false << 0;
        QTest::newRow("a byte cleared by an unsaved edit is passed")
            << zerosWith(size, {3 * Sector + 1, 9 * Sector}) << 3LL << 0LL << QByteArray(4, '\0') << 9 * Sector
            << true << 0;
    }
    void device()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, sector);
        QFETCH(qint64, start);
        QFETCH(QByteArray, edit);
        QFETCH(qint64, found);
        QFETCH(bool, otherSector);
        QFETCH(int, slices);
        MemoryDeviceDocument document(bytes, sector);
        QVERIFY(document.write(0, edit.constData(), edit.size()).ok());
        const Outcome outcome = runScan(document, start, 0);
        QCOMPARE(outcome.kind, found < 0 ? SkipZero::Step::Kind::End : SkipZero::Step::Kind::Found);
        QCOMPARE(outcome.offset, found);
        if (found >= 0)
            QCOMPARE(outcome.editable, otherSector ? -1 : found - sector * Sector);
        QCOMPARE(outcome.slices, slices);
    }

    // A read that fails ends the scan with the system's reason: a file's at once, a
    // device's naming the first sector that cannot be read.
    void failedReads()
    {
        MemoryDocument file(zerosWith(8192, {8000}));
        file.failReadAt = 5000;
        const Outcome fileOutcome = runScan(file, 0, 0);
        QCOMPARE(fileOutcome.kind, SkipZero::Step::Kind::Failed);
        QCOMPARE(fileOutcome.failedAt, -1LL);

        MemoryDeviceDocument device(zerosWith(2 * Slice, {2 * Slice - 1}), 0);
        device.failScanAt = Slice + 7 * Sector + 3;
        const Outcome deviceOutcome = runScan(device, 0, 0);
        QCOMPARE(deviceOutcome.kind, SkipZero::Step::Kind::Failed);
        QCOMPARE(deviceOutcome.failedAt, Slice + 7 * Sector);
    }
};

QTEST_GUILESS_MAIN(TestSkipZeroDocuments)
#include "tst_skip_zero_documents.moc"
