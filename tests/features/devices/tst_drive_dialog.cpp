// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <array>

#include "core/i18n/message_catalogue.h"
#include "features/devices/tform5.h"
#include "support/fake_block_devices.h"
#include "support/loop_device.h"

namespace {

QStringList textsOf(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QPoint centreOf(const QListWidget *list, int row)
{
    return list->visualItemRect(list->item(row)).center();
}

// The texts of the highlighted items of all three lists, as the user sees them.
QStringList highlighted(const TForm5 *dialog)
{
    QStringList texts;
    for (const QListWidget *list : {dialog->ListBox1, dialog->ListBox2, dialog->ListBox3}) {
        for (const QListWidgetItem *item : list->selectedItems())
            texts << item->text();
    }
    return texts;
}

// The device name an item shows: "loop7 (1 GB)", "sr0", "(loop7p1) Label".
QString nameOf(const QListWidgetItem *item)
{
    const QString text = item->text();
    if (text.startsWith(QLatin1Char('(')))
        return text.mid(1, text.indexOf(QLatin1Char(')')) - 1);
    return text.section(QLatin1Char(' '), 0, 0);
}

} // namespace

// The Open Drive dialog on a device tree written by the test: its three lists, clicks,
// double clicks, OK and Cancel.
class TestDriveDialog : public QObject
{
    Q_OBJECT
private:
    FakeBlockDevices *system = nullptr;
    MessageCatalogue texts; // English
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
        dialog = new TForm5(texts);
        dialog->sysRoot = system->sys;
        dialog->devRoot = system->dev;
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
    }

    void cleanup()
    {
        delete dialog;
        delete system;
    }

    void lists()
    {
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

    // What is highlighted, by the mouse or the keyboard, is what opens, on the machine's
    // own device list with real loop devices: two plain disks A and B, and a disk P whose
    // partition Pp1 is listed among the logical drives. Steps: "click X", "ctrl-click X",
    // "key N Key" (a key in ListBoxN), "type N X" (type-ahead of X's text in ListBoxN).
    // References: A, B, P, Pp1, and first, second, beforeLast, last of the disks list.
    void keyboardAndClicksOnLoopDevices_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("opens");
        QTest::addColumn<bool>("enter"); // Enter in the list, else the OK button

        QTest::newRow("click, Down") << QStringList{"click first", "key 1 Down"} << "second" << true;
        QTest::newRow("click, Up") << QStringList{"click last", "key 1 Up"} << "beforeLast" << false;
        QTest::newRow("click, End") << QStringList{"click first", "key 1 End"} << "last" << true;
        QTest::newRow("click, Home") << QStringList{"click last", "key 1 Home"} << "first" << false;
        QTest::newRow("click, type-ahead") << QStringList{"click A", "type 1 B"} << "B" << true;
        QTest::newRow("type-ahead, click") << QStringList{"type 1 B", "click A"} << "A" << false;
        QTest::newRow("type-ahead, Home") << QStringList{"click A", "type 1 P", "key 1 Home"} << "first" << true;
        QTest::newRow("click a partition, keys among the disks")
            << QStringList{"click A", "click Pp1", "key 1 End"} << "last" << true;
        QTest::newRow("click a disk, type-ahead among the partitions")
            << QStringList{"click B", "type 3 Pp1"} << "Pp1" << false;
        QTest::newRow("ctrl-click takes the highlight away")
            << QStringList{"click A", "ctrl-click A"} << QString() << true;
        QTest::newRow("ctrl-click, then a key") << QStringList{"click A", "ctrl-click A", "type 1 B"} << "B" << false;
    }

