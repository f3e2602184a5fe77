// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QRadioButton>
#include <QTimer>
#include <QTest>

#include "app/tform1.h"
#include "core/inspector/view_settings.h"
#include "features/checksums/checksum_commands.h"
#include "features/checksums/checksum_window.h"
#include "features/search/pattern_edit.h"
#include "features/search/results_model.h"
#include "features/search/results_panel.h"
#include "features/search/tform2.h"
#include "support/app_fixture.h"
#include "support/failing_disk.h"
#include "support/form1_controls.h"
#include "support/gui_test_case.h"
#include "support/loop_device.h"
#include "support/system_tool.h"
#include "view/tform6.h"

namespace {

constexpr qint64 Sector = 512;
constexpr qint64 Sectors = 16384;      // 8 MiB
// Sectors 5000 to 5007 fail: one page of the device's cache, which the scans read through.
constexpr qint64 BadFrom = 5000;
constexpr qint64 BadTo = 5008;
constexpr qint64 NeedleSector = 12000; // beyond the first slice and the bad sectors
const QByteArray Needle = QByteArray::fromHex("c0ffee1234");

} // namespace

// Device Find and skip-zero over a real disk with bad sectors: by default they stop at the
// first sector that cannot be read, as always; with "Go on past unreadable sectors" chosen in
// the progress window (and kept for the next start) they go on, find what lies after the
// bad sectors and list them at the end.
class TestDeviceScansPastBadSectors : public GuiTestCase
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    std::unique_ptr<FailingDisk> m_disk;
    QString m_skip;

    TForm2 *finder() const { return app->windows->form2.get(); }
    TForm6 *progress() const { return app->windows->form6.get(); }

    void started() override
    {
        const QString backing = m_dir.filePath(QStringLiteral("backing"));
        if (!writeSparseImage(backing, Sectors * Sector, {{NeedleSector * Sector + 100, Needle}}))
            qFatal("cannot write the disk");
        m_disk = std::make_unique<FailingDisk>();
        if (!m_disk->make(backing, {{BadFrom * Sector, BadTo * Sector}}, m_dir.filePath(QStringLiteral("fuse"))))
            m_skip = m_disk->error;
    }

    // Opens the failing disk at sector 0 with the choice set, and runs the scan to its end.
    void scan(bool goOn, bool find)
    {
        QVERIFY(form->openDevice(m_disk->loop.name));
        progress()->goOnCheck->setChecked(goOn);
        app->services.reset();
        if (find) {
            form->lypbClick();
            QTRY_VERIFY(finder()->isVisible());
            finder()->hextek->setText(QString::fromLatin1(Needle.toHex()));
            finder()->posht->setChecked(true);
            finder()->Button1Click();
            QTRY_VERIFY_WITH_TIMEOUT(!finder()->Timer1->isActive(), 60000);
        } else {
            form->kalozerobClick();
            QTRY_VERIFY_WITH_TIMEOUT(!form->findChild<QTimer *>(QStringLiteral("Timer3"))->isActive(), 60000);
        }
        QVERIFY(!progress()->isVisible());
    }

