// SPDX-License-Identifier: GPL-3.0-or-later
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

#include "core/rescue/device_imager.h"
#include "platform/rescue_io.h"
#include "support/failing_disk.h"
#include "support/file_helpers.h"
#include "support/random_bytes.h"
#include "support/system_tool.h"

using Ranges = QList<QPair<qint64, qint64>>; // [from, to)
using Weak = QHash<qint64, int>;             // sector: how many reads of it fail first

namespace {

constexpr qint64 Sector = 512;

// A disk in memory whose chosen sectors fail every read that covers them, and whose weak
// sectors fail only their first few reads. Every read is recorded.
struct FakeDisk {
    QByteArray bytes;
    QSet<qint64> bad;
    Weak weak;
    Ranges reads;

    DeviceImager::Read reader()
    {
        return [this](qint64 offset, char *buffer, qint64 length) {
            reads << qMakePair(offset, offset + length);
            bool fails = false;
            for (qint64 s = offset / Sector; s < (offset + length) / Sector; ++s) {
                if (bad.contains(s))
                    fails = true;
                if (weak.value(s) > 0) {
                    --weak[s];
                    fails = true;
                }
            }
            ReadResult result;
            if (fails) {
                result.status = IoStatus::fromErrno(EIO);
                return result;
            }
            result.count = std::min<qint64>(length, bytes.size() - offset);
            std::memcpy(buffer, bytes.constData() + offset, size_t(result.count));
            return result;
        };
    }
};

// The map's areas of status, as [from, to) ranges.
Ranges areasOf(const RescueMap &map, RescueMap::Status status)
{
    Ranges out;
    for (const RescueMap::Area &a : map.areas()) {
        if (a.status == status)
            out << qMakePair(a.pos, a.end());
    }
    return out;
}

// The sectors [from, to) of a set of sectors, joined into ranges of bytes.
Ranges rangesOf(QList<qint64> sectors)
{
    std::sort(sectors.begin(), sectors.end());
    Ranges out;
    for (const qint64 s : sectors) {
        if (!out.isEmpty() && out.back().second == s * Sector)
            out.back().second += Sector;
        else
            out << qMakePair(s * Sector, (s + 1) * Sector);
    }
    return out;
}

// The map written on disk at path.
std::optional<RescueMap> mapOnDisk(const QString &path)
{
    return RescueMap::parse(readFile(path));
}

// What the image must hold: the disk's bytes, zeros where the ranges failed.
QByteArray expectedImage(const QByteArray &disk, const Ranges &bad)
{
    QByteArray image = disk;
    for (const auto &[from, to] : bad)
        std::memset(image.data() + from, 0, size_t(to - from));
    return image;
}

struct Run {
    DeviceImager::Outcome outcome;
    RescueMap map;
};

Run image(FakeDisk &disk, const QString &imagePath, int retries, qint64 blockSize,
          const DeviceImager::Progress &progress = {})
{
    const QString mapPath = rescueMapPath(imagePath);
    ImagingStart start = imagingStart(mapPath, disk.bytes.size());
    Opened<UniqueFd> fd = RescueFiles::openImage(imagePath, disk.bytes.size(), !start.resumed);
    if (!fd)
        qFatal("cannot open the image");
    DeviceImager::Setup setup;
    setup.read = disk.reader();
    setup.imageFd = fd.object->get();
    setup.mapPath = mapPath;
    setup.writer = QStringLiteral("tst_device_imager");
    setup.blockSize = blockSize;
    setup.progressIntervalMs = 0;
    setup.retries = [retries] { return retries; };
    DeviceImager imager(setup, std::move(start.map));
    const DeviceImager::Outcome outcome = imager.run(progress);
    return {outcome, imager.map()};
}

} // namespace