    void keyboardAndClicksOnLoopDevices()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, opens);
        QFETCH(bool, enter);

        QTemporaryDir dir;
        std::array<LoopDevice, 3> loops;
        for (int i = 0; i < 2; ++i) {
            const QString image = dir.filePath(QString::number(i) + QStringLiteral(".img"));
            QVERIFY(writeSparseImage(image, 1 << 20, {}));
            if (!loops[i].attach(image))
                QSKIP(qPrintable(loops[i].error));
        }
        const QString parted = dir.filePath(QStringLiteral("parted.img"));
        QVERIFY(writePartitionedImage(parted));
        if (!loops[2].attach(parted, {.partitions = true}))
            QSKIP(qPrintable(loops[2].error));

        dialog->sysRoot = QStringLiteral("/sys");
        dialog->devRoot = QStringLiteral("/dev");
        dialog->FormActivate();
        const QMap<QString, QString> names = {{QStringLiteral("A"), loops[0].name},
                                              {QStringLiteral("B"), loops[1].name},
                                              {QStringLiteral("P"), loops[2].name},
                                              {QStringLiteral("Pp1"), loops[2].name + QStringLiteral("p1")}};
        QListWidget *disks = dialog->ListBox1;
        QVERIFY2(disks->count() >= 3, "the three loop devices are listed");
        const QMap<QString, int> rows = {{QStringLiteral("first"), 0},
                                         {QStringLiteral("second"), 1},
                                         {QStringLiteral("beforeLast"), disks->count() - 2},
                                         {QStringLiteral("last"), disks->count() - 1}};
        // The list item a reference stands for.
        auto itemOf = [&](const QString &ref) -> QListWidgetItem * {
            if (rows.contains(ref))
                return disks->item(rows[ref]);
            for (QListWidget *list : {dialog->ListBox1, dialog->ListBox2, dialog->ListBox3}) {
                for (int i = 0; i < list->count(); ++i) {
                    if (nameOf(list->item(i)) == names.value(ref))
                        return list->item(i);
                }
            }
            return nullptr;
        };
        const QList<QListWidget *> lists = {dialog->ListBox1, dialog->ListBox2, dialog->ListBox3};
        QListWidget *last = disks;
        for (const QString &step : steps) {
            const QStringList words = step.split(QLatin1Char(' '));
            if (words[0] == QLatin1String("click") || words[0] == QLatin1String("ctrl-click")) {
                QListWidgetItem *item = itemOf(words[1]);
                QVERIFY2(item, qPrintable(step));
                last = item->listWidget();
                last->scrollToItem(item);
                QTest::mouseClick(last->viewport(), Qt::LeftButton,
                                  words[0] == QLatin1String("click") ? Qt::NoModifier : Qt::ControlModifier,
                                  last->visualItemRect(item).center());
            } else if (words[0] == QLatin1String("key")) {
                last = lists[words[1].toInt() - 1];
                const QMap<QString, Qt::Key> keys = {{QStringLiteral("Down"), Qt::Key_Down},
                                                     {QStringLiteral("Up"), Qt::Key_Up},
                                                     {QStringLiteral("End"), Qt::Key_End},
                                                     {QStringLiteral("Home"), Qt::Key_Home}};
                QTest::keyClick(last, keys.value(words[2]));
            } else {
                last = lists[words[1].toInt() - 1];
                QListWidgetItem *item = itemOf(words[2]);
                QVERIFY2(item, qPrintable(step));
                QTest::keyClicks(last, item->text());
            }
        }
        QListWidgetItem *expected = opens.isEmpty() ? nullptr : itemOf(opens);
        QVERIFY(opens.isEmpty() || expected);
        QCOMPARE(highlighted(dialog), expected ? QStringList{expected->text()} : QStringList());

        QSignalSpy chosen(dialog, &TForm5::deviceChosen);
        if (enter)
            QTest::keyClick(last, Qt::Key_Return);
        else
            QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        if (!expected) {
            QCOMPARE(chosen.count(), 0);
            QVERIFY(dialog->isVisible());
            return;
        }
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), nameOf(expected));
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

        // A disk attached while the dialog was hidden shows at the next showing, which
        // highlights nothing: OK opens nothing until the user picks a device again.
        system->device(QStringLiteral("sdc"), 1073741824ULL * 2);
        dialog->show();
        QCOMPARE(textsOf(dialog->ListBox1).last(), QStringLiteral("sdc (2 GB)"));
        QCOMPARE(highlighted(dialog), QStringList());
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        QCOMPARE(chosen.count(), 0);
        QVERIFY(dialog->isVisible());
    }

    // Coming back to the dialog from another window lists the devices afresh and keeps the
    // highlight on the device that had it, as long as it is still there.
    void highlightSurvivesComingBack()
    {
        QSignalSpy chosen(dialog, &TForm5::deviceChosen);
        QTest::mouseClick(dialog->ListBox3->viewport(), Qt::LeftButton, {}, centreOf(dialog->ListBox3, 0));
        system->device(QStringLiteral("sda2"), 1048576, QStringLiteral("sda"));
        dialog->FormActivate();
        QCOMPARE(textsOf(dialog->ListBox3), QStringList({QStringLiteral("(sda1) Boot"), QStringLiteral("(sda2) ")}));
        QCOMPARE(highlighted(dialog), QStringList{QStringLiteral("(sda1) Boot")});
        QTest::keyClick(dialog->ListBox3, Qt::Key_Down);
        QTest::keyClick(dialog->ListBox3, Qt::Key_Return);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("sda2"));
    }
};

QTEST_MAIN(TestDriveDialog)
#include "tst_drive_dialog.moc"