private slots:
    void goesOnWhenAsked_data()
    {
        QTest::addColumn<bool>("find");
        QTest::newRow("Find") << true;
        QTest::newRow("skip-zero") << false;
    }

    void goesOnWhenAsked()
    {
        QFETCH(bool, find);
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        scan(true, find);
        QCOMPARE(Edit2(form)->text(), QString::number(NeedleSector));
        QCOMPARE(form->viewState().caretOffset, qint64(100));
        QCOMPARE(app->services.messages.size(), 1);
        QCOMPARE(app->services.messages[0].text,
                 m_disk->loop.path + QStringLiteral(": 8 sectors could not be read and were passed over: "
                                                      "5000, 5001, 5002, 5003, 5004, 5005, 5006, 5007"));
        QCOMPARE(app->services.messages[0].icon, UserServices::Icon::Information);
    }

    void stopsAtTheFirstBadSectorByDefault_data() { goesOnWhenAsked_data(); }

    void stopsAtTheFirstBadSectorByDefault()
    {
        QFETCH(bool, find);
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        scan(false, find);
        QCOMPARE(Edit2(form)->text(), QStringLiteral("0"));
        QCOMPARE(app->services.messages.size(), 1);
        QVERIFY2(app->services.messages[0].text.startsWith(QStringLiteral("Cannot read sector 5000 of ") + m_disk->loop.path),
                 qPrintable(app->services.messages[0].text));
    }

    // Find All and Checksums over the whole device go on past the bad sectors when asked:
    // the hit beyond them is listed, the sum is of the disk with zeros in their place (what
    // sha256sum says of the disk's backing file, whose bad sectors hold zeros), and the
    // sectors are listed; by default both stop at the first of them.
    void findAllAndChecksumsGoOnWhenAsked()
    {
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        const QString passed = m_disk->loop.path + QStringLiteral(": 8 sectors could not be read and were passed over: "
                                                                   "5000, 5001, 5002, 5003, 5004, 5005, 5006, 5007");
        auto *panel = form->findChild<ResultsPanel *>(QStringLiteral("findAllPanel"));
        QVERIFY(panel);
        for (const bool goOn : {true, false}) {
            QVERIFY(form->openDevice(m_disk->loop.name));
            progress()->goOnCheck->setChecked(goOn);
            app->services.reset();
            form->lypbClick();
            QTRY_VERIFY(finder()->isVisible());
            finder()->hextek->setText(QString::fromLatin1(Needle.toHex()));
            QTest::mouseClick(finder()->findAllButton, Qt::LeftButton);
            if (goOn) {
                QCOMPARE(panel->model().count(), qint64(1));
                QCOMPARE(panel->model().offsetAt(0), NeedleSector * Sector + 100);
                QCOMPARE(app->services.messages.size(), 1);
                QCOMPARE(app->services.messages[0].text, passed);
            } else {
                QCOMPARE(panel->model().count(), qint64(0));
                QCOMPARE(app->services.messages.size(), 1);
                QVERIFY2(app->services.messages[0].text.contains(QStringLiteral("Cannot read")),
                         qPrintable(app->services.messages[0].text));
            }
            finder()->hide();
        }

        const ToolRun expected = runSystemTool(QStringLiteral("sha256sum"), {m_dir.filePath(QStringLiteral("backing"))});
        QVERIFY2(expected.succeeded(), expected.report().constData());
        for (const bool goOn : {true, false}) {
            QVERIFY(form->openDevice(m_disk->loop.name));
            form->pageView().collapseSelection();
            progress()->goOnCheck->setChecked(goOn);
            app->services.reset();
            form->findChild<QAction *>(QStringLiteral("checksumsm"))->trigger();
            ChecksumWindow *sums = form->checksums()->window();
            for (QCheckBox *box : sums->algorithmBoxes)
                box->setChecked(box->objectName() == QStringLiteral("algorithm_sha256"));
            sums->results->clear();
            sums->computeButton->click();
            QCOMPARE(app->services.messages.size(), 1);
            if (goOn) {
                QCOMPARE(app->services.messages[0].text, passed);
                QCOMPARE(sums->results->topLevelItemCount(), 1);
                QCOMPARE(sums->results->topLevelItem(0)->text(1).toLatin1(), expected.out.left(64));
            } else {
                QVERIFY2(app->services.messages[0].text.contains(QStringLiteral("Cannot read")),
                         qPrintable(app->services.messages[0].text));
            }
            sums->hide();
        }
    }

    // The choice is kept: the user's click is written where the view settings live, and a
    // new window starts with it.
    void theChoiceIsKept()
    {
        progress()->goOnCheck->setChecked(false);
        QTest::mouseClick(progress()->goOnCheck, Qt::LeftButton);
        QVERIFY(progress()->goOnCheck->isChecked());
        QVERIFY(ViewSettings(app->dir.path()).goOnPastUnreadable());
        QTest::mouseClick(progress()->goOnCheck, Qt::LeftButton);
        QVERIFY(!ViewSettings(app->dir.path()).goOnPastUnreadable());
    }

    void cleanup()
    {
        // The device is let go of before the disk goes with this object.
        app->openDocument(QStringLiteral("plain.bin"), QByteArray(16, 'a'));
    }
};

QTEST_MAIN(TestDeviceScansPastBadSectors)
#include "tst_device_scans_past_bad_sectors.moc"
