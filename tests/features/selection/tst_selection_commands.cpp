// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QEvent>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/tform1.h"
#include "core/session/editor_session.h"
#include "features/selection/fill_dialog.h"
#include "features/selection/range_dialog.h"
#include "features/selection/selection_commands.h"
#include "platform/user_services.h"
#include "support/cancel_on_show.h"
#include "support/app_fixture.h"
#include "support/form1_controls.h"
#include "support/gui_test_case.h"
#include "support/loop_device.h"
#include "view/tform6.h"


// The selection commands as the user gives them from the Edit and File menus: Select All
// (Ctrl+A) and Select Range, Fill Selection and Paste Hex Text (bytes in the working copy,
// one Undo each), Copy as, the system clipboard, and Save Selection As.
class TestSelectionCommands : public GuiTestCase
{
    Q_OBJECT
private:
    QAction *item(const char *name) const { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    RangeDialog *range() const { return form->selectionCommands()->rangeDialog(); }
    FillDialog *fillDialog() const { return form->selectionCommands()->fillDialog(); }
    // The bytes of the working copy: what the document holds on disk.
    QByteArray onDisk() const { return AppFixture::readFile(form->session().document()->path()); }
    const ViewState &state() const { return form->pageView().viewState(); }

    void chooseRange(const QString &start, const QString &second, bool isLength)
    {
        item("selectRangem")->trigger();
        QVERIFY(range()->isVisible());
        range()->startEdit->setText(start);
        (isLength ? range()->lengthChoice : range()->endChoice)->setChecked(true);
        range()->endEdit->setText(second);
        range()->okButton->click();
    }

    void fill(QRadioButton *FillDialog::*choice, const QString &value)
    {
        item("fillSelectionm")->trigger();
        QVERIFY(fillDialog()->isVisible());
        (fillDialog()->*choice)->setChecked(true);
        fillDialog()->valueEdit->setText(value);
        fillDialog()->okButton->click();
    }

private slots:
    void init() { app->services.reset(); }
    void cleanup()
    {
        range()->hide();
        fillDialog()->hide();
    }

    // Ctrl+A selects every byte, however many pages they fill; the selection stays what it
    // is while the page scrolls, and Copy takes all of it to the system clipboard as bytes
    // and as hex text.
    void selectAllAndTheClipboard()
    {
        const QByteArray bytes = AppFixture::counting(200000);
        app->openDocument(QStringLiteral("all.bin"), bytes);
        QTest::keyClick(hextek(form), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(state().caretOffset, qint64(0));
        QCOMPARE(state().selectionLength, qint64(200000));
        form->pageView().setPosition(form->pageView().scrollMaximum());
        QCOMPARE(state().selectionLength, qint64(200000));
        QVERIFY(form->statusPanelText().contains(QStringLiteral("200000")));
        item("kopjom")->trigger();
        const QMimeData *data = QApplication::clipboard()->mimeData();
        QCOMPARE(data->data(QStringLiteral("application/octet-stream")), bytes);
        QVERIFY(data->text().startsWith(QStringLiteral("00 01 02 03 04")));
        QCOMPARE(data->text().size(), 200000 * 3 - 1);
    }

    // Bytes another program put on the clipboard as application/octet-stream (another
    // Morvanex's Copy) are what Paste writes, one Undo taking them back.
    void pasteTakesBytesFromAnotherMorvanex()
    {
        const QByteArray bytes = AppFixture::counting(1000);
        app->openDocument(QStringLiteral("paste.bin"), bytes);
        form->pageView().showSelected(0, 100, 0);
        auto *data = new QMimeData;
        data->setData(QStringLiteral("application/octet-stream"), QByteArray("\x01\x02\x03", 3));
        QApplication::clipboard()->setMimeData(data);
        item("ngjitzavencom")->trigger();
        QByteArray expected = bytes;
        expected.replace(100, 3, QByteArray("\x01\x02\x03", 3));
        QCOMPARE(onDisk(), expected);
        item("undom")->trigger();
        QCOMPARE(onDisk(), bytes);
    }

    // Select Range: each wrong entry says what is wrong and keeps the dialog open; a
    // right one selects the range and scrolls to its start.
    void selectRange_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("isLength");
        QTest::addColumn<QString>("message");
        QTest::addColumn<qint64>("selectedStart");
        QTest::addColumn<qint64>("selectedLength");
        // The document holds 100000 bytes, offsets shown in hex.
        QTest::newRow("no start") << "" << "10" << false << "Type the offset of the first byte to select." << -1LL << 0LL;
        QTest::newRow("start unreadable") << "12g" << "20" << false
                                          << "\u201c12g\u201d is no offset: type the digits of the radix the offsets are "
                                             "shown in, or hex digits after 0x."
                                          << -1LL << 0LL;
        QTest::newRow("start beyond") << "186A0" << "186A5" << false
                                      << "The start 100000 (0x186A0) lies beyond the last byte, 99999 (0x1869F)." << -1LL
                                      << 0LL;
        QTest::newRow("no end") << "10" << " " << false << "Type the offset of the last byte to select." << -1LL << 0LL;
        QTest::newRow("no length") << "10" << "" << true << "Type how many bytes to select." << -1LL << 0LL;
        QTest::newRow("end unreadable") << "10" << "x1" << false
                                        << "\u201cx1\u201d is no offset: type the digits of the radix the offsets are "
                                           "shown in, or hex digits after 0x."
                                        << -1LL << 0LL;
        QTest::newRow("end before start") << "20" << "1F" << false << "The end 31 (0x1F) lies before the start 32 (0x20)."
                                          << -1LL << 0LL;
        QTest::newRow("end beyond") << "20" << "186A0" << false
                                    << "The end 100000 (0x186A0) lies beyond the last byte, 99999 (0x1869F)." << -1LL << 0LL;
        QTest::newRow("length zero") << "20" << "0" << true << "The length must be at least 1." << -1LL << 0LL;
        QTest::newRow("length beyond") << "18000" << "0x6A1" << true
                                       << "1697 bytes from 98304 (0x18000) reach beyond the end of the document "
                                          "(100000 bytes)."
                                       << -1LL << 0LL;
        QTest::newRow("start and end") << "10" << "0x1f" << false << "" << 16LL << 16LL;
        QTest::newRow("start and length, past a page") << "0x10000" << "8000" << true << "" << 65536LL << 32768LL;
        QTest::newRow("the last byte") << "1869F" << "1" << true << "" << 99999LL << 1LL;
    }
    void selectRange()
    {
        QFETCH(QString, start);
        QFETCH(QString, second);
        QFETCH(bool, isLength);
        QFETCH(QString, message);
        QFETCH(qint64, selectedStart);
        QFETCH(qint64, selectedLength);
        app->openDocument(QStringLiteral("range.bin"), AppFixture::counting(100000));
        chooseRange(start, second, isLength);
        if (!message.isEmpty()) {
            QCOMPARE(app->services.messageTexts(), QStringList{message});
            QCOMPARE(app->services.messages.first().icon, UserServices::Icon::Error);
            QVERIFY(range()->isVisible());
            QCOMPARE(state().selectionLength, qint64(0));
            return;
        }
        QVERIFY(app->services.messageTexts().isEmpty());
        QVERIFY(!range()->isVisible());
        QCOMPARE(state().caretOffset, selectedStart);
        QCOMPARE(state().selectionLength, selectedLength);
        // The page shows the selection's first byte.
        const qint64 firstShown = form->pageView().position() * state().bytesPerRow;
        QVERIFY(firstShown <= selectedStart && selectedStart < firstShown + state().pageSize);
    }

    // Fill Selection with one byte, a repeated pattern or random bytes: the bytes in the
    // working copy, the rest untouched, and one Undo brings back every byte.
    void fillSelection_data()
    {
        QTest::addColumn<int>("kind"); // 0 byte, 1 pattern, 2 random
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("pattern");
        QTest::newRow("one byte") << 0 << "Ab" << QByteArray("\xab", 1);
        QTest::newRow("pattern") << 1 << "de ad be" << QByteArray("\xde\xad\xbe", 3);
        QTest::newRow("random") << 2 << "" << QByteArray();
    }
    void fillSelection()
    {
        QFETCH(int, kind);
        QFETCH(QString, value);
        QFETCH(QByteArray, pattern);
        const QByteArray bytes = AppFixture::counting(3 << 20);
        app->openDocument(QStringLiteral("fill.bin"), bytes);
        const qint64 start = 1001, length = (2 << 20) + 17; // more than one piece of writing
        form->pageView().showSelected(0, start, length);
        QRadioButton *FillDialog::*choices[] = {&FillDialog::byteChoice, &FillDialog::patternChoice,
                                                &FillDialog::randomChoice};
        fill(choices[kind], value);
        QVERIFY2(app->services.messageTexts().isEmpty(),
                 qPrintable(app->services.messageTexts().join(QLatin1Char('\n'))));
        QVERIFY(!fillDialog()->isVisible());
        const QByteArray disk = onDisk();
        QCOMPARE(disk.left(start), bytes.left(start));
        QCOMPARE(disk.mid(start + length), bytes.mid(start + length));
        if (kind == 2) {
            // Random bytes: nothing like the counting bytes they replace, nor one value.
            qint64 same = 0;
            for (qint64 i = start; i < start + length; ++i)
                same += disk[i] == bytes[i];
            QVERIFY2(same < length / 64, qPrintable(QString::number(same)));
            QVERIFY(disk.mid(start, 4096).count(disk[start]) < 100);
        } else {
            QByteArray expected;
            while (expected.size() < length)
                expected += pattern;
            QCOMPARE(disk.mid(start, length), expected.left(length));
        }
        item("undom")->trigger();
        QCOMPARE(onDisk(), bytes);
        QVERIFY(!form->session().canUndo());
    }

    // Cancel in the progress window of a long fill stops it; what was written before
    // stays, as one step that one Undo takes back whole.
    void fillCancelled()
    {
        const QByteArray bytes = AppFixture::counting(6 << 20);
        app->openDocument(QStringLiteral("cancel.bin"), bytes);
        form->pageView().showSelected(0, 0, 5 << 20);
        form->selectionCommands()->setProgressDelay(0);
        {
            CancelOnShow cancel(form->progressWindow());
            fill(&FillDialog::byteChoice, QStringLiteral("ee"));
            QCOMPARE(cancel.shown, 1);
        }
        form->selectionCommands()->setProgressDelay(300);
        QVERIFY(app->services.messageTexts().isEmpty());
        const QByteArray disk = onDisk();
        QCOMPARE(disk.left(1 << 20), QByteArray(1 << 20, '\xee')); // the first piece, written before Cancel
        QCOMPARE(disk.mid(1 << 20), bytes.mid(1 << 20));
        item("undom")->trigger();
        QCOMPARE(onDisk(), bytes);
        QVERIFY(!form->session().canUndo());
    }

    // A value that is not what its choice asks for is refused, the dialog staying open and
    // nothing written.
    void fillRefusals_data()
    {
        QTest::addColumn<bool>("pattern");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("two bytes for one") << false << "0102" << "Type one byte as two hex digits, 00 to FF.";
        QTest::newRow("no hex") << false << "zz" << "Type one byte as two hex digits, 00 to FF.";
        QTest::newRow("odd pattern") << true << "123" << "Type the pattern as hex digits, two per byte.";
        QTest::newRow("empty pattern") << true << " " << "Type the pattern as hex digits, two per byte.";
    }
    void fillRefusals()
    {
        QFETCH(bool, pattern);
        QFETCH(QString, value);
        QFETCH(QString, message);
        const QByteArray bytes = AppFixture::counting(4000);
        app->openDocument(QStringLiteral("refuse.bin"), bytes);
        form->pageView().showSelected(0, 10, 100);
        fill(pattern ? &FillDialog::patternChoice : &FillDialog::byteChoice, value);
        QCOMPARE(app->services.messageTexts(), QStringList{message});
        QVERIFY(fillDialog()->isVisible());
        QCOMPARE(onDisk(), bytes);
    }

    // Paste Hex Text: the bytes of the clipboard's hex digits over the bytes at the caret,
    // spaces and line breaks ignored, one Undo taking them back; anything else is refused
    // with what is wrong.
    void pasteHexText_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QByteArray>("pasted");
        QTest::addColumn<QString>("message");
        QTest::newRow("spaced, any case") << "de AD\r\n be\tef" << QByteArray("\xde\xad\xbe\xef") << "";
        QTest::newRow("not hex") << "de ad-be" << QByteArray()
                                 << "The clipboard holds \u201c-\u201d at character 6, which is no hex digit: nothing was pasted.";
        QTest::newRow("odd") << "dea" << QByteArray()
                             << "The clipboard holds an odd number of hex digits: nothing was pasted.";
        QTest::newRow("empty") << " \n" << QByteArray() << "The clipboard holds no hex digits: nothing was pasted.";
        QTest::newRow("beyond the end") << "00 11 22 33 44 55" << QByteArray()
                                        << "The clipboard holds 6 bytes, and only 5 follow the caret: nothing was pasted.";
    }
    void pasteHexText()
    {
        QFETCH(QString, clipboard);
        QFETCH(QByteArray, pasted);
        QFETCH(QString, message);
        const QByteArray bytes = AppFixture::counting(300);
        app->openDocument(QStringLiteral("hex.bin"), bytes);
        form->pageView().showSelected(0, pasted.isEmpty() ? 295 : 7, 0);
        QApplication::clipboard()->setText(clipboard);
        item("pasteHexm")->trigger();
        if (!message.isEmpty()) {
            QCOMPARE(app->services.messageTexts(), QStringList{message});
            QCOMPARE(onDisk(), bytes);
            return;
        }
        QVERIFY(app->services.messageTexts().isEmpty());
        QByteArray expected = bytes;
        expected.replace(7, pasted.size(), pasted);
        QCOMPARE(onDisk(), expected);
        item("undom")->trigger();
        QCOMPARE(onDisk(), bytes);
    }

