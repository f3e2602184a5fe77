/*
 * Runs a TForm5 against a made-up device tree and checks what the user sees and what the dialog
 * reports. Before each test a fresh FakeBlockDevices is filled and the dialog's two roots are
 * pointed at it, so the lists come from known devices. The tests then send real mouse events to
 * the list viewports and buttons, and read the outcome from selectedDevice(), the visible state
 * and spies on deviceChosen and hidden. Since both objects are rebuilt for each test, no choice
 * carries over from one test to the next.
 */
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "io/tform5.h"
#include "support/fake_block_devices.h"

namespace {

QStringList textsOf(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The rectangle is in viewport coordinates, so a click at this point must be sent to
// list->viewport(), not to the list itself.
QPoint centreOf(const QListWidget *list, int row)
{
    return list->visualItemRect(list->item(row)).center();
}

} // namespace

// The Open Drive dialog on a device tree written by the test: its three lists, clicks,
// double clicks, OK and Cancel.
class TestDriveDialog : public QObject
{
    Q_OBJECT
private:
    // Both are created in init() and deleted in cleanup(), so they are valid only while a test
    // runs.
    FakeBlockDevices *system = nullptr;
    TForm5 *dialog = nullptr;

private slots:
    void init()
    {
        system = new FakeBlockDevices;
        system->device(QStringLiteral("sda"), 500107862016ULL);
        system->device(QStringLiteral("sda1"), 1048576, QStringLiteral("sda"));
        system->device(QStringLiteral("sdb"), 8589934592ULL, {}, false, false);
        system->device(QStringLiteral("loop10"), 1073741824ULL);
        system->device(QStringLiteral("sr0"), 734003200);
        system->label(QStringLiteral("Boot"), QStringLiteral("sda1"));
        dialog = new TForm5;
        // The roots must be in place before show(), because showing the dialog fills its lists
        // from them.
        dialog->sysRoot = system->sys;
        dialog->devRoot = system->dev;
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
    }

    void cleanup()
    {
        // The dialog goes first, as its roots name folders of the tree that system holds.
        delete dialog;
        delete system;
    }

    void lists()
    {
        // Sizes are whole units of 2^30 bytes, cut and not rounded: 500107862016 / 1073741824 is
        // 465.76 and shows as 465 GB. The order is by name, not the order in which init() made the
        // devices.
        QCOMPARE(textsOf(dialog->ListBox1),
                 QStringList({QStringLiteral("loop10 (1 GB)"), QStringLiteral("sda (465 GB)"),
                              QStringLiteral("sdb (8 GB) - no access")}));
        QCOMPARE(textsOf(dialog->ListBox2), QStringList({QStringLiteral("sr0")}));
        QCOMPARE(textsOf(dialog->ListBox3), QStringList({QStringLiteral("(sda1) Boot")}));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Open Drive"));
    }

    void clickSelectsAndClearsTheOtherLists()
    {
        QTest::mouseClick(dialog->ListBox3->viewport(), Qt::LeftButton, {}, centreOf(dialog->ListBox3, 0));
        QCOMPARE(dialog->selectedDevice(), QStringLiteral("sda1"));
        // Row 1 is sda, since loop10 sorts before it.
        QTest::mouseClick(dialog->ListBox1->viewport(), Qt::LeftButton, {}, centreOf(dialog->ListBox1, 1));
        QCOMPARE(dialog->selectedDevice(), QStringLiteral("sda"));
        QVERIFY(dialog->ListBox3->selectedItems().isEmpty());
        QCOMPARE(dialog->ListBox1->selectedItems().size(), 1);
        // A click below the items changes nothing.
        QTest::mouseClick(dialog->ListBox2->viewport(), Qt::LeftButton, {},
                          QPoint(5, dialog->ListBox2->viewport()->height() - 2));
        QCOMPARE(dialog->selectedDevice(), QStringLiteral("sda"));
    }

    void okOpensTheChosenDevice()
    {
        QSignalSpy chosen(dialog, &TForm5::deviceChosen);
        QSignalSpy hidden(dialog, &TForm5::hidden);
        // With nothing chosen, OK does nothing.
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        QCOMPARE(chosen.count(), 0);
        QVERIFY(dialog->isVisible());

        QTest::mouseClick(dialog->ListBox2->viewport(), Qt::LeftButton, {}, centreOf(dialog->ListBox2, 0));
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("sr0"));
        QVERIFY(!dialog->isVisible());
        // Exactly one hidden signal: choosing a device must not announce the hiding a second time.
        QCOMPARE(hidden.count(), 1);
    }

    void doubleClickActsAsOk()
    {
        QSignalSpy chosen(dialog, &TForm5::deviceChosen);
        // A double click comes after the press of its first click.
        QTest::mouseClick(dialog->ListBox1->viewport(), Qt::LeftButton, {}, centreOf(dialog->ListBox1, 2));
        QTest::mouseDClick(dialog->ListBox1->viewport(), Qt::LeftButton, {}, centreOf(dialog->ListBox1, 2));
        QCOMPARE(chosen.count(), 1);
        // A device this user may not open is opened all the same, so that the open says why.
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("sdb"));
        QVERIFY(!dialog->isVisible());
    }

    void cancelAndTheListsOfTheNextShowing()
    {
        QSignalSpy chosen(dialog, &TForm5::deviceChosen);
        QSignalSpy hidden(dialog, &TForm5::hidden);
        QTest::mouseClick(dialog->ListBox1->viewport(), Qt::LeftButton, {}, centreOf(dialog->ListBox1, 0));
        QTest::mouseClick(dialog->Button2, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(hidden.count(), 1);
        QCOMPARE(chosen.count(), 0);

        // A disk attached while the dialog was hidden shows at the next showing; the
        // choice survives, without a highlight.
        system->device(QStringLiteral("sdc"), 1073741824ULL * 2);
        dialog->show();
        // Read straight after show() without waiting, so the lists must be refilled during the
        // call itself.
        QCOMPARE(textsOf(dialog->ListBox1).last(), QStringLiteral("sdc (2 GB)"));
        QVERIFY(dialog->ListBox1->selectedItems().isEmpty());
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        QCOMPARE(chosen.count(), 1);
        // Row 0, clicked before Cancel, was loop10. OK reports it with no row highlighted, so the
        // dialog must keep the choice apart from the list selection, and refilling the lists must
        // not clear it.
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("loop10"));
    }
};

QTEST_MAIN(TestDriveDialog)
#include "tst_drive_dialog.moc"