// Copying a device past its bad sectors: what the image holds, what the map says, and how a
// copy goes on after a cancel or a kill, over a disk in memory and over a real failing disk.
class TestDeviceImager : public QObject
{
    Q_OBJECT
private slots:
    void passes_data()
    {
        QTest::addColumn<int>("sectors");
        QTest::addColumn<QList<qint64>>("bad");
        QTest::addColumn<Weak>("weak");
        QTest::addColumn<int>("retries");
        QTest::addColumn<QList<qint64>>("unreadable"); // what stays bad in the end

        QTest::newRow("healthy") << 512 << QList<qint64>{} << Weak{} << 0 << QList<qint64>{};
        QTest::newRow("one sector inside a block") << 512 << QList<qint64>{77} << Weak{} << 0 << QList<qint64>{77};
        QTest::newRow("a run across two blocks")
            << 512 << QList<qint64>{126, 127, 128, 129, 130} << Weak{} << 0 << QList<qint64>{126, 127, 128, 129, 130};
        QTest::newRow("two apart in one block: the inside is scraped")
            << 512 << QList<qint64>{140, 141, 150} << Weak{} << 0 << QList<qint64>{140, 141, 150};
        QTest::newRow("the first and the last sector") << 512 << QList<qint64>{0, 511} << Weak{} << 0
                                                        << QList<qint64>{0, 511};
        QTest::newRow("a whole block") << 512 << [] {
            QList<qint64> all;
            for (qint64 s = 256; s < 384; ++s)
                all << s;
            return all;
        }() << Weak{} << 0 << [] {
            QList<qint64> all;
            for (qint64 s = 256; s < 384; ++s)
                all << s;
            return all;
        }();
        QTest::newRow("a device that ends inside a block") << 300 << QList<qint64>{299} << Weak{} << 0
                                                           << QList<qint64>{299};
        // A weak sector fails the block read and the sector read of the trimming.
        QTest::newRow("weak, no retry") << 512 << QList<qint64>{} << Weak{{200, 2}} << 0 << QList<qint64>{200};
        QTest::newRow("weak, read on the retry") << 512 << QList<qint64>{} << Weak{{200, 2}} << 1 << QList<qint64>{};
        QTest::newRow("weaker than the retries") << 512 << QList<qint64>{} << Weak{{200, 4}} << 1 << QList<qint64>{200};
        QTest::newRow("read on the second retry") << 512 << QList<qint64>{} << Weak{{200, 3}} << 3
                                                  << QList<qint64>{};
    }

    void passes()
    {
        QFETCH(int, sectors);
        QFETCH(QList<qint64>, bad);
        QFETCH(Weak, weak);
        QFETCH(int, retries);
        QFETCH(QList<qint64>, unreadable);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        FakeDisk disk{randomBytes(sectors * Sector, 20270104), QSet<qint64>(bad.begin(), bad.end()), weak, {}};
        const QString imagePath = dir.filePath(QStringLiteral("disk.img"));
        const Run run = image(disk, imagePath, retries, 128 * Sector);
        QCOMPARE(run.outcome.end, DeviceImager::End::Finished);

        const Ranges expectedBad = rangesOf(unreadable);
        QCOMPARE(areasOf(run.map, RescueMap::BadSector), expectedBad);
        QCOMPARE(run.map.bytes(RescueMap::Finished), sectors * Sector - qint64(unreadable.size()) * Sector);
        QVERIFY(readFile(imagePath) == expectedImage(disk.bytes, expectedBad));
        const std::optional<RescueMap> saved = mapOnDisk(rescueMapPath(imagePath));
        QVERIFY(saved);
        QVERIFY(saved->areas() == run.map.areas());
        QCOMPARE(saved->phase(), RescueMap::Done);
    }

    // Starting again with the same image and map reads only what is not finished: the
    // bytes the image already holds are neither read nor written again.
    void goesOnWithWhatIsLeft()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        FakeDisk disk{randomBytes(1024 * Sector, 20270104), {}, {}, {}};
        const QString imagePath = dir.filePath(QStringLiteral("disk.img"));
        RescueMap map(disk.bytes.size());
        map.setStatus(0, 300 * Sector, RescueMap::Finished);
        map.setStatus(600 * Sector, 100 * Sector, RescueMap::Finished);
        map.setStatus(800 * Sector, 8 * Sector, RescueMap::BadSector);
        writeFile(rescueMapPath(imagePath), map.toText(QStringLiteral("test")));
        // What the image holds already: not the disk's bytes, so that a copy would show.
        writeFile(imagePath, QByteArray(disk.bytes.size(), char(0xee)));