    // Copy as puts the selection on the clipboard as text another program reads; a
    // selection above the limit is refused with a message and leaves the clipboard alone.
    void copyAs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("hex") << "copyAsHexm" << "4d 5a 90 00 ff";
        QTest::newRow("C") << "copyAsCm" << "unsigned char data[5] = {\n    0x4d, 0x5a, 0x90, 0x00, 0xff\n};\n";
        QTest::newRow("Python") << "copyAsPythonm" << "b\"\\x4d\\x5a\\x90\\x00\\xff\"";
        QTest::newRow("Base64") << "copyAsBase64m" << "TVqQAP8=";
    }
    void copyAs()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        app->openDocument(QStringLiteral("copyas.bin"), QByteArray("--MZ\x90\x00\xff--", 9));
        form->pageView().showSelected(0, 2, 5);
        QApplication::clipboard()->clear();
        form->findChild<QAction *>(name)->trigger();
        QCOMPARE(QApplication::clipboard()->text(), text);
        QVERIFY(app->services.messageTexts().isEmpty());
    }
    void copyAsRefusesAboveItsLimit()
    {
        app->openDocument(QStringLiteral("large.bin"), QByteArray((16 << 20) + 1, 'x'));
        item("selectAllm")->trigger();
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        item("copyAsHexm")->trigger();
        QCOMPARE(app->services.messageTexts(),
                 QStringList{QStringLiteral("The selection holds 16777217 bytes; Copy as takes at most 16 MiB.")});
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
    }

    // Save Selection As writes the selected bytes, unsaved edits included, to a new file;
    // with nothing selected, the whole document. A folder as the target is refused with
    // the system's reason.
    void saveSelectionAs()
    {
        const QByteArray bytes = AppFixture::counting(50000);
        app->openDocument(QStringLiteral("part.bin"), bytes);
        QVERIFY(form->session().write(20, QByteArray("EDIT")).ok());
        QByteArray edited = bytes;
        edited.replace(20, 4, "EDIT");
        form->pageView().showSelected(0, 10, 30000);
        const QString target = app->dir.filePath(QStringLiteral("saved-part.bin"));
        app->services.saveAnswers << target;
        item("saveSelectionm")->trigger();
        QCOMPARE(app->services.saveProposals, QStringList{QStringLiteral("part-selection.bin")});
        QVERIFY(app->services.messageTexts().isEmpty());
        QCOMPARE(AppFixture::readFile(target), edited.mid(10, 30000));

        form->pageView().collapseSelection();
        form->pageView().showSelected(0, 0, 0);
        app->services.saveAnswers << target;
        item("saveSelectionm")->trigger();
        QCOMPARE(AppFixture::readFile(target), edited);

        form->pageView().showSelected(0, 10, 30);
        app->services.saveAnswers << app->dir.path();
        item("saveSelectionm")->trigger();
        QCOMPARE(app->services.messages.size(), 1);
        QVERIFY2(app->services.messageTexts().first().contains(QStringLiteral("Is a directory")),
                 qPrintable(app->services.messageTexts().first()));
    }

    // A device: with nothing selected Save Selection As writes every byte of the device; a
    // device the kernel keeps read-only refuses Fill and Paste Hex Text with a message.
    void device()
    {
        QByteArray image(32 * 1024, '\0');
        for (qsizetype i = 0; i < image.size(); ++i)
            image[i] = char((i * 13 + i / 512) & 0xFF);
        const QString imagePath = app->writeFile(QStringLiteral("device.img"), image);
        LoopDevice loop;
        LoopOptions options;
        options.readOnly = true;
        if (!loop.attach(imagePath, options))
            QSKIP(qPrintable(loop.error));
        app->openDocument(QStringLiteral("before.bin"), QByteArray("unchanged")); // no question about changes
        QVERIFY(form->openDevice(loop.name));
        app->services.reset();
        const QString target = app->dir.filePath(QStringLiteral("device-copy.img"));
        app->services.saveAnswers << target;
        item("saveSelectionm")->trigger();
        QVERIFY2(app->services.messageTexts().isEmpty(),
                 qPrintable(app->services.messageTexts().join(QLatin1Char('\n'))));
        QCOMPARE(AppFixture::readFile(target), image);
        // Select All: the sector on screen shows selected, and the selection stands for the
        // whole device; a selection made afterwards is the sector's bytes alone.
        QVERIFY(form->showSector(5));
        item("selectAllm")->trigger();
        QCOMPARE(state().selectionLength, qint64(512));
        const QString all = app->dir.filePath(QStringLiteral("device-all.img"));
        app->services.saveAnswers << all;
        item("saveSelectionm")->trigger();
        QCOMPARE(AppFixture::readFile(all), image);
        form->pageView().showSelected(0, 100, 20);
        app->services.saveAnswers << all;
        item("saveSelectionm")->trigger();
        QCOMPARE(AppFixture::readFile(all), image.mid(5 * 512 + 100, 20));

        form->pageView().showSelected(0, 0, 16);
        fill(&FillDialog::byteChoice, QStringLiteral("00"));
        QApplication::clipboard()->setText(QStringLiteral("00"));
        item("pasteHexm")->trigger();
        QCOMPARE(app->services.messageTexts(),
                 (QStringList{QStringLiteral("The document is read-only: nothing was written."),
                              QStringLiteral("The document is read-only: nothing was written.")}));
        QCOMPARE(AppFixture::readFile(imagePath), image);
    }
};

QTEST_MAIN(TestSelectionCommands)
#include "tst_selection_commands.moc"
