// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>
#include <algorithm>
#include <cstring>

#include "core/document/slice_scan.h"
#include "support/memory_chunk_reader.h"
#include "support/english_reason.h"

namespace {

constexpr int Sector = 512;
const QByteArray Needle("MVX");

// Forward: the first place of the needle that begins in the slice; backward: the last.
SliceScan::Test needleTest(SliceScan::Direction direction)
{
    return [direction](const char *data, qint64 sliceLength, qint64 readLength) -> qint64 {
        const qint64 n = Needle.size();
        if (direction == SliceScan::Direction::Forward) {
            for (qint64 i = 0; i < sliceLength && i + n <= readLength; ++i) {
                if (std::memcmp(data + i, Needle.constData(), size_t(n)) == 0)
                    return i;
            }
        } else {
            for (qint64 i = sliceLength - 1; i >= 0; --i) {
                if (i + n <= readLength && std::memcmp(data + i, Needle.constData(), size_t(n)) == 0)
                    return i;
            }
        }
        return -1;
    };
}

struct Outcome {
    SliceScan::Step::Kind kind;
    quint64 offset = 0;
    int steps = 0;
    quint64 failedSector = 0;
    QString reason;
    QList<QPair<quint64, bool>> advice;
};

Outcome run(const QByteArray &device, SliceScan::Direction direction, quint64 from,
            qint64 failAt = -1)
{
    Outcome outcome;
    MemoryChunkReader memory;
    memory.bytes = device;
    memory.failAt = failAt;
    SliceScan::Setup setup;
    setup.read = memory.reader();
    setup.advise = [&](quint64 offset, quint64, bool willNeed) { outcome.advice << qMakePair(offset, willNeed); };
    setup.test = needleTest(direction);
    setup.sectorSize = Sector;
    setup.sectorCount = quint64(device.size()) / Sector;
    setup.direction = direction;
    setup.from = from;
    setup.overlap = Needle.size() - 1;
    SliceScan scan(setup);
    for (;;) {
        const SliceScan::Step step = scan.step();
        ++outcome.steps;
        if (step.kind != SliceScan::Step::Kind::Continue) {
            outcome.kind = step.kind;
            outcome.offset = step.offset;
            outcome.failedSector = step.failedSector;
            outcome.reason = englishReason(step.status);
            if (!scan.finished())
                qFatal("a scan that stopped must say so");
            return outcome;
        }
    }
}

QByteArray deviceWith(quint64 sectors, const QList<quint64> &needles)
{
    QByteArray device(qsizetype(sectors * Sector), '\0');
    for (const quint64 at : needles)
        device.replace(qsizetype(at), Needle.size(), Needle);
    return device;
}

constexpr quint64 Slice = SliceScan::SliceSectors * Sector; // bytes in a slice

} // namespace

Q_DECLARE_METATYPE(SliceScan::Direction)
Q_DECLARE_METATYPE(SliceScan::Step::Kind)

// Slicing a device: where slices begin and end in both directions, hits across slice and
// sector boundaries, the ends of the device and failed reads.
class TestSliceScan : public QObject
{
    Q_OBJECT
private slots:
    void scan_data()
    {
        QTest::addColumn<quint64>("sectors");
        QTest::addColumn<QList<quint64>>("needles");
        QTest::addColumn<SliceScan::Direction>("direction");
        QTest::addColumn<quint64>("from");
        QTest::addColumn<SliceScan::Step::Kind>("kind");
        QTest::addColumn<quint64>("offset");
        QTest::addColumn<int>("steps");
        using L = QList<quint64>;
        const auto F = SliceScan::Direction::Forward, B = SliceScan::Direction::Backward;
        const auto Found = SliceScan::Step::Kind::Found, End = SliceScan::Step::Kind::End;
        QTest::newRow("forward: in the first slice")
            << quint64(30000) << L{5 * Sector} << F << quint64(1) << Found << quint64(5 * Sector) << 1;
        QTest::newRow("forward: the sector before the start is not looked at")
            << quint64(30000) << L{Sector} << F << quint64(2) << End << quint64(0) << 4;
        QTest::newRow("forward: straddling two slices")
            << quint64(30000) << L{Sector + Slice - 1} << F << quint64(1) << Found << quint64(Sector + Slice - 1) << 1;
        QTest::newRow("forward: straddling a sector boundary in the second slice")
            << quint64(30000) << L{Sector + Slice + 7 * Sector - 2} << F << quint64(1) << Found
            << quint64(Sector + Slice + 7 * Sector - 2) << 2;
        QTest::newRow("forward: in the last sector")
            << quint64(30000) << L{30000 * Sector - 3} << F << quint64(1) << Found << quint64(30000 * Sector - 3) << 4;
        QTest::newRow("forward: from past the last sector")
            << quint64(100) << L{0} << F << quint64(100) << End << quint64(0) << 1;
        QTest::newRow("forward: nothing")
            << quint64(20000) << L{} << F << quint64(0) << End << quint64(0) << 3;
        QTest::newRow("backward: the last of two")
            << quint64(30000) << L{100, 25000 * Sector} << B << quint64(29000) << Found << quint64(25000 * Sector) << 1;
        QTest::newRow("backward: at byte 0 of sector 0")
            << quint64(30000) << L{0} << B << quint64(29000) << Found << quint64(0) << 4;
        QTest::newRow("backward: reaching into the sectors after the slice")
            << quint64(30000) << L{(29000 - SliceScan::SliceSectors) * Sector - 1} << B << quint64(29000) << Found
            << quint64((29000 - SliceScan::SliceSectors) * Sector - 1) << 2;
        QTest::newRow("backward: reaching into the start sector")
            << quint64(30000) << L{29000 * Sector - 1} << B << quint64(29000) << Found << quint64(29000 * Sector - 1) << 1;
        QTest::newRow("backward: from sector 0")
            << quint64(100) << L{0} << B << quint64(0) << End << quint64(0) << 1;
        QTest::newRow("backward: nothing")
            << quint64(20000) << L{} << B << quint64(20000) << End << quint64(0) << 3;
    }
    void scan()
    {
        QFETCH(quint64, sectors);
        QFETCH(QList<quint64>, needles);
        QFETCH(SliceScan::Direction, direction);
        QFETCH(quint64, from);
        const Outcome outcome = run(deviceWith(sectors, needles), direction, from);
        QTEST(outcome.kind, "kind");
        QTEST(outcome.offset, "offset");
        QTEST(outcome.steps, "steps");
    }

    void failedReadNamesItsSector()
    {
        const QByteArray device = deviceWith(30000, {29999 * Sector});
        const quint64 bad = 12345;
        const Outcome outcome = run(device, SliceScan::Direction::Forward, 1, qint64(bad * Sector + 100));
        QCOMPARE(outcome.kind, SliceScan::Step::Kind::Failed);
        QCOMPARE(outcome.failedSector, bad);
        QCOMPARE(outcome.reason, QString::fromLocal8Bit(std::strerror(EIO)));
        QCOMPARE(outcome.steps, 2);
    }

    void nextSliceIsAnnouncedAndTheDoneOneLetGo()
    {
        const Outcome outcome = run(deviceWith(20000, {}), SliceScan::Direction::Forward, 0);
        using A = QList<QPair<quint64, bool>>;
        QCOMPARE(outcome.advice, (A{{Slice, true}, {0, false}, {2 * Slice, true}, {Slice, false},
                                    {2 * Slice, false}}));
    }
};

QTEST_GUILESS_MAIN(TestSliceScan)
#include "tst_slice_scan.moc"
