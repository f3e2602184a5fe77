// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/mount.h>

#include "app/tform1.h"
#include "features/imaging/imaging_window.h"
#include "core/rescue/rescue_map.h"
#include "support/app_fixture.h"
#include "support/failing_disk.h"
#include "support/gui_test_case.h"
#include "support/loop_device.h"
#include "support/random_bytes.h"
#include "support/system_tool.h"
#include "support/test_mounts.h"

// Tools > Save Device Image... in the running program: the command follows the document,
// an image of a failing disk with its map and the summary, going on from a map, and the
// places an image may not be written to.
class TestImaging : public GuiTestCase
{
    Q_OBJECT
private:
    QAction *command() const { return form->findChild<QAction *>(QStringLiteral("saveDeviceImagem")); }

    // Runs the command with the save dialog answering imagePath, and waits for its end: the
    // summary or the refusal that the user reads.
    ScriptedUserServices::Message run(const QString &imagePath, int retries = 0)
    {
        app->services.reset();
        app->services.saveAnswers << imagePath;
        form->findChild<QSpinBox *>(QStringLiteral("imagingRetries"))->setValue(retries);
        command()->trigger();
        if (!QTest::qWaitFor([this] { return !app->services.messages.isEmpty(); }, 120000))
            return {};
        return app->services.messages.constLast();
    }

private slots:
    void followsTheDocument()
    {
        QVERIFY(command());
        app->openDocument(QStringLiteral("plain.bin"), QByteArray(4096, 'a'));
        QVERIFY(!command()->isEnabled());
        const QString image = app->writeFile(QStringLiteral("device.img"), QByteArray(64 * 1024, 'd'));
        LoopDevice loop;
        if (!loop.attach(image))
            QSKIP(qPrintable(loop.error));
        QVERIFY(form->openDevice(loop.name));
        QVERIFY(command()->isEnabled());
        app->openDocument(QStringLiteral("plain.bin"), QByteArray(4096, 'a'));
        QVERIFY(!command()->isEnabled());
    }