        const Run run = image(disk, imagePath, 0, 64 * Sector);
        QCOMPARE(run.outcome.end, DeviceImager::End::Finished);
        for (const auto &[from, to] : disk.reads) {
            QVERIFY2(to <= 300 * Sector || from >= 300 * Sector, "read what was finished");
            QVERIFY2(to <= 600 * Sector || from >= 700 * Sector, "read what was finished");
            QVERIFY2(to <= 800 * Sector || from >= 808 * Sector, "read a bad sector without a retry");
        }
        const QByteArray image = readFile(imagePath);
        QCOMPARE(image.left(300 * Sector), QByteArray(300 * Sector, char(0xee)));
        QCOMPARE(image.mid(300 * Sector, 300 * Sector), disk.bytes.mid(300 * Sector, 300 * Sector));
        QCOMPARE(image.mid(600 * Sector, 100 * Sector), QByteArray(100 * Sector, char(0xee)));
        QCOMPARE(image.mid(808 * Sector), disk.bytes.mid(808 * Sector));
        QCOMPARE(areasOf(run.map, RescueMap::BadSector), (Ranges{{800 * Sector, 808 * Sector}}));
    }

    // Cancel at any moment leaves a map whose finished areas the image holds; going on from
    // there ends as one run to the end does.
    void cancelLeavesAnAgreeingPair_data()
    {
        QTest::addColumn<int>("cancelAt"); // the progress report that cancels
        QTest::newRow("first block") << 1;
        QTest::newRow("copying") << 5;
        QTest::newRow("trimming") << 12;
        QTest::newRow("scraping") << 40;
    }

    void cancelLeavesAnAgreeingPair()
    {
        QFETCH(int, cancelAt);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QList<qint64> bad{70, 71, 90, 200, 201, 202, 650};
        FakeDisk disk{randomBytes(1024 * Sector, 20270104), QSet<qint64>(bad.begin(), bad.end()), {}, {}};
        const QString imagePath = dir.filePath(QStringLiteral("disk.img"));
        int reports = 0;
        const Run cancelled = image(disk, imagePath, 0, 64 * Sector,
                                    [&](const ImagingSnapshot &) { return ++reports < cancelAt; });
        QCOMPARE(cancelled.outcome.end, DeviceImager::End::Cancelled);
        const std::optional<RescueMap> saved = mapOnDisk(rescueMapPath(imagePath));
        QVERIFY(saved);
        QVERIFY(saved->areas() == cancelled.map.areas());
        QVERIFY(saved->phase() != RescueMap::Done);
        QVERIFY(saved->bytes(RescueMap::NonTried) + saved->bytes(RescueMap::NonTrimmed)
                    + saved->bytes(RescueMap::NonScraped) > 0);
        const QByteArray partial = readFile(imagePath);
        for (const auto &[from, to] : areasOf(*saved, RescueMap::Finished))
            QVERIFY(partial.mid(from, to - from) == disk.bytes.mid(from, to - from));

        const Run rest = image(disk, imagePath, 0, 64 * Sector);
        QCOMPARE(rest.outcome.end, DeviceImager::End::Finished);
        QCOMPARE(areasOf(rest.map, RescueMap::BadSector), rangesOf(bad));
        QVERIFY(readFile(imagePath) == expectedImage(disk.bytes, rangesOf(bad)));
    }

    // A map the image cannot be written beside: the copy stops with the system's reason and
    // says it was the map.
    void mapThatCannotBeWritten()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        FakeDisk disk{randomBytes(64 * Sector, 20270104), {}, {}, {}};
        const QString imagePath = dir.filePath(QStringLiteral("disk.img"));
        QVERIFY(QDir().mkpath(rescueMapPath(imagePath) + QStringLiteral("/in-the-way")));
        const Run run = image(disk, imagePath, 0, 64 * Sector);
        QCOMPARE(run.outcome.end, DeviceImager::End::Failed);
        QVERIFY(run.outcome.mapFailed);
        QCOMPARE(run.outcome.status.error(), EISDIR);
        // No temporary file is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{QStringLiteral("disk.img")});
    }

    // --- A real failing disk: a loop device over a FUSE file that fails reads ---------------

    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_source = randomBytes(DiskSize, 20270104);
        m_backing = m_dir.filePath(QStringLiteral("backing"));
        writeFile(m_backing, m_source);
        m_disk = std::make_unique<FailingDisk>();
        if (!m_disk->make(m_backing, BadBytes, m_dir.filePath(QStringLiteral("fuse"))))
            m_skip = m_disk->error;
    }

    void cleanupTestCase() { m_disk.reset(); }

    // Every readable byte of the image is the disk's, the bad areas are zeros and "-" in the
    // map, and ddrescue's own tool reads the map with the same totals.
    void imagesAFailingDisk()
    {
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString imagePath = dir.filePath(QStringLiteral("disk.img"));
        DirectDeviceReader::Opened device = DirectDeviceReader::open(m_disk->loop.path);
        QVERIFY(device);
        QCOMPARE(device.object->length(), DiskSize);
        Opened<UniqueFd> fd = RescueFiles::openImage(imagePath, DiskSize, true);
        QVERIFY(fd);
        DeviceImager::Setup setup;
        const DirectDeviceReader *reader = device.object.get();
        setup.read = [reader](qint64 offset, char *buffer, qint64 length) {
            return reader->readAt(offset, buffer, length);
        };
        setup.imageFd = fd.object->get();
        setup.mapPath = rescueMapPath(imagePath);
        setup.writer = QStringLiteral("tst_device_imager");
        setup.sectorSize = reader->sectorSize();
        setup.blockSize = qint64(1) << 20;
        DeviceImager imager(setup, RescueMap(DiskSize));
        QCOMPARE(imager.run({}).end, DeviceImager::End::Finished);
        checkImage(imagePath);
    }

    // A copy killed with SIGKILL at any moment and started again ends with the image and the
    // map of a copy that ran to its end at once.
    void killedAndStartedAgain_data()
    {
        QTest::addColumn<int>("killAt");      // the read of the device the copy dies in
        QTest::addColumn<int>("mapInterval"); // milliseconds between maps
        QTest::newRow("first read, before any map") << 1 << 0;
        QTest::newRow("copying, a map after each read") << 20 << 0;
        QTest::newRow("copying, no map yet") << 20 << 600000;
        QTest::newRow("trimming, a map after each read") << 60 << 0;
        QTest::newRow("trimming, no map yet") << 60 << 600000;
        QTest::newRow("scraping, a map after each read") << 140 << 0;
    }

    void killedAndStartedAgain()
    {
        QFETCH(int, killAt);
        QFETCH(int, mapInterval);
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString whole = dir.filePath(QStringLiteral("whole.img"));
        QCOMPARE(child(whole, 0, mapInterval), 0);
        const QString killed = dir.filePath(QStringLiteral("killed.img"));
        QCOMPARE(child(killed, killAt, mapInterval), -SIGKILL);
        if (mapInterval == 0 && killAt > 1) {
            // It died with work left, and its map says so.
            const std::optional<RescueMap> map = mapOnDisk(rescueMapPath(killed));
            QVERIFY(map);
            QVERIFY(map->phase() != RescueMap::Done);
        }
        QCOMPARE(child(killed, 0, mapInterval), 0);
        QVERIFY(readFile(killed) == readFile(whole));
        const std::optional<RescueMap> a = mapOnDisk(rescueMapPath(killed));
        const std::optional<RescueMap> b = mapOnDisk(rescueMapPath(whole));
        QVERIFY(a && b);
        QVERIFY(a->areas() == b->areas());
        checkImage(killed);
    }

    // GNU ddrescue goes on from the map of a copy that was killed, without complaint, and
    // ends where we would have.
    void ddrescueGoesOnFromOurMap()
    {
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        if (QStandardPaths::findExecutable(QStringLiteral("ddrescue")).isEmpty())
            QSKIP("ddrescue is not installed (package gddrescue)");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString imagePath = dir.filePath(QStringLiteral("disk.img"));
        QCOMPARE(child(imagePath, 60, 0), -SIGKILL);
        const ToolRun rescue = runSystemTool(QStringLiteral("ddrescue"),
                                             {QStringLiteral("-d"), QStringLiteral("-q"), m_disk->loop.path, imagePath,
                                              rescueMapPath(imagePath)});
        QVERIFY2(rescue.succeeded(), rescue.report().constData());
        QVERIFY2(rescue.err.isEmpty(), rescue.report().constData());
        checkImage(imagePath);
    }

    // A map that GNU ddrescue wrote reads as its areas, and a copy that starts from it has
    // nothing left to read.
    void readsTheMapDdrescueWrites()
    {
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        if (QStandardPaths::findExecutable(QStringLiteral("ddrescue")).isEmpty())
            QSKIP("ddrescue is not installed (package gddrescue)");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString imagePath = dir.filePath(QStringLiteral("disk.img"));
        const ToolRun rescue = runSystemTool(QStringLiteral("ddrescue"),
                                             {QStringLiteral("-d"), QStringLiteral("-q"), m_disk->loop.path, imagePath,
                                              rescueMapPath(imagePath)});
        QVERIFY2(rescue.succeeded(), rescue.report().constData());
        const ImagingStart start = imagingStart(rescueMapPath(imagePath), DiskSize);
        QVERIFY(start.resumed);
        QCOMPARE(areasOf(start.map, RescueMap::BadSector), BadBytes);
        QCOMPARE(start.map.phase(), RescueMap::Done);

        FakeDisk nothingRead{m_source, {}, {}, {}};
        const Run run = image(nothingRead, imagePath, 0, qint64(1) << 20);
        QCOMPARE(run.outcome.end, DeviceImager::End::Finished);
        QCOMPARE(nothingRead.reads, Ranges{});
        checkImage(imagePath);
    }

