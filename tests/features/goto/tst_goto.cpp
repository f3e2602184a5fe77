// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "view/image_button.h"
#include "view/pane_edit.h"
#include "app/tform1.h"
#include "support/form1_controls.h"
#include "support/app_fixture.h"
#include "support/file_helpers.h"
#include "support/gui_helpers.h"
#include "support/gui_test_case.h"

// The four goto commands and the goto box, on real files. The window is laid out at
// 888 x 554, which shows 21 bytes a row and 23 rows a page in Hex (483 bytes a page);
// a 5000-byte file then scrolls to row 216, whose page shows bytes 4536 to 4999.
class TestGoto : public GuiTestCase
{
    Q_OBJECT
private:
    // Where a click on a byte leaves things: the row at the top, the caret on the byte,
    // the status bar telling its offset.
    void putCaret(qint64 row, qint64 offset)
    {
        form->setPosition(row);
        // Checked before the caret is placed, because the caret index below is counted from this
        // row. A row beyond the scroll range would put the caret on another byte.
        QCOMPARE(form->position(), row);
        const int w = form->viewState().bytesPerRow;
        // The caret is set by its place on the page shown, not by file offset: for row 100 and
        // offset 2110 at 21 bytes a row, the index on the page is 2110 - 2100 = 10.
        teksti(form)->setCaret(textPos(int(offset - row * w), w));
        form->refreshStatusBar();
        QCOMPARE(form->viewState().caretOffset, offset);
    }

    // Types key by key, so the text passes through the box's key filter, unlike setText() or
    // paste(). The text must therefore hold only digits that the chosen radix allows.
    void typeIntoBox(const QString &text)
    {
        shkotetek(form)->clear();
        shkotetek(form)->setFocus();
        QTest::keyClicks(shkotetek(form), text);
        // The box shows letters in lower case, so "1F0" must read "1f0". The check also proves
        // that no key was refused, so a command that follows works on the whole number.
        QCOMPARE(shkotetek(form)->text(), text.toLower());
    }

private slots:
    void init()
    {
        resetView(form, 888, 554);
        // The expected rows in the tables below are worked out from these two figures. If the
        // layout changes, the test stops here instead of failing row by row.
        QCOMPARE(form->viewState().bytesPerRow, 21);
        QCOMPARE(form->viewState().rowsPerPage, 23);
        app->services.reset();
    }

    // The first six columns set up a case and the last three say how it ends. A refused case
    // leaves target and row at 0, and commands() returns before it fetches them.
    void commands_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("radix");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("startRow");
        QTest::addColumn<qint64>("startOffset");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<qint64>("target");
        QTest::addColumn<qint64>("row");
        const QString go = QStringLiteral("shkotem");
        const QString fwd = QStringLiteral("shkoteposhtm");
        const QString back = QStringLiteral("shkotenaltm");
        const QString end = QStringLiteral("shkotenaltprejfunim");
        const QString hex = QStringLiteral("16");
        const QString dec = QStringLiteral("10");
        // Targets and rows are plain numbers, not computed from the text, so that the table does
        // not repeat the arithmetic it checks.
        auto row = [](const char *name, const QString &action, const QString &radix, qint64 size,
                      qint64 startRow, qint64 startOffset, const char *text, bool refused,
                      qint64 target = 0, qint64 row = 0) {
            QTest::newRow(name) << action << radix << size << startRow << startOffset
                                << QString::fromLatin1(text) << refused << target << row;
        };
        // The expected top row follows one rule. A target on the page already shown leaves the
        // page alone; a target on the first page scrolls to row 0; any other scrolls to its own
        // row, but no further than the last page. Here 0x1f0 is 496, past the first page's 0 to
        // 482, and 496 / 21 gives row 23.
        row("goto 1f0 in hex", go, hex, 5000, 0, 0, "1f0", false, 496, 23);
        row("goto 496 in decimal", go, dec, 5000, 0, 0, "496", false, 496, 23);
        row("goto typed in capitals", go, hex, 5000, 0, 0, "1F0", false, 496, 23);
        // Goto takes offsets below the size only: 0x1388 is 5000, one past the last byte.
        row("goto size", go, hex, 5000, 0, 0, "1388", true);
        row("goto size in decimal", go, dec, 5000, 0, 0, "5000", true);
        // Byte 4999 lies in row 238 (238 x 21 = 4998), but the view can scroll no further than row
        // 216.
        row("goto size - 1", go, hex, 5000, 0, 0, "1387", false, 4999, 216);
        row("goto the first byte after the first page", go, hex, 5000, 0, 0, "1e3", false, 483, 23);
        // Byte 100 lies in row 4, yet the view goes to row 0, because the whole first page is
        // shown for any target on it.
        row("goto onto the first page from further down", go, dec, 5000, 100, 2110, "100", false, 100, 0);
        // These 17 hex digits are 2^64 + 0x123. Cut to 64 bits they would give 291, a valid offset
        // in this file, so wrapping would show as a move instead of a refusal.
        row("goto a 17-digit number is refused, not wrapped", go, hex, 5000, 0, 0, "10000000000000123", true);
        row("goto 2^64 + 291 in decimal is refused", go, dec, 5000, 0, 0, "18446744073709551907", true);
        // All 64 bits are set, which a signed 64-bit number would read as -1.
        row("goto sixteen f", go, hex, 5000, 0, 0, "ffffffffffffffff", true);

