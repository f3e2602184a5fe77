// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>
#include <cerrno>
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

    // Asked to go on, a scan passes over the sectors that cannot be read, names them, and
    // finds what lies after them; no hit is made of bytes across an unreadable sector.
    void goesOnPastUnreadableSectors_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QList<quint64>>("bad");
        QTest::addColumn<QList<qint64>>("needles"); // offsets of the needle
        QTest::addColumn<int>("kind");
        QTest::addColumn<quint64>("offset");
        QTest::addColumn<QList<quint64>>("passed");
        const int forward = int(SliceScan::Direction::Forward), backward = int(SliceScan::Direction::Backward);
        const int found = int(SliceScan::Step::Kind::Found), end = int(SliceScan::Step::Kind::End),
                  failed = int(SliceScan::Step::Kind::Failed);
        QTest::newRow("after two bad sectors in the slice")
            << true << forward << QList<quint64>{10, 11} << QList<qint64>{20 * Sector + 7} << found
            << quint64(20 * Sector + 7) << QList<quint64>{10, 11};
        QTest::newRow("in the next slice") << true << forward << QList<quint64>{100}
                                           << QList<qint64>{qint64(SliceScan::SliceSectors + 5) * Sector} << found
                                           << quint64((SliceScan::SliceSectors + 5) * Sector) << QList<quint64>{100};
        QTest::newRow("not across a bad sector")
            << true << forward << QList<quint64>{30} << QList<qint64>{30 * Sector - 1, 40 * Sector} << found
            << quint64(40 * Sector) << QList<quint64>{30};
        QTest::newRow("across the bad one only: nothing")
            << true << forward << QList<quint64>{30} << QList<qint64>{30 * Sector - 1} << end << quint64(0)
            << QList<quint64>{30};
        QTest::newRow("right before a bad sector") << true << forward << QList<quint64>{31}
                                                   << QList<qint64>{31 * Sector - 3} << found
                                                   << quint64(31 * Sector - 3) << QList<quint64>{31};
        // The slice is read whole before it is looked through: its bad sectors are named.
        QTest::newRow("backwards, in the slice of the bad ones")
            << true << backward << QList<quint64>{9000, 9001} << QList<qint64>{100 * Sector, 9002 * Sector + 1} << found
            << quint64(9002 * Sector + 1) << QList<quint64>{9000, 9001};
        QTest::newRow("backwards past them") << true << backward << QList<quint64>{9000, 9001}
                                             << QList<qint64>{100 * Sector} << found << quint64(100 * Sector)
                                             << QList<quint64>{9000, 9001};
        QTest::newRow("not asked to: the first bad sector ends it")
            << false << forward << QList<quint64>{10, 11} << QList<qint64>{20 * Sector} << failed << quint64(10)
            << QList<quint64>{};
    }

    void goesOnPastUnreadableSectors()
    {
        QFETCH(bool, goOn);
        QFETCH(int, direction);
        QFETCH(QList<quint64>, bad);
        QFETCH(QList<qint64>, needles);
        QFETCH(int, kind);
        QFETCH(quint64, offset);
        QFETCH(QList<quint64>, passed);
        const quint64 sectors = 2 * SliceScan::SliceSectors + 100;
        QByteArray device(qint64(sectors) * Sector, '\0');
        for (const qint64 at : needles)
            device.replace(at, Needle.size(), Needle);
        SliceScan::Setup setup;
        setup.read = [&](qint64 at, char *buffer, qint64 length) {
            ReadResult result;
            for (const quint64 s : bad) {
                if (qint64(s) * Sector < at + length && qint64(s + 1) * Sector > at) {
                    result.status = IoStatus::fromErrno(EIO);
                    return result;
                }
            }
            result.count = std::min<qint64>(length, device.size() - at);
            std::memcpy(buffer, device.constData() + at, size_t(result.count));
            return result;
        };
        setup.test = needleTest(SliceScan::Direction(direction));
        setup.sectorSize = Sector;
        setup.sectorCount = sectors;
        setup.direction = SliceScan::Direction(direction);
        setup.from = direction == int(SliceScan::Direction::Forward) ? 0 : sectors;
        setup.overlap = Needle.size() - 1;
        if (goOn)
            setup.goOn = [] { return true; };
        SliceScan scan(setup);
        SliceScan::Step step;
        do
            step = scan.step();
        while (step.kind == SliceScan::Step::Kind::Continue);
        QCOMPARE(int(step.kind), kind);
        if (step.kind == SliceScan::Step::Kind::Found)
            QCOMPARE(step.offset, offset);
        if (step.kind == SliceScan::Step::Kind::Failed)
            QCOMPARE(step.failedSector, offset);
        QCOMPARE(QList<quint64>(scan.unreadableSectors().begin(), scan.unreadableSectors().end()), passed);
    }
};

QTEST_GUILESS_MAIN(TestSliceScan)
#include "tst_slice_scan.moc"