    // A disk with bad sectors: the image holds every byte that reads, zeros elsewhere, the
    // map beside it names the bad areas, and the summary counts them.
    void imagesAFailingDisk()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const qint64 size = 4 << 20;
        const QByteArray source = randomBytes(size, 4012027);
        const QString backing = dir.filePath(QStringLiteral("backing"));
        QFile file(backing);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(source) == size);
        file.close();
        FailingDisk disk;
        const QList<QPair<qint64, qint64>> bad{{0x100000, 0x101000}, {0x300000, 0x300200}};
        if (!disk.make(backing, bad, dir.filePath(QStringLiteral("fuse"))))
            QSKIP(qPrintable(disk.error));
        QVERIFY(form->openDevice(disk.loop.name));

        const QString imagePath = dir.filePath(QStringLiteral("rescued.img"));
        const ScriptedUserServices::Message summary = run(imagePath, 1);
        QCOMPARE(summary.icon, UserServices::Icon::Information);
        QCOMPARE(summary.text, QStringLiteral("The image %1 is complete: %2 of %3 bytes rescued, 2 bad areas (%4 bytes) "
                                              "unreadable.\rThe map of what was read is %1.map.")
                                   .arg(imagePath)
                                   .arg(size - 0x1200)
                                   .arg(size)
                                   .arg(0x1200));
        QVERIFY(!form->findChild<QWidget *>(QStringLiteral("imagingWindow"))->isVisible());
        QByteArray expected = source;
        for (const auto &[from, to] : bad)
            expected.replace(from, to - from, QByteArray(to - from, '\0'));
        QVERIFY(AppFixture::readFile(imagePath) == expected);
        const std::optional<RescueMap> map = RescueMap::parse(AppFixture::readFile(imagePath + QStringLiteral(".map")));
        QVERIFY(map);
        QCOMPARE(map->areaCount(RescueMap::BadSector), 2);
        QCOMPARE(map->bytes(RescueMap::BadSector), qint64(0x1200));
        const ToolRun totals = runSystemTool(QStringLiteral("ddrescuelog"), {QStringLiteral("-t"), imagePath + QStringLiteral(".map")});
        if (totals.installed)
            QVERIFY2(totals.succeeded(), totals.report().constData());
    }

    // An image with its map goes on from the map: what the map calls finished stays as the
    // image holds it, the rest is read.
    void goesOnFromTheMap()
    {
        const QByteArray source = randomBytes(256 * 1024, 4012027);
        const QString device = app->writeFile(QStringLiteral("healthy.img"), source);
        LoopDevice loop;
        if (!loop.attach(device))
            QSKIP(qPrintable(loop.error));
        QVERIFY(form->openDevice(loop.name));
        const QString imagePath = app->dir.filePath(QStringLiteral("goes-on.img"));
        app->writeFile(QStringLiteral("goes-on.img"), QByteArray(source.size(), 'x'));
        app->writeFile(QStringLiteral("goes-on.img.map"),
                       "# earlier\n0x10000 ? 1\n0x0 0x10000 +\n0x10000 0x30000 ?\n");
        const ScriptedUserServices::Message summary = run(imagePath);
        QVERIFY2(summary.text.startsWith(QStringLiteral("The image ")), qPrintable(summary.text));
        const QByteArray image = AppFixture::readFile(imagePath);
        QCOMPARE(image.left(0x10000), QByteArray(0x10000, 'x'));
        QVERIFY(image.mid(0x10000) == source.mid(0x10000));
    }

    // Bytes selected on the device: the sectors that hold them are copied, the map says the
    // rest was not tried.
    void imagesTheSelectedSectors()
    {
        const QByteArray source = randomBytes(64 * 1024, 4012027);
        const QString device = app->writeFile(QStringLiteral("selected.img"), source);
        LoopDevice loop;
        if (!loop.attach(device))
            QSKIP(qPrintable(loop.error));
        QVERIFY(form->openDevice(loop.name));
        // Bytes 100 to 699 of the first sector on screen: sectors 0 and 1.
        form->pageView().showSelected(0, 100, 600);
        const QString imagePath = app->dir.filePath(QStringLiteral("part.img"));
        const ScriptedUserServices::Message summary = run(imagePath);
        QVERIFY2(summary.text.startsWith(QStringLiteral("The image ")), qPrintable(summary.text));
        form->pageView().collapseSelection();
        QVERIFY(AppFixture::readFile(imagePath).left(1024) == source.left(1024));
        const ToolRun finished = runSystemTool(QStringLiteral("ddrescuelog"),
                                               {QStringLiteral("-b512"), QStringLiteral("--list-blocks=+"),
                                                imagePath + QStringLiteral(".map")});
        if (!finished.installed)
            QSKIP("ddrescuelog is not installed (package gddrescue)");
        QVERIFY2(finished.succeeded(), finished.report().constData());
        QCOMPARE(finished.out, QByteArray("0\n1\n"));
        const ToolRun untried = runSystemTool(QStringLiteral("ddrescuelog"),
                                              {QStringLiteral("-b512"), QStringLiteral("--list-blocks=?"),
                                               imagePath + QStringLiteral(".map")});
        QCOMPARE(untried.out.count('\n'), 126);
    }

    void refusesToWriteOverWhatItCopies_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("text");
        QTest::newRow("the device itself") << QStringLiteral("device")
                                           << QStringLiteral("The image cannot be written to the device it copies.");
        QTest::newRow("a partition of the disk")
            << QStringLiteral("partition")
            << QStringLiteral("The image cannot be written to another part of the disk it copies.");
        QTest::newRow("a file system on the disk")
            << QStringLiteral("mounted")
            << QStringLiteral("The image cannot be written to a file system on the disk it copies: choose a folder on "
                              "another disk.");
        // A FUSE file system mounted by a user (exFAT, NTFS) has a device number of its own:
        // only the mount table, which names the disk as its source, tells that it lives
        // there. A tmpfs mounted with the disk as its source stands in for it.
        QTest::newRow("a file system naming the disk as its source")
            << QStringLiteral("source")
            << QStringLiteral("The image cannot be written to a file system on the disk it copies: choose a folder on "
                              "another disk.");
    }

    void refusesToWriteOverWhatItCopies()
    {
        QFETCH(QString, where);
        QFETCH(QString, text);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString image = dir.filePath(QStringLiteral("disk.img"));
        LoopOptions options;
        if (where == QLatin1String("partition"))
            QVERIFY(writePartitionedImage(image));
        else
            QVERIFY(writeSparseImage(image, 8 << 20, {}));
        options.partitions = where == QLatin1String("partition");
        LoopDevice loop;
        if (!loop.attach(image, options))
            QSKIP(qPrintable(loop.error));
        QString target = loop.path;
        const QString mountPoint = dir.filePath(QStringLiteral("mnt"));
        bool mounted = false;
        std::unique_ptr<TestMounts> mounts;
        if (where == QLatin1String("partition")) {
            QTRY_VERIFY(!loop.partitionNames().isEmpty());
            target = QStringLiteral("/dev/") + loop.partitionNames().first();
        } else if (where == QLatin1String("mounted")) {
            mounts = std::make_unique<TestMounts>();
            QVERIFY2(mounts->ext2(loop, mountPoint), qPrintable(mounts->error));
            target = mountPoint + QStringLiteral("/copy.img");
        } else if (where == QLatin1String("source")) {
            QVERIFY(QDir().mkpath(mountPoint));
            QVERIFY2(::mount(QFile::encodeName(loop.path).constData(), QFile::encodeName(mountPoint).constData(),
                             "tmpfs", 0, "size=1m") == 0,
                     std::strerror(errno));
            mounted = true;
            target = mountPoint + QStringLiteral("/copy.img");
        }
        QVERIFY(form->openDevice(loop.name));
        const ScriptedUserServices::Message refusal = run(target);
        if (mounted)
            ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
        mounts.reset(); // the ext2 goes at the same point as the tmpfs
        QCOMPARE(refusal.icon, UserServices::Icon::Error);
        QCOMPARE(refusal.text, text);
        QVERIFY(!QFileInfo::exists(mountPoint + QStringLiteral("/copy.img")));
    }

    // The progress window says where a copy stands, in words and for a screen reader.
    void progressWindowSaysWhereTheCopyStands()
    {
        auto *window = form->findChild<ImagingWindow *>(QStringLiteral("imagingWindow"));
        QVERIFY(window);
        window->start(QStringLiteral("sdz"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Saving the image of sdz"));
        ImagingSnapshot s;
        s.total = 10'000'000;
        s.rescued = 5'000'000;
        s.badAreas = 3;
        s.badBytes = 1536;
        s.pending = 4'998'464;
        window->showProgress(s, 2'500'000.0);
        QCOMPARE(window->rescuedLabel->text(), QStringLiteral("Rescued: 5000000 of 10000000 bytes"));
        QCOMPARE(window->badLabel->text(), QStringLiteral("Bad areas: 3 (1536 bytes)"));
        QCOMPARE(window->rateLabel->text(), QStringLiteral("Read rate: 2.5 MB/s"));
        QCOMPARE(window->timeLeftLabel->text(), QStringLiteral("Time left: 0:00:02"));
        QCOMPARE(window->bar->value(), 500);
        QCOMPARE(window->rescuedLabel->accessibleName(), window->rescuedLabel->text());
        QCOMPARE(window->retriesBox->accessibleName(), QStringLiteral("Retries of bad sectors:"));
        QCOMPARE(window->cancelButton->text(), QStringLiteral("Cancel"));
        s.pending = 3'600'000'000;
        s.total = 3'610'000'000;
        window->showProgress(s, 1'000'000.0);
        QCOMPARE(window->timeLeftLabel->text(), QStringLiteral("Time left: 1:00:00"));
        window->showProgress(s, 0);
        QCOMPARE(window->timeLeftLabel->text(), QStringLiteral("Time left: -"));
    }

    void cleanup()
    {
        // The next test opens a document of its own; the device goes with this one.
        app->openDocument(QStringLiteral("plain.bin"), QByteArray(16, 'a'));
    }
};

QTEST_MAIN(TestImaging)
#include "tst_imaging.moc"
