// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/tform1.h"
#include "support/form1_controls.h"
#include "core/document/progress_scale.h"
#include "view/tform6.h"
#include "support/app_fixture.h"
#include "support/gui_test_case.h"

// Drives the progress window that the running program owns, checking its fixed layout, its
// non-modal display beside the main window, the ways a user can stop a scan, and how 64-bit
// positions map onto an int-based progress bar. The window and the main form are shared by all the
// tests, so init() puts both back to rest before each test function and data row. The metatype
// declaration lets a std::function travel through a QTest data column, so one test body can run
// several stop gestures.
Q_DECLARE_METATYPE(std::function<void(TForm6 *)>)

// The progress window of the device scans, in the running program.
class TestProgressWindow : public GuiTestCase
{
    Q_OBJECT
public:
    TestProgressWindow() : GuiTestCase(Activation::None) {}

private:
    // Borrowed from the smart pointer in app->windows, which keeps ownership; it is null until
    // started() has run.
    TForm6 *progress = nullptr;

    void started() override { progress = app->windows->form6.get(); }

private slots:
    // QTest calls this before every data row too, so a row that fails midway cannot leave the
    // window open or Timer3 running for the next.
    void init()
    {
        progress->hide();
        Timer3(form)->stop();
    }

    void controls()
    {
        QCOMPARE(progress->windowTitle(), QStringLiteral("Morvanex"));
        QCOMPARE(progress->size(), QSize(316, 63));
        QCOMPARE(progress->findChild<QProgressBar *>(QStringLiteral("ProgressBar1")), progress->ProgressBar1);
        QCOMPARE(progress->ProgressBar1->size(), QSize(300, 17));
        QVERIFY(progress->ProgressBar1->y() < progress->Button1->y());
        QCOMPARE(progress->findChild<QPushButton *>(QStringLiteral("Button1")), progress->Button1);
        QCOMPARE(progress->Button1->text(), QStringLiteral("Cancel"));
        QVERIFY(progress->Button1->isDefault());
        QVERIFY(!progress->isModal());
        QVERIFY(!progress->isVisible());
    }

    // Not modal: the main window goes on taking input while the window shows.
    void showsBesideTheMainWindow()
    {
        form->move(150, 120);
        progress->showBeside(form);
        QVERIFY(progress->isVisible());
        QCOMPARE(progress->pos(), form->pos() + QPoint(300, 300));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY(form->isEnabled());
        shkotetek(form)->clear();
        shkotetek(form)->setFocus();
        QTest::keyClicks(shkotetek(form), QStringLiteral("1f"));
        QCOMPARE(shkotetek(form)->text(), QStringLiteral("1f"));
        QVERIFY(progress->isVisible());
    }

    void stopsTheScans_data()
    {
        QTest::addColumn<std::function<void(TForm6 *)>>("stop");
        QTest::newRow("Cancel") << std::function<void(TForm6 *)>(
            [](TForm6 *w) { QTest::mouseClick(w->Button1, Qt::LeftButton); });
        QTest::newRow("close box") << std::function<void(TForm6 *)>([](TForm6 *w) { w->close(); });
        QTest::newRow("Escape") << std::function<void(TForm6 *)>(
            [](TForm6 *w) { QTest::keyClick(w, Qt::Key_Escape); });
        // The key goes to the window, not to Button1, whose default state controls() checks.
        QTest::newRow("Enter") << std::function<void(TForm6 *)>(
            [](TForm6 *w) { QTest::keyClick(w, Qt::Key_Return); });
    }
    void stopsTheScans()
    {
        QFETCH(std::function<void(TForm6 *)>, stop);
        // The spy has to exist before the gesture, since it records only later emissions. A count
        // of exactly 1 also catches a gesture that signals twice, say once for the click and again
        // for the hide.
        QSignalSpy stopped(progress, &TForm6::stopRequested);
        // Started by hand because init() stopped it; otherwise the inactive check below would pass
        // without proving anything.
        Timer3(form)->start();
        progress->showBeside(form);
        QVERIFY(progress->isVisible());

        stop(progress);

        QCOMPARE(stopped.count(), 1);
        QVERIFY(!Timer3(form)->isActive());
        QVERIFY(!progress->isVisible());
    }

    // Sector numbers of any size: exact in the window, scaled on the bar.
    void range()
    {
        progress->setMaximum(1000);
        progress->setPosition(500);
        QCOMPARE(progress->position(), quint64(500));
        QCOMPARE(progress->ProgressBar1->maximum(), 1000);
        QCOMPARE(progress->ProgressBar1->value(), 500);
        // 500 + 9666 passes the maximum and is held at 1000; the step back would go below zero and
        // must stop at 0, not wrap round in the unsigned position.
        progress->stepBy(9666);
        QCOMPARE(progress->position(), quint64(1000));
        QCOMPARE(progress->ProgressBar1->value(), 1000);
        progress->stepBy(-9666);
        QCOMPARE(progress->position(), quint64(0));
        QCOMPARE(progress->ProgressBar1->value(), 0);

        // 2^40 does not fit the int range of QProgressBar, so the bar runs to ScaledRange while
        // position() stays exact: half way is 2^39 in the window and ScaledRange / 2 on the bar.
        const quint64 big = quint64(1) << 40;
        progress->setMaximum(big);
        progress->setPosition(big / 2);
        QCOMPARE(progress->maximum(), big);
        QCOMPARE(progress->ProgressBar1->maximum(), ProgressScale::ScaledRange);
        QCOMPARE(progress->ProgressBar1->value(), ProgressScale::ScaledRange / 2);
        progress->stepBy(9666);
        QCOMPARE(progress->position(), big / 2 + 9666);
        QCOMPARE(progress->ProgressBar1->value(), ProgressScale::barValue(big / 2 + 9666, big));
        progress->setPosition(big + 1);
        QCOMPARE(progress->position(), big);
        QCOMPARE(progress->ProgressBar1->value(), ProgressScale::ScaledRange);

        // A device of one sector: an empty bar, not a busy indicator.
        progress->setMaximum(0);
        QCOMPARE(progress->position(), quint64(0));
        // QProgressBar turns into a busy indicator when its minimum and maximum are both 0, so the
        // bar's own maximum must stay above zero.
        QVERIFY(progress->ProgressBar1->maximum() > 0);
        QCOMPARE(progress->ProgressBar1->value(), 0);
    }
};

QTEST_MAIN(TestProgressWindow)
#include "tst_progress_window.moc"
