// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "app/app_windows.h"
#include "app/tform1.h"
#include "features/structures/partition_scan_window.h"
#include "features/structures/structure_panel.h"
#include "support/app_fixture.h"
#include "support/disk_images.h"
#include "support/gui_test_case.h"
#include "support/loop_device.h"
#include "view/tform6.h"

using namespace DiskImages;

// Tools > Scan for Partitions over a disk whose partition table was zeroed: the ext4, FAT
// and NTFS file systems inside are listed, lost, at their offsets with their sizes, from an
// image file and from a real loop device; Cancel stops the scan.
class TestScanForPartitions : public GuiTestCase
{
    Q_OBJECT
private:
    QString disk;

    PartitionScanWindow *window() const { return form->partitionScan(); }
    QTreeWidget *results() const { return window()->findChild<QTreeWidget *>(QStringLiteral("scanResults")); }
    QLabel *summary() const { return window()->findChild<QLabel *>(QStringLiteral("scanSummary")); }
    QAction *command() const { return form->findChild<QAction *>(QStringLiteral("scanPartitionsm")); }

    // The rows as the user reads them: type, offset, size, label, table.
    QStringList rows() const
    {
        QStringList texts;
        for (int i = 0; i < results()->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < PartitionScanWindow::ColumnCount; ++c)
                cells << results()->topLevelItem(i)->text(c);
            texts << cells.join(QLatin1Char('|'));
        }
        return texts;
    }

    static QStringList expectedRows()
    {
        QStringList texts;
        for (const MadeFileSystem &fs : ThreeFileSystems)
            texts << QStringLiteral("%1|%2|%3|%4|lost").arg(QLatin1String(fs.type), QString::number(fs.offset, 16).toUpper())
                         .arg(fs.size).arg(QLatin1String(fs.label));
        return texts;
    }

    QString diskProblem;

    void started() override
    {
        disk = app->dir.filePath(QStringLiteral("lost.img"));
        diskProblem = makeDiskWithFileSystems(app->dir.path(), disk);
        if (diskProblem.isEmpty() && !zeroPartitionTable(disk))
            diskProblem = QStringLiteral("cannot zero the partition table");
    }

private slots:
    void init()
    {
        if (diskProblem.startsWith(QLatin1String("not installed")))
            QSKIP(qPrintable(diskProblem));
        QVERIFY2(diskProblem.isEmpty(), qPrintable(diskProblem));
    }

    void cleanup()
    {
        window()->hide();
        form->setModifiedMarker("kurgjo");
        app->services.reset();
    }

    // From the image file: the three file systems, lost; a row chosen opens its file system
    // in the structure panel.
    void findsTheFileSystemsOfAnImage()
    {
        app->openExisting(disk);
        command()->trigger();
        QVERIFY(window()->isVisible());
        QCOMPARE(rows(), expectedRows());
        QCOMPARE(summary()->text(), QStringLiteral("Found: 3, of which lost: 3."));

        results()->setCurrentItem(results()->topLevelItem(1));
        emit results()->itemActivated(results()->topLevelItem(1), 0);
        auto *panel = form->findChild<QDockWidget *>(QStringLiteral("structures"));
        QTRY_VERIFY(panel->isVisible());
        auto *tree = form->findChild<QTreeWidget *>(QStringLiteral("structureTree"));
        QVERIFY(tree->currentItem());
        QCOMPARE(tree->currentItem()->text(StructurePanel::NameColumn),
                 QStringLiteral("FAT boot sector (@%1)").arg(QString::number(ThreeFileSystems[1].offset, 16).toUpper()));
        form->findChild<QAction *>(QStringLiteral("structuresm"))->setChecked(false);
    }

    // Cancel in the progress window stops the scan: what was found before stays, and the
    // summary says the scan did not reach the end.
    void cancel()
    {
        app->openExisting(disk);
        window()->setShowDelay(0);
        TForm6 *progress = app->windows->form6.get();
        QTimer::singleShot(0, progress->Button1, &QPushButton::click);
        command()->trigger();
        window()->setShowDelay(300);
        QVERIFY(!progress->isVisible());
        QVERIFY(window()->isVisible());
        QVERIFY(summary()->text().endsWith(QStringLiteral(" The scan was cancelled before the end.")));
        QVERIFY(rows().size() < 3);
    }

    // The same disk as a real block device: the scan reads the device, not the sector shown.
    void findsTheFileSystemsOfALoopDevice()
    {
        LoopDevice loop;
        if (!loop.attach(disk))
            QSKIP(qPrintable(loop.error));
        form->setModifiedMarker("kurgjo");
        QVERIFY(form->openDevice(loop.name));
        app->services.reset();
        command()->trigger();
        QVERIFY(window()->isVisible());
        QCOMPARE(rows(), expectedRows());
        form->setModifiedMarker("kurgjo");
        app->openExisting(disk); // the device is let go before it is detached
    }
};

QTEST_MAIN(TestScanForPartitions)
#include "tst_scan_for_partitions.moc"
