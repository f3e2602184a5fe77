// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <functional>

#include "view/pane_edit.h"
#include "app/tform1.h"
#include "support/cancel_on_show.h"
#include "support/edit_test_support.h"
#include "core/i18n/catalogue.h"
#include "view/tform6.h"
#include "features/search/pattern_edit.h"
#include "features/search/tform2.h"
#include "features/search/tform3.h"
#include "support/app_fixture.h"
#include "support/file_helpers.h"
#include "support/form1_controls.h"
#include "support/gui_helpers.h"
#include "support/gui_test_case.h"
#include "support/test_mounts.h"

using EditTest::clickAt;

// Find, Find Next, Find Previous, Replace and Replace All on real files, through the real
// dialogs and real key events. The window is laid out at 888 x 554: 21 bytes a row and 23
// rows a page in Hex; a 5000-byte file scrolls to row 216.
class TestFindReplace : public GuiTestCase
{
    Q_OBJECT
private:
    // Bytes in a row of the panes at the laid-out window size; init() checks it against the form
    // before each test. The row arithmetic below rests on it: offset 100 lies in row 100 / 21 = 4,
    // at index 100 - 4 * 21 = 16 of a page that starts there.
    static constexpr int W = 21;
    // Set by open(); the working copy is this path with ".temp" added. A test that opens a file in
    // another way must use its own name for that file, because path still holds the earlier one.
    QString path;

    // Both dialogs belong to app->windows and serve all the tests of the run, so the type chosen,
    // the direction and the check boxes carry over from one test to the next unless something puts
    // them back.
    TForm2 *finder() const { return app->windows->form2.get(); }
    TForm3 *replacer() const { return app->windows->form3.get(); }

    // A failed QCOMPARE in a helper returns from the helper alone: the test is marked as failed,
    // but the calling slot goes on with its next line.
    void open(const QByteArray &bytes)
    {
        path = app->openDocument(QStringLiteral("find.bin"), bytes);
        QCOMPARE(form->position(), qint64(0));
    }

    // The caret on byte offset of the page at row, nothing selected.
    void putCaret(qint64 row, qint64 offset)
    {
        // The page moves first, because the positions below are relative to its top row: offset 50
        // with row 0 is index 50, while with row 2 it would be index 8.
        form->setPosition(row);
        const int index = int(offset - row * W);
        // The same byte has a different character position in the two panes, so each gets its own
        // mapping, and both carets are set to keep the panes in agreement.
        teksti(form)->setCaret(textPos(index, W));
        hextek(form)->setCaret(numberPos(index, W, 3));
        teksti(form)->setFocus();
    }