        row("forwards by 0", fwd, hex, 5000, 10, 215, "0", false, 215, 10);
        // The page at row 10 shows bytes 210 to 692, so 225 is reached without scrolling.
        row("forwards on the page", fwd, hex, 5000, 10, 215, "a", false, 225, 10);
        // 215 + 500 = 715, beyond byte 692, and 715 / 21 gives row 34.
        row("forwards past the page", fwd, dec, 5000, 10, 215, "500", false, 715, 34);
        row("forwards to the last byte", fwd, dec, 5000, 10, 215, "4784", false, 4999, 216);
        // 215 + 4785 = 5000, which equals the size, so the limit is the same as for Goto.
        row("forwards to size", fwd, dec, 5000, 10, 215, "4785", true);

        // 2110 - 30 = 2080 lies just above the page, which starts at byte 2100, so the view moves
        // up to row 99.
        row("backwards past the page", back, dec, 5000, 100, 2110, "30", false, 2080, 99);
        row("backwards on the page", back, dec, 5000, 100, 2110, "10", false, 2100, 100);
        // 2110 - 1810 = 300, which is in row 14 but on the first page, hence row 0.
        row("backwards onto the first page", back, dec, 5000, 100, 2110, "1810", false, 300, 0);
        row("backwards to 0", back, hex, 5000, 0, 5, "5", false, 0, 0);
        // 5 - 6 would be -1; the command is refused and not stopped at byte 0.
        row("backwards past 0", back, hex, 5000, 0, 5, "6", true);

        row("from end 1", end, hex, 5000, 0, 0, "1", false, 4999, 216);
        // Counting from the end accepts 0 and puts the caret at 5000, just after the last byte, a
        // place that Goto refuses.
        row("from end 0", end, hex, 5000, 0, 0, "0", false, 5000, 216);
        // At the other end the limit is tighter too: 5000 - 5000 would be byte 0, but a distance
        // equal to the size is refused. The smallest offset reached this way is 1, as the next
        // case shows.
        row("from end size", end, hex, 5000, 0, 0, "1388", true);
        row("from end size - 1", end, hex, 5000, 0, 0, "1387", false, 1, 0);
        row("from end 100 in decimal", end, dec, 5000, 0, 0, "100", false, 4900, 216);
        // 5000 - 4000 = 1000, and 1000 / 21 gives row 47, well above the last page, so the row is
        // not capped.
        row("from end above the last page", end, dec, 5000, 0, 0, "4000", false, 1000, 47);

