// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "app/tform1.h"
#include "core/compare/compare_scan.h"
#include "core/session/editor_session.h"
#include "features/compare/compare_commands.h"
#include "features/compare/compare_window.h"
#include "support/app_fixture.h"
#include "support/form1_controls.h"
#include "support/gui_test_case.h"
#include "features/devices/tform5.h"
#include "support/loop_device.h"
#include "support/modal_answerer.h"
#include <QListWidget>

namespace {

QAction *action(const TForm1 *form, const char *name) { return child<QAction>(form, name); }

// The document with bytes changed at the given offsets (each byte + 1).
QByteArray changed(QByteArray bytes, const QList<qint64> &offsets)
{
    for (const qint64 at : offsets)
        bytes[at] = char(uchar(bytes[at]) + 1);
    return bytes;
}

} // namespace

// Tools > Compare With...: the second document chosen with the open dialog, the differences
// listed and coloured, Next and Previous Difference, Copy Across as one Undo, the bytes past
// the shorter end and the shift.
class TestCompare : public GuiTestCase
{
    Q_OBJECT
private:
    CompareCommands *compare() const { return form->compareCommands(); }
    CompareWindow *window() const { return compare()->window(); }
    QTableView *table() const { return window()->differencesTable; }

    QString cell(int row, int column) const
    {
        return table()->model()->index(row, column).data().toString();
    }

    // Opens first as the document and compares it with a file of the second's bytes.
    void compareFiles(const QByteArray &first, const QByteArray &second, QString *firstPath = nullptr)
    {
        const QString path = app->openDocument(QStringLiteral("first.bin"), first);
        if (firstPath)
            *firstPath = path;
        app->services.openAnswers << app->writeFile(QStringLiteral("second.bin"), second);
        action(form, "compareWithm")->trigger();
        QTRY_VERIFY(compare()->scan() && compare()->scan()->state() != CompareScan::State::Running);
    }

    // The ranges as the panel lists them: "offset+length".
    QStringList rows() const
    {
        QStringList out;
        for (int r = 0; r < table()->model()->rowCount(); ++r)
            out << cell(r, 0) + QLatin1Char('+') + cell(r, 1);
        return out;
    }

private slots:
    void cleanup()
    {
        window()->hide();
        app->services.reset();
    }