    // Goes through the main window's shortcut instead of calling show(), so a document must be
    // open; without one the key does nothing. The wait allows for a window that appears after the
    // key event has returned.
    void openFind()
    {
        mainKey(form, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(finder()->isVisible());
    }

    // Replace is refused while Find is visible, so a test that has used openFind() must close that
    // dialog before it calls this.
    void openReplace()
    {
        mainKey(form, Qt::Key_H, Qt::ControlModifier);
        QTRY_VERIFY(replacer()->isVisible());
    }

    // Types a new pattern of the given type into an entry edit, by keys.
    static void type(QComboBox *types, QLineEdit *entry, const QString &inputType, const QString &keys)
    {
        // The type comes before the keys because a change of type empties the entry; the other way
        // round, the typed pattern would be lost.
        chooseFromList(types, inputType);
        // Covers the case where the type asked for is already the current one and the choice has
        // therefore changed nothing.
        entry->clear();
        // Real key events pass through the entry's filter, which refuses digits foreign to the
        // type and beeps. setText() would skip those refusals, as longestPattern() shows.
        QTest::keyClicks(entry, keys);
    }

    // The bytes at offset are selected in both panes, with the caret and the status bar
    // on the first of them and the page at row.
    void verifySelected(qint64 offset, int length, qint64 row)
    {
        QCOMPARE(form->position(), row);
        const int index = int(offset - row * W);
        // Row ends crossed by the match, each of which adds one character to the selection of the
        // text pane. Two bytes at index 20 give (20 + 2 - 1) / 21 = 1, so 3 characters are
        // selected; two bytes at index 16 give 0, so 2 are.
        const int breaks = (index % W + length - 1) / W;
        QCOMPARE(teksti(form)->selStart(), textPos(index, W));
        QCOMPARE(teksti(form)->selLength(), length + breaks);
        QCOMPARE(hextek(form)->selStart(), numberPos(index, W, 3));
        // The length in the hex pane is the distance between two mapped positions, so row ends are
        // counted by numberPos itself and breaks is not added here.
        QCOMPARE(hextek(form)->selLength(), numberPos(index + length, W, 3) - numberPos(index, W, 3));
        QCOMPARE(form->statusPanelText(), expectedStatusText(offset, form->documentState().size(), length));
        // focusWidget() is asked of the main window and tells which of its children has or would
        // get the keyboard, so this also holds while the Replace dialog is still open in front.
        QCOMPARE(form->focusWidget(), teksti(form));
    }

    // Makes every read (O_WRONLY) or write (O_RDONLY) of the working copy fail, until
    // restoreWorkingCopy.
    void breakWorkingCopy(int flags)
    {
        // The mode is changed on the descriptor that is already open on the copy, so the document
        // has to be open and path must be its name. Each test breaks the copy after its setup,
        // since the setup needs working reads and writes.
        const QString copy = path + QStringLiteral(".temp");
        QVERIFY(reopenAs(descriptorOpenOn(copy), copy, flags));
    }
    // Gives back reading and writing. Tests call it before their checks, because a failed check
    // leaves the test at once and would leave the copy broken for the next one.
    void restoreWorkingCopy() { breakWorkingCopy(O_RDWR); }


private slots:
    // Qt Test runs this before each test function and before each row of a data-driven one. It
    // does not reset the pattern type, the direction, the case box or progressDelay, so a test
    // that changes one of the last three sets it back itself.
    void init()
    {
        // A test that failed halfway may have left a dialog open, and an open Find would keep the
        // next test from opening Replace.
        finder()->hide();
        replacer()->hide();
        finder()->hextek->clear();
        replacer()->hextek1->clear();
        replacer()->hextek2->clear();
        // Drops the modified state left by an earlier test's edits before open() puts another
        // document in place of that one.
        form->setModifiedMarker(QByteArray());
        resetView(form, 888, 554);
        // Guards the constant: with another font or layout the offsets expected below would all be
        // off, and this fails first with the real number.
        QCOMPARE(form->viewState().bytesPerRow, W);
        // Comes last, so that the counts of messages and beeps start from zero in the test,
        // whatever the steps above caused. Tests rely on this when they index messages from 0.
        app->services.reset();
    }

    // Runs first: nothing is open yet.
    void nothingOpenNothingShown()
    {
        // Qt Test runs the slots in the order of their declaration and the application is shared,
        // so a test that opens a document must not be placed before this one.
        mainKey(form, Qt::Key_F, Qt::ControlModifier);
        mainKey(form, Qt::Key_H, Qt::ControlModifier);
        // Gives a delayed show its chance to happen. A QTRY check would pass at once here, since
        // the dialogs start out hidden.
        QApplication::processEvents();
        QVERIFY(!finder()->isVisible());
        QVERIFY(!replacer()->isVisible());
    }

    // Pins the dialogs' place relative to the main window, their size and the layout of their
    // controls, then the rule that one of the two is open at a time.
    void placement()
    {
        open(QByteArray(100, 'x'));
        openFind();
        // pos() of a window includes its frame, so it is compared with the corner of
        // frameGeometry() and not with that of geometry().
        QCOMPARE(finder()->pos(), form->frameGeometry().topLeft() + QPoint(133, 133));
        QCOMPARE(finder()->size(), QSize(411, 222));
        // Focus reaches the entry once the window system has activated the dialog, which may be
        // after it has become visible.
        QTRY_COMPARE(finder()->focusWidget(), static_cast<QWidget *>(finder()->hextek));
        // Controls are looked up by object name, and each rectangle is relative to the control's
        // parent. Moving a control into another container changes its numbers even when it looks
        // the same on screen.
        const QList<QPair<const char *, QRect>> controls = {
            {"ndryshimic", {90, 29, 96, 21}}, {"hextek", {90, 61, 306, 21}}, {"teksti", {90, 93, 306, 21}},
            {"fjala", {20, 156, 160, 17}}, {"nalt", {202, 156, 96, 17}}, {"posht", {300, 156, 96, 17}},
            {"Button1", {236, 190, 80, 25}}, {"Button2", {322, 190, 80, 25}}, {"RadioGroup1", {8, 8, 394, 121}}};
        for (const auto &[name, rect] : controls) {
            QWidget *w = finder()->findChild<QWidget *>(QString::fromLatin1(name));
            // Stops with the name of the missing control before the null pointer would be used on
            // the next line.
            QVERIFY2(w, name);
            QCOMPARE(w->geometry(), rect);
        }
        // Ctrl+F again changes nothing; Replace is refused while Find is open.
        finder()->move(finder()->pos() + QPoint(10, 0));
        // The dialog has just been moved 10 to the right, so finding it at 133 + 10 = 143 shows
        // that it was not placed anew. Without the move, a second placement would go unnoticed.
        mainKey(form, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(finder()->pos(), form->frameGeometry().topLeft() + QPoint(143, 133));
        mainKey(form, Qt::Key_H, Qt::ControlModifier);
        QApplication::processEvents();
        QVERIFY(!replacer()->isVisible());
        QTest::keyClick(finder()->hextek, Qt::Key_Escape);
        QVERIFY(!finder()->isVisible());
        openReplace();
        QCOMPARE(replacer()->pos(), form->frameGeometry().topLeft() + QPoint(133, 133));
        QCOMPARE(replacer()->size(), QSize(426, 280));
        QCOMPARE(replacer()->findChild<QWidget *>("zavencojtanab")->geometry(), QRect(214, 246, 97, 25));
    }

    // For each row: the keys typed, the text left in the entry, the echo of the pattern as
    // characters, whether OK is enabled, and how many keys were refused with a beep.
    void entry_data()
    {
        QTest::addColumn<QString>("inputType");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("echo");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("beeps");
        auto row = [](const char *name, const char *t, const QString &keys, const char *entry, const QString &echo,
                      bool ok, int beeps) {
            QTest::newRow(name) << QString::fromLatin1(t) << keys << QString::fromLatin1(entry) << echo << ok << beeps;
        };
        row("hex 4", "Hex", "4", "4", "", false, 0);
        row("hex 41", "Hex", "41", "41", "A", true, 0);
        // The echo shows whole bytes: 41 gives A, while the odd digit 4 waits for its partner and
        // turns OK off.
        row("hex 410", "Hex", "410", "410", "A", false, 0);
        // Byte 00 has no printable form and is echoed as a dot. The row for 2e below has the same
        // echo for a real dot, so the echo alone does not tell the two apart.
        row("hex 4100", "Hex", "4100", "4100", "A.", true, 0);
        // A digit typed in upper case is stored in lower case: 4F becomes 4f, which is the letter
        // O.
        row("hex F shows f", "Hex", "4F", "4f", "O", true, 0);
        // The refused g leaves no gap, so the 1 after it completes the byte 41.
        row("hex g beeps", "Hex", "4g1", "41", "A", true, 1);
        row("hex 2e echoes a dot", "Hex", "2e", "2e", ".", true, 0);
        // keyClicks() turns \b into the Backspace key, which leaves half a byte and so an
        // incomplete pattern.
        row("hex backspace", "Hex", "41\b", "4", "", false, 0);
        // Decimal takes three digits a byte, up to 255. 256 passes as digits but does not fit in a
        // byte, and 065066 is split into 65 and 66, which is AB.
        row("decimal 255", "Decimal", "255", "255", QString::fromUtf16(u"\u00ff"), true, 0);
        row("decimal 256", "Decimal", "256", "256", "", false, 0);
        row("decimal 065066", "Decimal", "065066", "065066", "AB", true, 0);
        row("decimal a beeps", "Decimal", "0a65", "065", "A", true, 1);
        // Octal also takes three digits a byte: 377 is 255, the largest, and 400 would be 256. In
        // the row with the refused 8, the 101 that is left is 65, the letter A.
        row("octal 377", "Octal", "377", "377", QString::fromUtf16(u"\u00ff"), true, 0);
        row("octal 400", "Octal", "400", "400", "", false, 0);
        row("octal 8 beeps", "Octal", "1018", "101", "A", true, 1);
        row("binary 01000001", "Binary", "01000001", "01000001", "A", true, 0);
        row("binary seven digits", "Binary", "0100000", "0100000", "", false, 0);
        // The one key is refused, so the entry stays empty, and an empty entry counts as valid: OK
        // is enabled in spite of the beep.
        row("binary 2 beeps", "Binary", "2", "", "", true, 1);
        row("text as typed", "Text String", "AbC 1", "AbC 1", "AbC 1", true, 0);
        row("hex wildcards", "Hex", "4D??5?", "4d??5?", "M??", true, 0);
        row("hex wildcards only", "Hex", "????", "????", "??", false, 0);
        // Wildcards belong to Hex: in Decimal the question mark is refused like a wrong digit, and
        // 065 remains.
        row("decimal ? beeps", "Decimal", "?065", "065", "A", true, 1);
    }
    void entry()
    {
        QFETCH(QString, inputType);
        QFETCH(QString, keys);
        QFETCH(QString, entry);
        QFETCH(QString, echo);
        QFETCH(bool, ok);
        QFETCH(int, beeps);
        open(QByteArray(10, 'x'));
        openFind();
        type(finder()->ndryshimic, finder()->hextek, inputType, keys);
        QCOMPARE(finder()->hextek->text(), entry);
        QCOMPARE(finder()->teksti->text(), echo);
        QCOMPARE(finder()->Button1->isEnabled(), ok);
        QCOMPARE(app->services.beeps, beeps);
        // A new type empties the entry and the echo, and an empty entry is valid.
        chooseFromList(finder()->ndryshimic, inputType == QLatin1String("Decimal") ? QStringLiteral("Hex")
                                                                                : QStringLiteral("Decimal"));
        // The type chosen above differs from the row's own in all cases: Decimal rows go to Hex
        // and the others to Decimal. Choosing the same type again would be no change and would
        // prove nothing.
        QCOMPARE(finder()->hextek->text(), QString());
        QCOMPARE(finder()->teksti->text(), QString());
        QVERIFY(finder()->Button1->isEnabled());
    }

    // The entry stops at the longest pattern, 998 bytes, with a beep and a message that
    // names the limit; a paste that would pass it is refused whole.
    void longestPattern()
    {
        open(QByteArray(10, 'x'));
        openFind();
        // In Text String one of these characters is one byte, so 998 of them fill the pattern
        // exactly and must not beep.
        type(finder()->ndryshimic, finder()->hextek, QStringLiteral("Text String"), QString(998, u'q'));
        QCOMPARE(app->services.beeps, 0);
        QTest::keyClick(finder()->hextek, 'q');
        QCOMPARE(app->services.beeps, 1);
        QCOMPARE(finder()->teksti->text().size(), 998);
        const QString tooLong = QStringLiteral("A pattern holds at most 998 bytes; this one would hold 999, and it is not taken.");
        QCOMPARE(app->services.messages.size(), 1);
        QCOMPARE(app->services.messages[0].text, tooLong);
        QCOMPARE(app->services.messages[0].caption, QStringLiteral("Find"));
        // Leaves room for exactly 8 bytes: the paste of 9 would make 999 and changes nothing,
        // while the later paste of 8 makes 998 and is taken in full.
        finder()->hextek->setText(QString(990, u'q'));
        QApplication::clipboard()->setText(QString(9, u'z'));
        QTest::keyClick(finder()->hextek, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(app->services.beeps, 2);
        QCOMPARE(finder()->hextek->text(), QString(990, u'q'));
        QCOMPARE(app->services.messages.size(), 2);
        QCOMPARE(app->services.messages[1].text, tooLong);
        // Empties the list so that the last check of the test sees just what comes after this
        // point. The count of beeps runs on.
        app->services.messages.clear();
        QApplication::clipboard()->setText(QString(8, u'z'));
        QTest::keyClick(finder()->hextek, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(finder()->hextek->text(), QString(990, u'q') + QString(8, u'z'));
        // Text put there past the limit by other means is never searched for in part:
        // OK is off and Enter finds nothing.
        finder()->hextek->setText(QString(999, u'z'));
        // setText() gets past the refusal of keys and pastes, so here the check of the whole entry
        // has to catch the length.
        QVERIFY(!finder()->Button1->isEnabled());
        QTest::keyClick(finder()->hextek, Qt::Key_Return);
        QVERIFY(app->services.messages.isEmpty());
    }

    // OK finds the first occurrence after the caret, selects it and hides the dialog; F3
    // steps on and wraps; Shift+F3 goes back.
    void findAndStep()
    {
        QByteArray bytes(5000, '\0');
        // Two bytes replace two bytes, so the file keeps its 5000 bytes and its scroll range. The
        // places lie before the caret, after it and near the end.
        for (qint64 at : {10, 100, 4990})
            bytes.replace(at, 2, "AB");
        open(bytes);
        // Between the first two occurrences, so that a search from the caret gives 100 and one
        // from the start of the file would give 10.
        putCaret(0, 50);
        openFind();
        type(finder()->ndryshimic, finder()->hextek, QStringLiteral("Hex"), QStringLiteral("4142"));
        QTest::keyClick(finder()->hextek, Qt::Key_Return);
        QVERIFY(!finder()->isVisible());
        verifySelected(100, 2, 100 / W);
        // Beyond the scroll maximum the page stops at the maximum.
        mainKey(form, Qt::Key_F3);
        // Offset 4990 is in row 4990 / 21 = 237, but 5000 bytes fill 239 rows, and with 23 on a
        // page the last top row is 239 - 23 = 216. The match is then in row 21 of the page.
        verifySelected(4990, 2, 216);
        mainKey(form, Qt::Key_F3);
        // No occurrence follows 4990, so the search goes on from the start. The Shift+F3 below
        // crosses the same border the other way, from 10 back to 4990.
        verifySelected(10, 2, 0);
        mainKey(form, Qt::Key_F3, Qt::ShiftModifier);
        verifySelected(4990, 2, 216);
        mainKey(form, Qt::Key_F3, Qt::ShiftModifier);
        verifySelected(100, 2, 100 / W);
        QVERIFY(app->services.messages.isEmpty());
        // F3 searches with the last OK's pattern, not with what was typed since.
        openFind();
        type(finder()->ndryshimic, finder()->hextek, QStringLiteral("Hex"), QStringLiteral("ff"));
        QTest::keyClick(finder()->hextek, Qt::Key_Escape);
        mainKey(form, Qt::Key_F3);
        // From 100 the next AB is at 4990. Had ff been taken over, the result would be a message
        // instead, since the file does not contain that byte.
        verifySelected(4990, 2, 216);
        QVERIFY(app->services.messages.isEmpty());
    }

    // The match covers offsets 20 and 21: the last byte of row 0 and the first of row 1.
    void rowBreakAndUp()
    {
        QByteArray bytes(300, '\0');
        bytes.replace(20, 2, "AB");
        open(bytes);
        putCaret(0, 0);
        openFind();
        type(finder()->ndryshimic, finder()->hextek, QStringLiteral("Text String"), QStringLiteral("AB"));
        QTest::keyClick(finder()->hextek, Qt::Key_Return);
        verifySelected(20, 2, 0);
        // selectedText() holds A, the break between the rows as one character, and B.
        QCOMPARE(teksti(form)->textCursor().selectedText().size(), 3);
        // Up from the dialog finds the selected occurrence again.
        openFind();
        // This differs from Shift+F3, which moves on to another occurrence: a search upward from
        // the dialog takes the selected one into account.
        finder()->nalt->click();
        QTest::keyClick(finder()->hextek, Qt::Key_Return);
        verifySelected(20, 2, 0);
        // init() does not reset the direction, so later tests would otherwise search upward.
        finder()->posht->click();
    }

    // Not found: the message, and the dialog stays open with its pattern.
    void notFound()
    {
        open(QByteArray(100, 'x'));
        // A caret away from the start lets the checks below show that a failed search leaves it
        // where it was.
        putCaret(0, 30);
        openFind();
        type(finder()->ndryshimic, finder()->hextek, QStringLiteral("Hex"), QStringLiteral("4142"));
        QTest::keyClick(finder()->hextek, Qt::Key_Return);
        QCOMPARE(app->services.messages.size(), 1);
        const auto message = app->services.messages.first();
        // The pattern is named by its echo, AB, and not by the hex digits that were typed.
        QCOMPARE(message.text, QStringLiteral("Cannot find: AB"));
        QCOMPARE(message.caption, QStringLiteral("Find"));
        QCOMPARE(message.icon, UserServices::Icon::Information);
        QVERIFY(finder()->isVisible());
        QCOMPARE(finder()->hextek->text(), QStringLiteral("4142"));
        QCOMPARE(teksti(form)->selStart(), textPos(30, W));
        QCOMPARE(teksti(form)->selLength(), 0);
        // An empty pattern finds nothing, and says so.
        finder()->hextek->clear();
        QTest::keyClick(finder()->hextek, Qt::Key_Return);
        QCOMPARE(app->services.messages.size(), 2);
        QCOMPARE(app->services.messages.last().text, QStringLiteral("Cannot find: "));
        // A pattern with control bytes is named by its bytes, not by empty boxes.
        type(finder()->ndryshimic, finder()->hextek, QStringLiteral("Hex"), QStringLiteral("410a00"));
        QTest::keyClick(finder()->hextek, Qt::Key_Return);
        QCOMPARE(app->services.messages.size(), 3);
        // One control byte is enough to show the entire pattern as bytes: 41 would be printable
        // but appears as 41 too. The message count is 3 because it runs from the start of the
        // test.
        QCOMPARE(app->services.messages.last().text, QStringLiteral("Cannot find: 41 0a 00"));
    }

    // The Language menu relabels the Find dialog while it is open and keeps what was typed
    // and the type chosen (its list relabelled too); the "Cannot find" message and its
    // caption speak the language, Chinese too.
    void languageWhileOpen()
    {
        // Triggers the item of the Language menu, so the change takes the same path as a user's
        // click while the dialog is open.
        const auto chooseLanguage = [this](const char *code) { languageItem(form, QLatin1String(code))->trigger(); };
        open(QByteArray(100, 'x'));
        openFind();
        type(finder()->ndryshimic, finder()->hextek, QStringLiteral("Hex"), QStringLiteral("4142"));
        chooseLanguage("Fra");
        QVERIFY(finder()->isVisible());
        QCOMPARE(finder()->windowTitle(), QStringLiteral("Rechercher"));
        QCOMPARE(finder()->Label2->text(), QStringLiteral("Rechercher"));
        QCOMPARE(finder()->nalt->text(), QStringLiteral("Haut"));
        QCOMPARE(finder()->hextek->text(), QStringLiteral("4142"));

        chooseLanguage("Chi");
        QCOMPARE(finder()->Label2->text(), QStringLiteral("查找"));
        // The list is compared in its new language: the current item is still the one for Hex, so
        // the choice survived the relabelling.
        QCOMPARE(finder()->ndryshimic->currentText(), QStringLiteral("十六进制"));
        QCOMPARE(finder()->hextek->text(), QStringLiteral("4142"));
        QTest::keyClick(finder()->hextek, Qt::Key_Return);
        QCOMPARE(app->services.messages.size(), 1);
        // AB shows that the digits were still read as hex after two changes of language. Taken as
        // text, the pattern would be named 4142.
        QCOMPARE(app->services.messages.first().text, QStringLiteral("找不到: AB"));
        QCOMPARE(app->services.messages.first().caption, QStringLiteral("查找"));
        // The application is shared, and later tests choose types by their English names and
        // compare English messages.
        chooseLanguage("Eng");
        QCOMPARE(finder()->Label2->text(), QStringLiteral("Find"));
    }

    // A read error must be told apart from a pattern that is not there: the message has the error
    // icon and names the working copy, with the reason on the next line, and the dialog stays
    // open.
    void readFailure()
    {
        open(QByteArray(100, 'x'));
        openFind();
        type(finder()->ndryshimic, finder()->hextek, QStringLiteral("Hex"), QStringLiteral("41"));
        breakWorkingCopy(O_WRONLY);
        QTest::keyClick(finder()->hextek, Qt::Key_Return);
        restoreWorkingCopy();
        QCOMPARE(app->services.messages.size(), 1);
        const auto message = app->services.messages.first();
        QVERIFY2(message.text.startsWith(QStringLiteral("Cannot read ") + path + QStringLiteral(".temp:\n")),
                 qPrintable(message.text));
        QCOMPARE(message.icon, UserServices::Icon::Error);
        QVERIFY(finder()->isVisible());
    }

    // A long search shows the progress window; its Cancel stops the search and leaves the
    // view as it was.
    void cancelLongSearch()
    {
        // About 20 million bytes with the sole match in the last one, so the search cannot end
        // early by finding something.
        QByteArray bytes(3 * 6666666, 'x');
        bytes[bytes.size() - 1] = 'A';
        open(bytes);
        putCaret(0, 5);
        openFind();
        type(finder()->ndryshimic, finder()->hextek, QStringLiteral("Hex"), QStringLiteral("41"));
        // Shows the progress window without the usual wait; otherwise a fast machine could finish
        // before there is anything to cancel.
        finder()->progressDelay = 0;
        // The search runs inside the key click, which returns when the search is over. The click
        // is therefore handed over as a function, to be run with the cancelling already arranged.
        QVERIFY(cancelledOnceShown(app->windows->form6.get(), [this] { QTest::keyClick(finder()->hextek, Qt::Key_Return); }));
        finder()->progressDelay = 500;
        // A cancelled search is not a failed one: there must be no "Cannot find" message.
        QVERIFY(app->services.messages.isEmpty());
        QVERIFY(finder()->isVisible());
        QCOMPARE(teksti(form)->selStart(), textPos(5, W));
        QCOMPARE(teksti(form)->selLength(), 0);
    }

    // The buttons need two complete entries of equal length, because Replace overwrites bytes in
    // place and does not change the size of the file. Two empty entries are both valid and equally
    // long, so they are accepted.
    void replaceButtons_data()
    {
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("usable");
        QTest::newRow("1 and 2 bytes") << "41" << "4243" << false;
        QTest::newRow("1 and 1 byte") << "41" << "42" << true;
        QTest::newRow("incomplete replacement") << "41" << "4" << false;
        QTest::newRow("both empty") << "" << "" << true;
    }
    void replaceButtons()
    {
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(bool, usable);
        open(QByteArray(10, 'x'));
        openReplace();
        QTest::keyClicks(replacer()->hextek1, find);
        QTest::keyClicks(replacer()->hextek2, replacement);
        QCOMPARE(replacer()->lypparab->isEnabled(), usable);
        QCOMPARE(replacer()->zavencojtanab->isEnabled(), usable);
        // Replace stays off even with usable entries, because no occurrence has been found yet.
        QVERIFY(!replacer()->zavencob->isEnabled());
        QTest::keyClick(replacer()->hextek1, Qt::Key_Escape);
        QVERIFY(!replacer()->isVisible());
        replacer()->hextek1->clear();
        replacer()->hextek2->clear();
    }

    // Find, Replace, Find: the bytes reach the working copy, and Save the file.
    void replaceStepByStep()
    {
        // The byte 41 stands at offsets 1, 3 and 6. The test replaces the first two, and the third
        // shows that nothing else is touched.
        open(QByteArray::fromHex("0041004100004100"));
        putCaret(0, 0);
        openReplace();
        type(replacer()->ndryshimic, replacer()->hextek1, QStringLiteral("Hex"), QStringLiteral("41"));
        QTest::keyClicks(replacer()->hextek2, QStringLiteral("42"));
        QTest::keyClick(replacer()->hextek1, Qt::Key_Return);
        // Unlike Find, this dialog stays open after a hit, since the Replace button is needed
        // next.
        QVERIFY(replacer()->isVisible());
        verifySelected(1, 1, 0);
        QVERIFY(replacer()->zavencob->isEnabled());
        QTest::mouseClick(replacer()->zavencob, Qt::LeftButton);
        // Replace writes to the working copy at once, while the user's file keeps its old bytes
        // until the Save at the end of the test.
        QCOMPARE(AppFixture::readFile(path + QStringLiteral(".temp")).toHex(), QByteArray("0042004100004100"));
        QCOMPARE(form->documentState().modified, QByteArray("undryshu"));
        // Replace does not move on to the next occurrence by itself: it takes another Find to get
        // from offset 1 to offset 3.
        QTest::mouseClick(replacer()->lypparab, Qt::LeftButton);
        verifySelected(3, 1, 0);
        QTest::mouseClick(replacer()->zavencob, Qt::LeftButton);
        QCOMPARE(AppFixture::readFile(path + QStringLiteral(".temp")).toHex(), QByteArray("0042004200004100"));
        QTest::keyClick(replacer()->hextek1, Qt::Key_Escape);
        mainKey(form, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(AppFixture::readFile(path).toHex(), QByteArray("0042004200004100"));
    }

    // A wildcard entry that is no pattern says why; a replacement takes no wildcards.
    void wildcardEntries()
    {
        open(QByteArray("MZ..PE"));
        openFind();
        type(finder()->ndryshimic, finder()->hextek, QStringLiteral("Hex"), QStringLiteral("????"));
        QVERIFY(!finder()->Button1->isEnabled());
        QCOMPARE(finder()->hextek->toolTip(), QStringLiteral("Wildcards alone would match at every offset: give at least one digit"));
        QTest::keyClick(finder()->hextek, Qt::Key_Escape);
        openReplace();
        type(replacer()->ndryshimic, replacer()->hextek1, QStringLiteral("Hex"), QStringLiteral("4d5a"));
        // Both entries are two bytes long, so a difference in length cannot be what disables the
        // buttons; the wildcard is.
        QTest::keyClicks(replacer()->hextek2, QStringLiteral("6d??"));
        QVERIFY(!replacer()->lypparab->isEnabled());
        QCOMPARE(replacer()->hextek2Validity, QByteArray("keq"));
        QCOMPARE(replacer()->hextek2->toolTip(), QStringLiteral("The replacement takes no wildcards: the bytes under the pattern's wildcards keep their value"));
        // Replace one occurrence: the byte under the wildcard stays.
        replacer()->hextek1->clear();
        replacer()->hextek2->clear();
        // The pattern fits at offset 2, on the bytes 2e 2e 50. The replacement writes 2d and 70
        // there, and its middle 00 is ignored because it lies under the wildcard: "..P" becomes
        // "-.p".
        QTest::keyClicks(replacer()->hextek1, QStringLiteral("2e??50"));
        QTest::keyClicks(replacer()->hextek2, QStringLiteral("2d0070"));
        putCaret(0, 0);
        QTest::mouseClick(replacer()->lypparab, Qt::LeftButton);
        verifySelected(2, 3, 0);
        QTest::mouseClick(replacer()->zavencob, Qt::LeftButton);
        QCOMPARE(AppFixture::readFile(path + QStringLiteral(".temp")), QByteArray("MZ-.pE"));
        QTest::keyClick(replacer()->hextek1, Qt::Key_Escape);
    }

    void replaceAll_data()
    {
        QTest::addColumn<QString>("inputType");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("count");
        QTest::newRow("three") << "Hex" << true << "41" << "42" << QByteArray("A.A..A") << QByteArray("B.B..B") << 3;
        QTest::newRow("none") << "Hex" << true << "43" << "44" << QByteArray("A.A..A") << QByteArray("A.A..A") << 0;
        // The matches at 0 and 1 share a byte. Writing the first gives "bba", where the second
        // could no longer be found, so the expected 2 means that occurrences count as they stood
        // before the run changed them.
        QTest::newRow("overlapping") << "Hex" << true << "6161" << "6262" << QByteArray("aaa") << QByteArray("bbb") << 2;
        // With case off, the replacement is written in lower case too: XYZ is typed, and xyz is
        // expected in the file.
        QTest::newRow("case off") << "Text String" << false << "abc" << "XYZ" << QByteArray("ABC-abc-aBc-abd")
                                  << QByteArray("xyz-xyz-xyz-abd") << 3;
        // The length is given because the text contains zero bytes, and a plain literal would end
        // at the first of them.
        QTest::newRow("with 00") << "Hex" << true << "4142" << "0000" << QByteArray("-AB-") << QByteArray("-\0\0-", 4) << 1;
        // The two zero bytes of the replacement lie under wildcards and are not written: MxyP
        // becomes mxyp, with x and y kept.
        QTest::newRow("wildcards keep their bytes") << "Hex" << true << "4d????50" << "6d000070" << QByteArray("MxyP-MabP")
                                                    << QByteArray("mxyp-mabp") << 2;
    }
    void replaceAll()
    {
        QFETCH(QString, inputType);
        QFETCH(bool, matchCase);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(int, count);
        open(before);
        openReplace();
        type(replacer()->ndryshimic, replacer()->hextek1, inputType, find);
        QTest::keyClicks(replacer()->hextek2, replacement);
        replacer()->fjala->setChecked(matchCase);
        QTest::mouseClick(replacer()->zavencojtanab, Qt::LeftButton);
        // Set back before the checks, since init() leaves this box alone and a failed check would
        // end the test with case off.
        replacer()->fjala->setChecked(true);
        QCOMPARE(AppFixture::readFile(path + QStringLiteral(".temp")), after);
        QCOMPARE(app->services.messages.size(), 1);
        QCOMPARE(app->services.messages.first().text, QString::number(count) + QStringLiteral(" occurences replaced."));
        QCOMPARE(app->services.messages.first().caption, QStringLiteral("Replace"));
        // Holds for the row without a match too: a run that replaces nothing still marks the
        // document as modified.
        QCOMPARE(form->documentState().modified, QByteArray("undryshu"));
        QCOMPARE(teksti(form)->lineText(0).left(after.size()).toLatin1(),
                 QByteArray(after).replace('\0', '.'));
    }

    // Cancel during a long Replace All keeps what was replaced so far, in order, and says
    // how many.
    void cancelReplaceAll()
    {
        const qsizetype size = 3 * 6666666;
        // Each byte is a match, so the number of replacements is also the offset that the run has
        // reached.
        open(QByteArray(size, 'A'));
        openReplace();
        type(replacer()->ndryshimic, replacer()->hextek1, QStringLiteral("Hex"), QStringLiteral("41"));
        QTest::keyClicks(replacer()->hextek2, QStringLiteral("42"));
        replacer()->progressDelay = 0;
        QVERIFY(cancelledOnceShown(app->windows->form6.get(), [this] { QTest::mouseClick(replacer()->zavencojtanab, Qt::LeftButton); }));
        replacer()->progressDelay = 500;
        QCOMPARE(app->services.messages.size(), 1);
        const QString text = app->services.messages.first().text;
        // The count is taken from the message, because where the Cancel lands depends on the speed
        // of the machine. The full text is then rebuilt around that number and compared.
        const qsizetype count = text.section(QLatin1Char(' '), 0, 0).toLongLong();
        QCOMPARE(text, QString::number(count) + QStringLiteral(" occurences replaced."));
        // Zero would mean that the run was stopped before it did any work, and size that it
        // finished before the Cancel.
        QVERIFY2(count > 0 && count < size, qPrintable(text));
        const QByteArray copy = AppFixture::readFile(path + QStringLiteral(".temp"));
        QCOMPARE(copy.size(), size);
        QCOMPARE(copy.count('B'), count);
        // Together with the count of B above, this shows that the replaced bytes are exactly the
        // first ones, with no gap and none further on.
        QCOMPARE(copy.left(count), QByteArray(count, 'B'));
        QCOMPARE(form->documentState().modified, QByteArray("undryshu"));
    }

    // Replace All stopped by a full disk (a small tmpfs of the test's own, which the
    // history of the run fills): the count is of the occurrences replaced on disk, and the
    // message says the run ended early. Undo takes the run back whole.
    void replaceAllOnAFullDisk()
    {
        // Locals are destroyed in reverse order, so mounts goes before the directory that contains
        // its mount point.
        QTemporaryDir dir;
        TestMounts mounts;
        const QString folder = dir.filePath(QStringLiteral("small"));
        constexpr qint64 Size = 8 << 20;
        // 19 MiB in all: the file and its working copy take 8 each, which leaves 3 for the
        // history. Where the mount cannot be made, the test is skipped and not failed.
        if (!mounts.tmpfs(folder, 2 * Size + (3 << 20)))
            QSKIP(qPrintable(mounts.error));
        QByteArray content(Size, '\0');
        for (qsizetype i = 0; i < content.size(); i += 2) {
            content[i] = 'a';
            content[i + 1] = 'b';
        }
        const QString file = folder + QStringLiteral("/full.bin");
        // Filled with "ab" throughout, 8 MiB hold 4194304 occurrences, enough for the history to
        // use up the space that is left.
        writeFile(file, content);
        app->openExisting(file);
        openReplace();
        type(replacer()->ndryshimic, replacer()->hextek1, QStringLiteral("Text String"), QStringLiteral("ab"));
        QTest::keyClicks(replacer()->hextek2, QStringLiteral("ba"));
        QTest::mouseClick(replacer()->zavencojtanab, Qt::LeftButton);
        const QByteArray copy = readFile(file + QStringLiteral(".temp"));
        // Counts the pairs from the start that have become "ba" and stops at the first that has
        // not. This gives a count independent of the one in the message.
        qint64 onDisk = 0; // occurrences replaced, as the working copy holds them
        while (onDisk * 2 < copy.size() && copy.mid(onDisk * 2, 2) == "ba")
            ++onDisk;
        QVERIFY2(onDisk > 0 && onDisk < Size / 2, qPrintable(QString::number(onDisk)));
        // The comparison is made first and its result compared with true, so a failure does not
        // try to print megabytes of data.
        QCOMPARE(copy.mid(onDisk * 2) == content.mid(onDisk * 2), true); // the rest as it was
        QCOMPARE(app->services.messages.size(), 2);
        QCOMPARE(app->services.messages[0].text,
                 QStringLiteral("Cannot write ") + file + QStringLiteral(".temp:\nThe history of the edits cannot be "
                                                                         "written: No space left on device"));
        // The number must be the one counted on disk, not the number of occurrences found or
        // attempted when the write failed.
        QCOMPARE(app->services.messages[1].text,
                 QString::number(onDisk) + QStringLiteral(" occurences replaced.\rThe run ended early, when a write "
                                                          "failed: the occurrences after these were not replaced."));
        QTest::keyClick(replacer()->hextek1, Qt::Key_Escape);
        // One undo takes back all the replacements of the run, and it must work although the disk
        // was full a moment ago. No further message may appear.
        form->findChild<QAction *>(QStringLiteral("undom"))->trigger();
        QCOMPARE(app->services.messages.size(), 2);
        QCOMPARE(readFile(file + QStringLiteral(".temp")) == content, true);
        // Leaves no file of the small file system open when mounts is destroyed at the end of the
        // test.
        app->openDocument(QStringLiteral("find.bin"), "x"); // off the tmpfs before it goes
    }

    // A match of the dialog stays the selection only until the user clicks or types in a
    // pane or types in an entry: then Replace is disabled.
    void replaceDisabled()
    {
        // Three occurrences, at 2, 5 and 8, so that a new Find has a match to select after each
        // step that disables Replace.
        open(QByteArray("..A..A..A.."));
        putCaret(0, 0);
        openReplace();
        type(replacer()->ndryshimic, replacer()->hextek1, QStringLiteral("Hex"), QStringLiteral("41"));
        QTest::keyClicks(replacer()->hextek2, QStringLiteral("42"));
        QTest::mouseClick(replacer()->lypparab, Qt::LeftButton);
        QVERIFY(replacer()->zavencob->isEnabled());
        clickAt(teksti(form), 0);
        QVERIFY(!replacer()->zavencob->isEnabled());
        QTest::mouseClick(replacer()->lypparab, Qt::LeftButton);
        QVERIFY(replacer()->zavencob->isEnabled());
        QTest::keyClick(hextek(form), Qt::Key_Left);
        QVERIFY(replacer()->zavencob->isEnabled()); // moving the caret types nothing
        // z is no hex digit, yet a typed key is enough to disable Replace, whether or not the pane
        // accepts it.
        QTest::keyClick(hextek(form), 'z');
        QVERIFY(!replacer()->zavencob->isEnabled());
        QTest::mouseClick(replacer()->lypparab, Qt::LeftButton);
        // Backspace also shortens 42 to 4, so the replacement is no longer a complete byte.
        QTest::keyClick(replacer()->hextek2, Qt::Key_Backspace);
        QVERIFY(!replacer()->zavencob->isEnabled());
        QTest::keyClick(replacer()->hextek1, Qt::Key_Escape);
    }

    // Tries both ways of writing against a copy that can be read but not written, and expects the
    // bytes and the modified marker to stay as they were.
    void replaceWriteFailure()
    {
        open(QByteArray("..A.."));
        putCaret(0, 0);
        openReplace();
        type(replacer()->ndryshimic, replacer()->hextek1, QStringLiteral("Hex"), QStringLiteral("41"));
        QTest::keyClicks(replacer()->hextek2, QStringLiteral("42"));
        QTest::mouseClick(replacer()->lypparab, Qt::LeftButton);
        // Reading still works in this mode, so Replace All can find its match and fails at the
        // write, not at the search.
        breakWorkingCopy(O_RDONLY);
        QTest::mouseClick(replacer()->zavencob, Qt::LeftButton);
        QTest::mouseClick(replacer()->zavencojtanab, Qt::LeftButton);
        restoreWorkingCopy();
        // Replace gives one message, the write error. Replace All gives two, the same error and
        // then its count, which is 0 because nothing reached the copy.
        QCOMPARE(app->services.messages.size(), 3);
        for (int i : {0, 1})
            QVERIFY2(app->services.messages[i].text.startsWith(QStringLiteral("Cannot write ") + path + QStringLiteral(".temp:\n")),
                     qPrintable(app->services.messages[i].text));
        QCOMPARE(app->services.messages[2].text, QStringLiteral("0 occurences replaced."));
        QCOMPARE(form->documentState().modified, QByteArray());
        QCOMPARE(AppFixture::readFile(path + QStringLiteral(".temp")), QByteArray("..A.."));
        QTest::keyClick(replacer()->hextek1, Qt::Key_Escape);
    }
};

// Provides main(), with the QApplication that widgets need, and runs the slots in order. The moc
// output is included below it because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_MAIN(TestFindReplace)
#include "tst_find_replace.moc"