        // A hundred bytes fill five rows and fit on one page, so the top row stays 0 for every
        // target.
        row("short document: from end 30", end, dec, 100, 0, 0, "30", false, 70, 0);
        row("short document: goto last byte", go, hex, 100, 0, 0, "63", false, 99, 0);
        row("short document: from end size", end, dec, 100, 0, 0, "100", true);
    }
    void commands()
    {
        QFETCH(QString, action);
        QFETCH(QString, radix);
        QFETCH(qint64, size);
        QFETCH(qint64, startRow);
        QFETCH(qint64, startOffset);
        QFETCH(QString, text);
        QFETCH(bool, refused);

        app->openDocument(QStringLiteral("commands.bin"), AppFixture::counting(size));
        // The radix is chosen before the number is typed, since the key filter refuses the letters
        // a to f in decimal.
        chooseFromList(dhetshja(form), radix);
        putCaret(startRow, startOffset);
        const QString statusBefore = form->statusPanelText();
        typeIntoBox(text);
        // Drops what the set-up may have recorded, so that the beeps and messages checked below
        // come from the command alone.
        app->services.reset();

        form->findChild<QAction *>(action)->trigger();

        // An offset out of range is answered with a beep only. Messages are kept for text that is
        // not a number, see unreadableNumber().
        QVERIFY(app->services.messages.isEmpty());
        QCOMPARE(shkotetek(form)->text(), text.toLower());
        if (refused) {
            QCOMPARE(app->services.beeps, 1);
            // After a refusal the whole number is selected, so the next key typed replaces it.
            QCOMPARE(shkotetek(form)->selectedText(), text.toLower());
            QCOMPARE(form->position(), startRow);
            QCOMPARE(form->viewState().caretOffset, startOffset);
            QCOMPARE(form->statusPanelText(), statusBefore);
            const qint64 index = startOffset - startRow * form->viewState().bytesPerRow;
            // The text has one extra character at the end of each row, so the caret position is
            // the byte index plus the number of full rows before it: index 25 at 21 bytes a row
            // would be position 26.
            QCOMPARE(teksti(form)->caretPosition(), int(index + index / form->viewState().bytesPerRow));
            return;
        }
        QFETCH(qint64, target);
        QFETCH(qint64, row);
        QCOMPARE(app->services.beeps, 0);
        verifyCaretOn(form, target, row);
        // The page shown is the page of that row.
        QCOMPARE(anashtek(form)->lineText(0),
                 QStringLiteral("%1").arg(row * form->viewState().bytesPerRow, 8, radix.toInt(), QLatin1Char('0')));
    }

    // The toolbar images and the shortcuts run the same commands as the menu items.
    void imagesAndShortcuts_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("target");
        // The number is read as hexadecimal, 0x1f0 = 496. Only this command ignores the starting
        // offset 2110; forwards and backwards count from it, giving 2606 and 1614, and from the
        // end the target is 4504.
        QTest::newRow("goto") << "ngalartposhtb" << QKeySequence("Ctrl+G") << "1f0" << qint64(496);
        QTest::newRow("forwards") << "ngagjysaposhtb" << QKeySequence("F5") << "1f0" << qint64(2110 + 496);
        QTest::newRow("backwards") << "ngagjysanaltb" << QKeySequence("Ctrl+F5") << "1f0" << qint64(2110 - 496);
        QTest::newRow("from end") << "ngaposhtlartb" << QKeySequence("Shift+Ctrl+F5") << "1f0" << qint64(5000 - 496);
    }
    void imagesAndShortcuts()
    {
        QFETCH(QString, image);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, text);
        QFETCH(qint64, target);
        app->openDocument(QStringLiteral("images.bin"), AppFixture::counting(5000));

        putCaret(100, 2110);
        typeIntoBox(text);
        QTest::mouseClick(form->findChild<ImageButton *>(image), Qt::LeftButton);
        QCOMPARE(form->viewState().caretOffset, target);
        QCOMPARE(form->statusPanelText(), expectedStatusText(target, 5000));

        // The caret goes back to 2110 because the click has moved it, and a second forwards or
        // backwards would count from the new place. The number is still in the box and is not
        // typed again.
        putCaret(100, 2110);
        shkotetek(form)->setFocus();
        // The keys are sent to the box itself, which shows that its key filter lets the shortcuts
        // through to the commands.
        QTest::keySequence(shkotetek(form), keys);
        QCOMPARE(form->viewState().caretOffset, target);
        QCOMPARE(form->statusPanelText(), expectedStatusText(target, 5000));
        QCOMPARE(app->services.beeps, 0);
    }

    // An empty box is not taken as 0, which would send Goto to byte 0 and counting from the end to
    // byte 5000. It is not an error either, so there is neither a beep nor a message.
    void emptyBoxDoesNothing()
    {
        app->openDocument(QStringLiteral("empty-box.bin"), AppFixture::counting(5000));
        putCaret(10, 215);
        shkotetek(form)->clear();
        for (const char *name : {"shkotem", "shkoteposhtm", "shkotenaltm", "shkotenaltprejfunim"}) {
            form->findChild<QAction *>(QLatin1String(name))->trigger();
            QCOMPARE(form->position(), qint64(10));
            QCOMPARE(form->viewState().caretOffset, qint64(215));
        }
        QCOMPARE(app->services.beeps, 0);
        QVERIFY(app->services.messages.isEmpty());
    }

    // A number that cannot be read is named in a message; nothing moves.
    void unreadableNumber_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("radix");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("message");
        // The valid digits at the start are not used on their own: "12x4" does not become 12.
        QTest::newRow("decimal with letters") << "shkotem" << "10" << "12x4"
                                              << "\"12x4\" is not a valid decimal offset.";
        // "1f" would be a good number in hexadecimal, so the chosen radix decides both the verdict
        // and the wording of the message.
        QTest::newRow("hexadecimal digits in decimal") << "shkoteposhtm" << "10" << "1f"
                                                       << "\"1f\" is not a valid decimal offset.";
        QTest::newRow("sign") << "shkotenaltm" << "10" << "-5" << "\"-5\" is not a valid decimal offset.";
        // The message quotes the text as the box shows it, so the pasted "ZZ" comes back as "zz".
        QTest::newRow("hexadecimal with letters") << "shkotenaltprejfunim" << "16" << "ZZ"
                                                  << "\"zz\" is not a valid hexadecimal offset.";
    }
    void unreadableNumber()
    {
        QFETCH(QString, action);
        QFETCH(QString, radix);
        QFETCH(QString, pasted);
        QFETCH(QString, message);
        app->openDocument(QStringLiteral("unreadable.bin"), AppFixture::counting(5000));
        chooseFromList(dhetshja(form), radix);
        putCaret(10, 215);
        const QString statusBefore = form->statusPanelText();

        // Pasted through the box's own menu, which the key filter does not see.
        QGuiApplication::clipboard()->setText(pasted);
        shkotetek(form)->clear();
        shkotetek(form)->paste();
        QCOMPARE(shkotetek(form)->text(), pasted.toLower());
        app->services.reset();

        form->findChild<QAction *>(action)->trigger();

        // Exactly one message and, further down, no beep: the reverse of an offset out of range.
        QCOMPARE(app->services.messages.size(), 1);
        QCOMPARE(app->services.messages[0].text, message);
        QCOMPARE(app->services.messages[0].caption, form->messageCaption());
        QCOMPARE(app->services.messages[0].icon, UserServices::Icon::Error);
        QCOMPARE(app->services.messages[0].buttons, UserServices::Buttons::Ok);
        QCOMPARE(app->services.beeps, 0);
        QCOMPARE(form->position(), qint64(10));
        QCOMPARE(form->viewState().caretOffset, qint64(215));
        QCOMPARE(form->statusPanelText(), statusBefore);
        QCOMPARE(shkotetek(form)->text(), pasted.toLower());
    }

    void keyFilterInHex()
    {
        shkotetek(form)->clear();
        shkotetek(form)->setFocus();
        QTest::keyClicks(shkotetek(form), QStringLiteral("1g"));
        QCOMPARE(shkotetek(form)->text(), QStringLiteral("1"));
        // The g was refused with one beep and never reached the box, while the 1 before it stayed.
        QCOMPARE(app->services.beeps, 1);
        QTest::keyClicks(shkotetek(form), QStringLiteral("Ab9"));
        // A capital A is a valid digit and arrives as a small one, so the beep count stays at 1.
        QCOMPARE(shkotetek(form)->text(), QStringLiteral("1ab9"));
        QCOMPARE(app->services.beeps, 1);
        QTest::keyClick(shkotetek(form), Qt::Key_Backspace);
        QCOMPARE(shkotetek(form)->text(), QStringLiteral("1ab"));
        // Return runs Goto (see tst_keys_and_view); other control keys are refused.
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Space, Qt::Key_Minus})
            QTest::keyClick(shkotetek(form), key);
        QCOMPARE(shkotetek(form)->text(), QStringLiteral("1ab"));
        // One beep for the g and one for each of the three keys in the loop.
        QCOMPARE(app->services.beeps, 4);
        // The clipboard shortcuts are refused too.
        QGuiApplication::clipboard()->setText(QStringLiteral("77"));
        QTest::keyClick(shkotetek(form), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(shkotetek(form)->text(), QStringLiteral("1ab"));
        QCOMPARE(app->services.beeps, 5);
        // Keys that type nothing are the box's own.
        QTest::keyClick(shkotetek(form), Qt::Key_Home);
        QTest::keyClick(shkotetek(form), Qt::Key_Delete);
        QTest::keyClick(shkotetek(form), Qt::Key_End);
        QTest::keyClick(shkotetek(form), Qt::Key_Backspace);
        // From "1ab", Home and Delete take away the 1, then End and Backspace take away the b.
        QCOMPARE(shkotetek(form)->text(), QStringLiteral("a"));
        QCOMPARE(app->services.beeps, 5);
    }

    void keyFilterInDecimal()
    {
        chooseFromList(dhetshja(form), QStringLiteral("10"));
        shkotetek(form)->setFocus();
        QTest::keyClicks(shkotetek(form), QStringLiteral("4a9f6"));
        // The a and the f are dropped with a beep each, and the digits around them close up. The
        // box is not cleared first, so this relies on it holding no unselected text at the start.
        QCOMPARE(shkotetek(form)->text(), QStringLiteral("496"));
        QCOMPARE(app->services.beeps, 2);
        QTest::keyClick(shkotetek(form), Qt::Key_Backspace);
        QCOMPARE(shkotetek(form)->text(), QStringLiteral("49"));
        QCOMPARE(app->services.beeps, 2);
    }

    // Lower case must come from the box's handling of its text and not from the key filter, since
    // a paste sends no keys.
    void pastedLettersShowInLowerCase()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("1ABCDEF"));
        shkotetek(form)->clear();
        shkotetek(form)->paste();
        QCOMPARE(shkotetek(form)->text(), QStringLiteral("1abcdef"));
    }

    void clickSelectsTheNumber()
    {
        shkotetek(form)->setText(QStringLiteral("1f0"));
        // With the selection removed first, only the click can bring it back.
        shkotetek(form)->deselect();
        QTest::mouseClick(shkotetek(form), Qt::LeftButton, {}, QPoint(5, 5));
        // Waits while events are handled, so a selection made shortly after the click also counts.
        QTRY_COMPARE(shkotetek(form)->selectedText(), QStringLiteral("1f0"));
    }

    // Offsets beyond 4 GiB are reached exactly, in either radix and by every command.
    void beyondFourGiB()
    {
        const QString path = app->dir.filePath(QStringLiteral("big.bin"));
        const qint64 size = 0x100000000LL + 0x1000;
        // The three marked bytes sit on the last offset that fits in 32 bits, beyond it, and at
        // the end of the file. An offset cut to 32 bits would turn 0x100000123 into 0x123, where
        // no mark was written.
        QVERIFY(writeSparseImage(path, size,
                                 {{0xffffffffLL, QByteArray("Y")}, {0x100000123LL, QByteArray("Z")},
                                  {size - 1, QByteArray("E")}}));
        QVERIFY(form->openFileDocument(path, path));
        app->services.reset();
        // The offset column is wider for offsets of nine digits.
        const int w = form->viewState().bytesPerRow;
        // Reads the character shown at the caret, so the tests below check the page's contents as
        // well as the reported offset.
        auto charAtCaret = [this] { return teksti(form)->charAt(teksti(form)->caretPosition()); };

        typeIntoBox(QStringLiteral("100000123"));
        shkotem(form)->trigger();
        // The target is 3805 bytes before the end, far above the last page, so its own row comes
        // to the top.
        verifyCaretOn(form, 0x100000123LL, 0x100000123LL / w);
        QCOMPARE(charAtCaret(), QChar(u'Z'));
        QCOMPARE(form->statusPanelText(),
                 QStringLiteral("Caret(Hex): 100000123         Caret(Dec): 4294967587         Bytes: 4294971392    _"));

        typeIntoBox(QStringLiteral("124"));
        shkotenaltm(form)->trigger();
        // 0x100000123 - 0x124 = 0xffffffff, so this step crosses the 32-bit boundary downwards;
        // the next one adds the same number, still in the box, and crosses back.
        QCOMPARE(form->viewState().caretOffset, qint64(0xffffffffLL));
        QCOMPARE(charAtCaret(), QChar(u'Y'));

        shkoteposhtm(form)->trigger();
        QCOMPARE(form->viewState().caretOffset, qint64(0x100000123LL));
        QCOMPARE(charAtCaret(), QChar(u'Z'));

        typeIntoBox(QStringLiteral("1"));
        shkotenaltprejfunim(form)->trigger();
        QCOMPARE(form->viewState().caretOffset, size - 1);
        QCOMPARE(charAtCaret(), QChar(u'E'));
        QCOMPARE(form->position(), form->scrollMaximum());

        chooseFromList(dhetshja(form), QStringLiteral("10"));
        typeIntoBox(QStringLiteral("4294967587"));
        shkotem(form)->trigger();
        // 4294967587 is 2^32 + 291, the same byte as 0x100000123.
        QCOMPARE(form->viewState().caretOffset, qint64(0x100000123LL));
        QCOMPARE(charAtCaret(), QChar(u'Z'));

        // One beyond the end, in 64 bits and wrapped into 32 bits, is refused.
        typeIntoBox(QString::number(size));
        shkotem(form)->trigger();
        // Cut to 32 bits the size would be 0x1000, a valid offset here, so a wrapped number would
        // move the caret. The count runs from the reset after the file was opened, so it also
        // shows that no earlier step beeped.
        QCOMPARE(app->services.beeps, 1);
        QCOMPARE(form->viewState().caretOffset, qint64(0x100000123LL));
        QVERIFY(app->services.messages.isEmpty());
    }
};

// Supplies main() and runs each private slot, once per row where a slot of the same name ending in
// _data fills a table, with init() before every run. The moc include after it is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestGoto)
#include "tst_goto.moc"