    // The panel lists the differing runs with their bytes, its title counts them, the page
    // colours them and the commands stand in the Tools menu with their keys.
    void differencesListed()
    {
        const QByteArray first = AppFixture::counting(4096);
        compareFiles(first, changed(first, {0, 1, 2, 100, 4095}));
        QVERIFY(window()->isVisible());
        QCOMPARE(compare()->scan()->state(), CompareScan::State::Finished);
        QCOMPARE(rows(), (QStringList{QStringLiteral("00000000+3"), QStringLiteral("00000064+1"),
                                      QStringLiteral("00000fff+1")}));
        QCOMPARE(cell(0, 2), QStringLiteral("00 01 02"));
        QCOMPARE(cell(0, 3), QStringLiteral("01 02 03"));
        QCOMPARE(window()->differencesBox->title(), QStringLiteral("Differences: 3"));
        QCOMPARE(form->session().marks().marksIn(0, 4096),
                 (QList<ByteMark>{{0, 3, MarkKind::Difference}, {100, 1, MarkKind::Difference},
                                  {4095, 1, MarkKind::Difference}}));
        QCOMPARE(action(form, "nextDifferencem")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Down));
        QCOMPARE(action(form, "previousDifferencem")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Up));
        QVERIFY(child<QMenu>(form, "toolsm")->actions().contains(action(form, "compareWithm")));
        // The second document was read, never made a working copy of.
        QVERIFY(!QFile::exists(app->dir.filePath(QStringLiteral("second.bin.temp"))));
    }

    // Next Difference from the caret selects the next range, wrapping past the last as Find
    // does; Previous goes back, wrapping past the first.
    void nextAndPrevious()
    {
        const QByteArray first = AppFixture::counting(8192);
        compareFiles(first, changed(first, {10, 11, 5000, 8000}));
        form->activateWindow();
        QTRY_VERIFY(form->isActiveWindow());
        auto selected = [this] {
            return qMakePair(form->viewState().caretOffset, form->viewState().selectionLength);
        };
        QTest::keyClick(teksti(form), Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(selected(), qMakePair(qint64(10), qint64(2)));
        QTest::keyClick(teksti(form), Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(selected(), qMakePair(qint64(5000), qint64(1)));
        QTest::keyClick(teksti(form), Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(selected(), qMakePair(qint64(8000), qint64(1)));
        QTest::keyClick(teksti(form), Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(selected(), qMakePair(qint64(10), qint64(2)));
        QTest::keyClick(teksti(form), Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(selected(), qMakePair(qint64(8000), qint64(1)));
        QTest::keyClick(teksti(form), Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(selected(), qMakePair(qint64(5000), qint64(1)));
        // The chosen range shows in both sides of the window, in rows as wide as the page's.
        const int bpr = form->viewState().bytesPerRow;
        const QString row = QStringLiteral("%1").arg(5000 / bpr * bpr, 8, 16, QLatin1Char('0'));
        QVERIFY(window()->firstOffsets->toPlainText().split(QLatin1Char('\n')).contains(row));
        QVERIFY(window()->secondOffsets->toPlainText().split(QLatin1Char('\n')).contains(row));
    }

    // Copy Across writes the second's bytes of the chosen range over the open document as
    // one step: saved, the file holds them; one Undo and a save bring the old bytes back.
    void copyAcrossIsOneUndoStep()
    {
        const QByteArray first = AppFixture::counting(3 << 20);
        QByteArray second = first;
        // One range of 2 MiB: more than one piece of the copy.
        for (qint64 x = 100000; x < 100000 + (2 << 20); ++x)
            second[x] = char(~uchar(second[x]));
        QString path;
        compareFiles(first, second, &path);
        QCOMPARE(rows(), QStringList{QStringLiteral("000186a0+2097152")});
        table()->selectRow(0);
        window()->copyButton->click();
        QCOMPARE(table()->model()->rowCount(), 0); // compared again: the range is gone
        action(form, "majemenm")->trigger();
        QCOMPARE(AppFixture::readFile(path), second);
        action(form, "undom")->trigger();
        QCOMPARE(rows(), QStringList{QStringLiteral("000186a0+2097152")});
        action(form, "majemenm")->trigger();
        QCOMPARE(AppFixture::readFile(path), first);
    }

    // The bytes past the shorter end are one difference of their own, said in words.
    void differentLengths_data()
    {
        QTest::addColumn<int>("firstSize");
        QTest::addColumn<int>("secondSize");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("pastEnd");
        QTest::newRow("open one longer") << 1000 << 990 << QStringList{QStringLiteral("000003de+10")}
                                         << QStringLiteral("The open document is 10 bytes longer: the bytes past the "
                                                           "end of the second count as one difference.")
                                         << QStringLiteral("past the end of the second document");
        QTest::newRow("second longer") << 990 << 1000 << QStringList{QStringLiteral("000003de+10")}
                                       << QStringLiteral("The second document is 10 bytes longer: the bytes past the "
                                                         "end of the open one count as one difference.")
                                       << QStringLiteral("past the end of the open document");
    }

    void differentLengths()
    {
        QFETCH(int, firstSize);
        QFETCH(int, secondSize);
        QFETCH(QStringList, listed);
        QFETCH(QString, status);
        QFETCH(QString, pastEnd);
        const QByteArray bytes = AppFixture::counting(1000);
        compareFiles(bytes.left(firstSize), bytes.left(secondSize));
        QCOMPARE(rows(), listed);
        QCOMPARE(window()->statusLabel->text(), status);
        QCOMPARE(cell(0, firstSize > secondSize ? 3 : 2), pastEnd);
    }

    // Against a device as the open document: the compare reads the whole device, a difference
    // in another sector shows that sector, and Copy Across writes into the sector in memory
    // (Undo takes it back), which Save writes to the device.
    void copyAcrossIntoADevice()
    {
        constexpr int Sector = 512;
        const QByteArray original = AppFixture::counting(64 * Sector);
        const QString image = app->writeFile(QStringLiteral("device.img"), original);
        LoopDevice loop;
        if (!loop.attach(image))
            QSKIP(qPrintable(loop.error));
        QVERIFY(form->openDevice(loop.name));
        const QByteArray copy = changed(original, {5, 6, 7, 10 * Sector + 3});
        app->services.openAnswers << app->writeFile(QStringLiteral("copy.bin"), copy);
        action(form, "compareWithm")->trigger();
        QTRY_VERIFY(compare()->scan() && compare()->scan()->state() != CompareScan::State::Running);
        QCOMPARE(rows(), (QStringList{QStringLiteral("00000005+3"), QStringLiteral("00001403+1")}));

        action(form, "nextDifferencem")->trigger();
        QCOMPARE(form->viewState().caretOffset, qint64(5));
        QCOMPARE(form->viewState().selectionLength, qint64(3));
        window()->copyButton->click();
        QCOMPARE(rows(), QStringList{QStringLiteral("00001403+1")});
        QCOMPARE(form->documentState().modified, QByteArray("undryshu"));
        QCOMPARE(AppFixture::readFile(image), original); // in memory until Save
        action(form, "undom")->trigger();
        QCOMPARE(rows().size(), 2);
        action(form, "redom")->trigger();
        QCOMPARE(rows().size(), 1);
        action(form, "majemenm")->trigger();
        QCOMPARE(AppFixture::readFile(image), changed(original, {5, 6, 7}));

        // The difference in sector 10 brings that sector into memory, its byte selected.
        action(form, "nextDifferencem")->trigger();
        QCOMPARE(form->session().document()->scanOrigin(), qint64(10 * Sector));
        QCOMPARE(form->viewState().caretOffset, qint64(3));
        QVERIFY(app->services.messages.isEmpty());
    }

    // Compare With Drive... takes the second document from a drive list of its own: the open
    // file against a real device, which is only read.
    void compareWithADrive()
    {
        const QByteArray image = AppFixture::counting(64 * 512);
        const QString imagePath = app->writeFile(QStringLiteral("drive.img"), image);
        LoopDevice loop;
        if (!loop.attach(imagePath))
            QSKIP(qPrintable(loop.error));
        app->openDocument(QStringLiteral("file.bin"), changed(image, {700, 701, 64 * 512 - 1}));
        const ModalAnswerer<TForm5> answer([&loop](TForm5 *drives) {
            for (QListWidget *list : {drives->ListBox1, drives->ListBox2, drives->ListBox3}) {
                for (int row = 0; row < list->count(); ++row) {
                    list->setCurrentRow(row);
                    if (drives->selectedDevice() == loop.name) {
                        drives->Button1Click();
                        return;
                    }
                }
            }
            drives->Button2Click();
        });
        action(form, "compareWithDrivem")->trigger();
        QTRY_VERIFY(compare()->scan() && compare()->scan()->state() != CompareScan::State::Running);
        QCOMPARE(window()->secondName->text(), loop.name);
        QCOMPARE(rows(), (QStringList{QStringLiteral("000002bc+2"), QStringLiteral("00007fff+1")}));
        QCOMPARE(AppFixture::readFile(imagePath), image);
    }

    // A read that fails ends the compare with the failure's sentence; the ranges found before
    // it stay listed, and the line under the sides says where it stopped.
    void readFailureKeepsTheRangesFound()
    {
        const qint64 size = 20 << 20;
        const QByteArray first = AppFixture::counting(size);
        app->openDocument(QStringLiteral("first.bin"), first);
        const QString second = app->writeFile(QStringLiteral("second.bin"), changed(first, {10, 9 << 20}));
        app->services.openAnswers << second;
        action(form, "compareWithm")->trigger();
        // The second shrinks before the compare reads past its first chunk.
        QVERIFY(QFile::resize(second, 12 << 20));
        QTRY_VERIFY(compare()->scan()->state() != CompareScan::State::Running);
        QCOMPARE(compare()->scan()->state(), CompareScan::State::Failed);
        QCOMPARE(rows(), (QStringList{QStringLiteral("0000000a+1"), QStringLiteral("00900000+1")}));
        QCOMPARE(app->services.messages.size(), 1);
        QCOMPARE(app->services.messages.value(0).text,
                 QStringLiteral("Cannot read %1:\nThe document ends early").arg(second));
        QCOMPARE(window()->statusLabel->text(),
                 QStringLiteral("The compare stopped at offset %1; the differences before it are listed.")
                     .arg(12 << 20));
    }

    // Export CSV... writes one line per range, the bytes of short ranges in hexadecimal.
    void exportCsv()
    {
        const QByteArray first = AppFixture::counting(100);
        QByteArray second = changed(first, {3, 4});
        for (int x = 40; x < 60; ++x)
            second[x] = 'x';
        compareFiles(first, second);
        const QString csv = app->dir.filePath(QStringLiteral("differences.csv"));
        app->services.saveAnswers << csv;
        window()->exportButton->click();
        QCOMPARE(AppFixture::readFile(csv), QByteArray("offset,length,open,second\n"
                                                       "3,2,0304,0405\n"
                                                       "40,20,,\n"));
    }

    // A shift typed in the box compares the open document at x with the second at x + shift.
    void shiftTyped()
    {
        const QByteArray first = AppFixture::counting(5000);
        compareFiles(first, QByteArray("ABCDEFG") + changed(first, {1234}));
        QCOMPARE(table()->model()->rowCount(), 2); // at no shift: all of it, and the 7 bytes past the end
        window()->shiftBox->setText(QStringLiteral("7"));
        window()->compareButton->click();
        QTRY_VERIFY(compare()->scan()->state() != CompareScan::State::Running);
        QCOMPARE(rows(), QStringList{QStringLiteral("000004d2+1")});
        QCOMPARE(window()->secondOffsets->toPlainText().section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("00000007"));
        window()->shiftBox->setText(QStringLiteral("seven"));
        window()->compareButton->click();
        QCOMPARE(app->services.messages.size(), 1);
        QCOMPARE(app->services.messages.value(0).text, QStringLiteral("The shift is not a number: seven"));
    }
};

QTEST_MAIN(TestCompare)
#include "tst_compare.moc"