private:
    static constexpr qint64 DiskSize = qint64(8) << 20;
    // Page-aligned where the cache of the loop device could read more than asked.
    inline static const Ranges BadBytes{
        {qint64(1) << 20, (qint64(1) << 20) + 4096},
        {(qint64(3) << 20) + 512, (qint64(3) << 20) + 1024}, // one sector
        {(qint64(4) << 20) - 1024, (qint64(4) << 20) + 1536}, // across a block's edge
        {DiskSize - 512, DiskSize},                           // the last sector
    };

    // The copy in a process of its own; its exit code, or minus the signal that killed it.
    int child(const QString &imagePath, int killAt, int mapInterval)
    {
        QProcess process;
        process.start(QStringLiteral(MORVANEX_IMAGING_CHILD),
                      {m_disk->loop.path, imagePath, QString::number(killAt), QString::number(mapInterval),
                       QStringLiteral("0")});
        if (!process.waitForStarted() || !process.waitForFinished(120000))
            return 1000;
        if (process.exitStatus() == QProcess::CrashExit)
            return -process.exitCode(); // Qt gives the signal as the code of a crash
        return process.exitCode();
    }

    // The image of the failing disk: cmp finds every good area equal to the disk's, the bad
    // areas hold zeros, and the map beside it names them; ddrescuelog accepts it and counts
    // what we count.
    void checkImage(const QString &imagePath)
    {
        const QByteArray image = readFile(imagePath);
        QCOMPARE(image.size(), DiskSize);
        qint64 good = 0;
        for (const auto &[from, to] : BadBytes) {
            if (from > good) {
                const ToolRun cmp = runSystemTool(QStringLiteral("cmp"),
                                                  {QStringLiteral("--ignore-initial=%1").arg(good),
                                                   QStringLiteral("--bytes=%1").arg(from - good), imagePath, m_backing});
                QVERIFY2(cmp.succeeded(), cmp.report().constData());
            }
            QCOMPARE(image.mid(from, to - from), QByteArray(to - from, '\0'));
            good = to;
        }
        const std::optional<RescueMap> map = mapOnDisk(rescueMapPath(imagePath));
        QVERIFY(map);
        QCOMPARE(areasOf(*map, RescueMap::BadSector), BadBytes);
        QCOMPARE(map->bytes(RescueMap::Finished) + map->bytes(RescueMap::BadSector), DiskSize);

        const ToolRun totals = runSystemTool(QStringLiteral("ddrescuelog"), {QStringLiteral("-t"), rescueMapPath(imagePath)});
        if (!totals.installed)
            return;
        QVERIFY2(totals.succeeded(), totals.report().constData());
        QVERIFY2(totals.out.simplified().contains("bad-sector: " + QByteArray::number(map->bytes(RescueMap::BadSector)) + " B, in "
                                                  + QByteArray::number(BadBytes.size()) + " area(s)"),
                 totals.out.constData());
        const ToolRun list = runSystemTool(QStringLiteral("ddrescuelog"),
                                           {QStringLiteral("-b512"), QStringLiteral("--list-blocks=-"), rescueMapPath(imagePath)});
        QVERIFY2(list.succeeded(), list.report().constData());
        QByteArray sectors;
        for (const auto &[from, to] : BadBytes) {
            for (qint64 s = from / Sector; s < to / Sector; ++s)
                sectors += QByteArray::number(s) + '\n';
        }
        QCOMPARE(list.out, sectors);
    }

    QTemporaryDir m_dir;
    QByteArray m_source;
    QString m_backing;
    std::unique_ptr<FailingDisk> m_disk;
    QString m_skip;
};

QTEST_GUILESS_MAIN(TestDeviceImager)
#include "tst_device_imager.moc"
