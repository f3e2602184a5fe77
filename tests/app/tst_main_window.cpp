// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include "view/image_button.h"
#include "core/page/layout.h"
#include "view/pane_edit.h"
#include "view/row_scroll_bar.h"
#include "app/tform1.h"
#include "support/form1_controls.h"
#include "support/app_fixture.h"
#include "support/gui_helpers.h"
#include "support/gui_test_case.h"

// Drives the main window through its widgets and compares what they show with the numbers the
// layout and the bytes of a file should give. The window, form, and the fixture that opens
// documents, app, come from the base class and are shared by the tests, so init puts the view back
// before each one. The first tests look at names, captions, shortcuts and tool tips; the later
// ones resize, click and type, then open files and follow offsets, cells, scroll position and
// caret through changes of base and radix.
class TestMainWindow : public GuiTestCase
{
    Q_OBJECT
public:
    TestMainWindow() : GuiTestCase(Activation::None) {}

private slots:
    // Qt Test calls this before each test function and each data row. The tests that count bytes
    // and rows take 888 x 554 as their starting size.
    void init() { resetView(form, 888, 554); }

    void everyControlCarriesItsName()
    {
        const QStringList names = {
            "shqiponja", "Image2", "ndryshimic", "dhetshja", "RichEdit2", "hexnalt", "teknalt",
            "anashtek", "hextek", "teksti", "livriti", "StatusBar1", "shkotetek",
            "perfunibutonib", "perfunib2", "sectorperfunib", "qeleskedarb", "qelediskunb",
            "majemenb", "majemensib", "kopjob", "ngjitezavencob", "lypb", "lypmasb", "lypparab",
            "lypzavencob", "ngalartposhtb", "ngagjysaposhtb", "ngagjysanaltb", "ngaposhtlartb",
            "kalozerob", "facebookb", "donacionb", "sectorfillimb", "sectormasb", "sectorparab",
            "sectorfunb", "Label1", "Edit2", "shkotesektorib", "Label2", "Label3"};
        // Looked up by object name at any depth. The first missing name ends the test and is
        // printed, so later ones go unreported until it is found.
        for (const QString &name : names)
            QVERIFY2(form->findChild<QWidget *>(name), qPrintable(name));
        // The same number as the sixteen paired buttons plus facebookb in toolbarToolTips; a
        // button added to the toolbar needs a change in both places.
        QCOMPARE(form->toolbarButtons().size(), 17);
        for (ImageButton *button : form->toolbarButtons())
            QCOMPARE(button->size(), QSize(28, 28));
        QCOMPARE(RichEdit2(form)->toPlainText(), QStringLiteral(" offset:"));
    }

    void menuCaptionsAndShortcuts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        // The first column is the action's object name, which findChild needs; the caption keeps
        // its ampersand, so a moved mnemonic fails too.
        QTest::newRow("open") << "qelem" << "&Open..." << QKeySequence("Ctrl+O");
        QTest::newRow("drive") << "qelediskunm" << "Open &Drive..." << QKeySequence("Ctrl+D");
        QTest::newRow("save") << "majemenm" << "&Save" << QKeySequence("Ctrl+S");
        QTest::newRow("save as") << "majemensim" << "Save &As..." << QKeySequence("Ctrl+Shift+S");
        QTest::newRow("exit") << "mshelem" << "E&xit" << QKeySequence("Ctrl+Q");
        QTest::newRow("close") << "closem" << "&Close" << QKeySequence("Ctrl+W");
        QTest::newRow("help") << "helpm" << "&Help" << QKeySequence("F1");
        QTest::newRow("copy") << "kopjom" << "&Copy" << QKeySequence("Ctrl+C");
        QTest::newRow("paste") << "ngjitzavencom" << "&Paste (Replace)" << QKeySequence("Ctrl+V");
        QTest::newRow("find") << "lypm" << "&Find..." << QKeySequence("Ctrl+F");
        QTest::newRow("next") << "lypposhtm" << "Find &Next" << QKeySequence("F3");
        QTest::newRow("previous") << "lypnaltm" << "Find Pre&vious" << QKeySequence("Shift+F3");
        QTest::newRow("replace") << "zavencom" << "&Replace..." << QKeySequence("Ctrl+H");
        QTest::newRow("goto") << "shkotem" << "&Goto..." << QKeySequence("Ctrl+G");
        QTest::newRow("forwards") << "shkoteposhtm" << "G&oto Forwards" << QKeySequence("F5");
        QTest::newRow("backwards") << "shkotenaltm" << "Goto &Backwards" << QKeySequence("Ctrl+F5");
        QTest::newRow("from end") << "shkotenaltprejfunim" << "Goto B&ackwards (From end)"
                                  << QKeySequence("Shift+Ctrl+F5");
        QTest::newRow("skip") << "kalojzerotm" << "&Skip (00 00 00 00)" << QKeySequence("F2");
        QTest::newRow("about") << "izotim" << "?" << QKeySequence("F9");
        // No shortcut is expected on the popup items: kopjom and ngjitzavencom hold Ctrl+C and
        // Ctrl+V, and Qt treats a sequence shared by two enabled actions in one context as
        // ambiguous instead of triggering either.
        QTest::newRow("popup copy") << "kopjopm" << "Copy" << QKeySequence();
        QTest::newRow("popup paste") << "ngjitepm" << "Paste (Replace)" << QKeySequence();
    }
    void menuCaptionsAndShortcuts()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        auto *action = form->findChild<QAction *>(name);
        QVERIFY2(action, qPrintable(name));
        QCOMPARE(action->text(), caption);
        QCOMPARE(action->shortcut(), shortcut);
    }

    // The window's width decides the bytes per row, its height the rows per page.
    // Every toolbar image names its command and the key that runs it; the key named is the
    // one its menu item answers to, and the name is the item's caption without its dots.
    void toolbarToolTips()
    {
        // Button and menu item are paired by hand because their names do not match by rule:
        // lypmasb goes with Find Previous and lypparab with Find Next.
        const std::pair<const char *, const char *> commands[] = {
            {"qeleskedarb", "qelem"}, {"qelediskunb", "qelediskunm"}, {"majemenb", "majemenm"},
            {"majemensib", "majemensim"}, {"kopjob", "kopjom"}, {"ngjitezavencob", "ngjitzavencom"},
            {"lypb", "lypm"}, {"lypmasb", "lypnaltm"}, {"lypparab", "lypposhtm"}, {"lypzavencob", "zavencom"},
            {"ngalartposhtb", "shkotem"}, {"ngagjysaposhtb", "shkoteposhtm"}, {"ngagjysanaltb", "shkotenaltm"},
            {"ngaposhtlartb", "shkotenaltprejfunim"}, {"kalozerob", "kalojzerotm"}, {"donacionb", "donacionm"}};
        for (const auto &[buttonName, itemName] : commands) {
            const auto *button = form->findChild<ImageButton *>(QLatin1String(buttonName));
            const auto *item = form->findChild<QAction *>(QLatin1String(itemName));
            QVERIFY2(button && item, buttonName);
            // The expected tip is built from the caption: "Save &As..." becomes "Save As", and
            // with its shortcut the tip reads "Save As (Ctrl+Shift+S)".
            QString name = item->text().remove(QLatin1Char('&'));
            if (name.endsWith(QLatin1String("...")))
                name.chop(3);
            QString tip = button->toolTip();
            if (!item->shortcut().isEmpty()) {
                QVERIFY2(tip.endsWith(QLatin1Char(')')), qPrintable(tip));
                // The last parenthesis is the one wanted, as captions may hold their own: in "Skip
                // (00 00 00 00) (F2)" a search from the front would take the zeros for the key.
                const qsizetype open = tip.lastIndexOf(QStringLiteral(" ("));
                // open is at the space, so + 2 steps over " (" and chopped(1) drops the closing
                // one. Comparing as QKeySequence makes the order in which the modifiers are
                // written irrelevant.
                QCOMPARE(QKeySequence(tip.mid(open + 2).chopped(1)), item->shortcut());
                tip.truncate(open);
            }
            QCOMPARE(tip, name);
        }
        QCOMPARE(form->findChild<ImageButton *>(QStringLiteral("facebookb"))->toolTip(), QStringLiteral("Facebook"));
        const std::pair<const char *, const char *> sectors[] = {{"sectorfillimb", "First sector"},
                                                                 {"sectormasb", "Previous sector"},
                                                                 {"sectorparab", "Next sector"},
                                                                 {"sectorfunb", "Last sector"}};
        for (const auto &[name, tip] : sectors)
            QCOMPARE(form->findChild<QWidget *>(QLatin1String(name))->toolTip(), QLatin1String(tip));
    }

    void resizingLaysOut()
    {
        // At the starting size (888 - 130) / 4 / 9 = 21 bytes and (554 - 119) / 17 - 2 = 23 rows.
        QCOMPARE(form->viewState().bytesPerRow, 21);
        QCOMPARE(form->viewState().rowsPerPage, 23);
        QCOMPARE(hextek(form)->geometry(), QRect(84, 88, 571, 435));
        // teksti begins where hextek ends, 84 + 571 = 655, and covers columns 655 to 853; livriti
        // starts on that last column.
        QCOMPARE(teksti(form)->geometry(), QRect(655, 88, 199, 435));
        QCOMPARE(livriti(form)->x(), 853);
        chooseFromList(ndryshimic(form), QStringLiteral("Binary"));
        QCOMPARE(form->viewState().bytesPerRow, 8);
        // Back to Hex before resizing, because the divisor 4 in the next expectation holds for Hex
        // cells only; Binary would give fewer bytes.
        chooseFromList(ndryshimic(form), QStringLiteral("Hex"));
        resizeToLayout(form, 600, 400);
        // 470 / 4 = 117 and 117 / 9 = 13 bytes, hence headers that end at 0c and c; the rows are
        // 281 / 17 - 2 = 14.
        QCOMPARE(form->viewState().bytesPerRow, (600 - 130) / 4 / 9);
        QCOMPARE(form->viewState().rowsPerPage, (400 - 119) / 17 - 2);
        QCOMPARE(hexnalt(form)->toPlainText(), QStringLiteral("00 01 02 03 04 05 06 07 08 09 0a 0b 0c "));
        QCOMPARE(teknalt(form)->toPlainText(), QStringLiteral("0123456789abc"));
        // The window cannot be made smaller than its limits.
        form->resize(100, 100);
        // Lets pending resize and layout events run before the sizes are read.
        QApplication::processEvents();
        QVERIFY(form->layoutWidth() >= 455);
        QVERIFY(form->layoutHeight() >= 319);
        // A loose bound that holds in any base: 3 is what the narrowest window gives in Binary,
        // while Hex gives 9 there.
        QVERIFY(form->viewState().bytesPerRow >= 3);
        QVERIFY(form->viewState().rowsPerPage >= 9);
    }

    // The panes' font gives the 9 x 17 cell the layout counts with, so a full row fits
    // its pane on one line.
    void paneFontCell()
    {
        const QFontMetrics metrics(hextek(form)->font());
        // Ten digits are measured because the result is a whole number: an advance of 9.4 would
        // pass as 9 for one digit but shows as 94 for ten.
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("0123456789")), 90);
        QCOMPARE(metrics.height(), 17);
    }

    void typingIntoComboChangesNothing()
    {
        ndryshimic(form)->setFocus();
        // "Octal" is a real entry of the list, so a combo box that searched its items by typed
        // letters would jump to it. The same goes for "10" in the radix box.
        QTest::keyClicks(ndryshimic(form), QStringLiteral("Octal"));
        QCOMPARE(ndryshimic(form)->currentText(), QStringLiteral("Hex"));
        dhetshja(form)->setFocus();
        QTest::keyClicks(dhetshja(form), QStringLiteral("10"));
        QCOMPARE(dhetshja(form)->currentText(), QStringLiteral("16"));
        // Sent straight to the inner line edit, so the combo box's own key handling cannot be what
        // keeps the text at 16.
        QTest::keyClicks(dhetshja(form)->lineEdit(), QStringLiteral("7"));
        QCOMPARE(dhetshja(form)->currentText(), QStringLiteral("16"));
    }

    void headerClicksFocusPanes()
    {
        // hasFocus is true only in the active window, and activation may arrive later, which is
        // why the checks below wait with QTRY_VERIFY.
        form->activateWindow();
        // The click goes to the central area at the header's centre, not to the header widget
        // itself; geometry() must therefore be in the central area's coordinates.
        QTest::mouseClick(centralArea(form), Qt::LeftButton, {}, teknalt(form)->geometry().center());
        QTRY_VERIFY(teksti(form)->hasFocus());
        QTest::mouseClick(centralArea(form), Qt::LeftButton, {}, hexnalt(form)->geometry().center());
        QTRY_VERIFY(hextek(form)->hasFocus());
        // hextek has the focus from the click before; without moving it away the next check would
        // pass even if the click did nothing.
        teksti(form)->setFocus();
        QTest::mouseClick(centralArea(form), Qt::LeftButton, {}, anashtek(form)->geometry().center());
        QTRY_VERIFY(hextek(form)->hasFocus());
    }

    void toolbarFrames()
    {
        ImageButton *button = kopjob(form);
        // A made-up enter event, sent directly, so the result does not depend on where the real
        // pointer is; sendEvent returns after it is handled.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(button, &enter);
        QVERIFY(perfunibutonib(form)->isVisible());
        // The frame starts one pixel up and left of the button, in the same parent coordinates.
        QCOMPARE(perfunibutonib(form)->pos(), button->pos() - QPoint(1, 1));
        QTest::mousePress(button, Qt::LeftButton);
        QVERIFY(perfunib2(form)->isVisible());
        QCOMPARE(perfunib2(form)->pos(), button->pos() - QPoint(1, 1));
        QTest::mouseRelease(button, Qt::LeftButton);
        // Release hides only the pressed frame; the hover frame goes with the leave event below.
        QVERIFY(!perfunib2(form)->isVisible());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        QVERIFY(!perfunibutonib(form)->isVisible());
    }

    // A file renders as offsets, cells and characters; the status bar reads the caret.
    void rendersAnOpenFile()
    {
        // The expectations below take byte i to be i modulo 256, so a cell tells the low byte of
        // its own offset.
        QByteArray bytes = AppFixture::counting(1000);
        app->openDocument(QStringLiteral("thousand.bin"), bytes);
        QCOMPARE(form->windowTitle(), QStringLiteral("Morvanex - ") + app->dir.filePath("thousand.bin"));
        QCOMPARE(form->statusPanelText(),
                 QStringLiteral("Caret(Hex): 0         Caret(Dec): 0         Bytes: 1000    _"));
        // The whole read-out shows, its last character (the underscore, below the
        // baseline) too: the text lies within the label's drawing area, and that area
        // within the window.
        QLabel *panel = statusPanel0(form);
        const QFontMetrics metrics(panel->font());
        const QRect area = panel->contentsRect();
        QVERIFY2(metrics.horizontalAdvance(panel->text()) <= area.width(), qPrintable(QString::number(area.width())));
        QVERIFY2(metrics.height() <= area.height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(metrics.height()).arg(area.height())));
        // contentsRect is relative to the label, so it is moved into window coordinates before it
        // is compared with the window's rectangle.
        const QRect shown(panel->mapTo(form, area.topLeft()), area.size());
        QVERIFY(form->rect().contains(shown));
        // right() is the last column covered, so at least two columns stay free at the window's
        // right edge.
        QVERIFY2(shown.right() < form->width() - 2, qPrintable(QString::number(shown.right())));
        QCOMPARE(hextek(form)->lineCount(), 23);
        QCOMPARE(hextek(form)->lineText(0),
                 QStringLiteral("00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 12 13 14 "));
        // Row 1 holds bytes 0x15 to 0x29: eleven control characters shown as dots, then the ten
        // characters from the space to ")". Latin-1 makes one character of each byte, which keeps
        // the columns aligned.
        QCOMPARE(teksti(form)->lineText(1), QString::fromLatin1(bytes.mid(21, 21)).replace(QRegularExpression("[^\\x20-\\x7f]"), "."));
        QCOMPARE(anashtek(form)->lineText(2), QStringLiteral("0000002a"));
        // Adding 20 rounds the division up: 1020 / 21 = 48 rows, and with 23 on a page the last
        // top row is 25.
        QCOMPARE(form->scrollMaximum(), qint64((1000 + 20) / 21 - 23));

        // At the last position the short last row carries its own label.
        form->setPosition(form->scrollMaximum());
        const int lastLine = hextek(form)->lineCount() - 1;
        // The last row is number 47 and starts at 47 * 21 = 987 = 0x3db; the 13 bytes left, 987 to
        // 999, fill the short line.
        QCOMPARE(anashtek(form)->lineText(lastLine), QStringLiteral("000003db"));
        QCOMPARE(hextek(form)->lineText(lastLine),
                 QStringLiteral("db dc dd de df e0 e1 e2 e3 e4 e5 e6 e7 "));

        // Decimal sets the radix to 10 and keeps the first visible byte on the top row.
        form->setPosition(10);
        // Row 10 starts at byte 210. With 16 bytes per row that byte is in row 210 / 16 = 13,
        // which starts at 208, so the top label changes although 210 stays in view.
        const qint64 firstByte = 10 * 21;
        chooseFromList(ndryshimic(form), QStringLiteral("Decimal"));
        QCOMPARE(dhetshja(form)->currentText(), QStringLiteral("10"));
        QCOMPARE(form->viewState().bytesPerRow, 16);
        QCOMPARE(form->position(), firstByte / 16);
        QCOMPARE(anashtek(form)->lineText(0), QStringLiteral("00000208"));
        QCOMPARE(hextek(form)->lineText(0).left(8), QStringLiteral("208 209 "));
        QCOMPARE(hexnalt(form)->toPlainText().left(12), QStringLiteral("00  01  02  "));

        // Octal and Binary leave the radix as it is.
        chooseFromList(ndryshimic(form), QStringLiteral("Octal"));
        QCOMPARE(dhetshja(form)->currentText(), QStringLiteral("10"));
        chooseFromList(ndryshimic(form), QStringLiteral("Binary"));
        QCOMPARE(dhetshja(form)->currentText(), QStringLiteral("10"));
        // 11010000 is 208 again: it divides evenly by 8, so the row of 8 bytes starts at the same
        // offset.
        QCOMPARE(hextek(form)->lineText(0).left(18), QStringLiteral("11010000 11010001 "));

        // The radix change relabels the offsets and empties the goto box.
        shkotetek(form)->setText(QStringLiteral("1f0"));
        chooseFromList(dhetshja(form), QStringLiteral("16"));
        QCOMPARE(anashtek(form)->lineText(0), QStringLiteral("000000d0"));
        QVERIFY(shkotetek(form)->text().isEmpty());
    }

    // Offsets of big files are written in full and the offset column grows to fit them.
    void longOffsetsWidenTheColumn()
    {
        const QString path = app->dir.filePath(QStringLiteral("big.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The 100 bytes past 4 GiB are more than one row, so the last row itself starts beyond
        // 0xffffffff and its label needs a ninth digit.
        QVERIFY(file.resize(0x100000000LL + 100)); // sparse
        file.close();
        QVERIFY(form->openFileDocument(path, path));
        // One extra digit is one 9-pixel cell on top of the usual 84.
        QCOMPARE(anashtek(form)->width(), 84 + 9);
        form->setPosition(form->scrollMaximum());
        const QString last = anashtek(form)->lineText(anashtek(form)->lineCount() - 1);
        QCOMPARE(last.size(), 9);
        QVERIFY(last.startsWith(QLatin1Char('1')));
    }

    // At the smallest window the goto box, its go button and the skip-zero button are
    // whole, uncovered and working: an offset typed into the box is where the caret goes.
    void smallestWindowKeepsGotoAndSkip()
    {
        // Long enough for 0xf00 = 3840 to lie inside the file.
        const QByteArray bytes = AppFixture::counting(5000);
        app->openDocument(QStringLiteral("small.bin"), bytes);
        resizeToLayout(form, Layout::MinimumWidth, Layout::MinimumHeight);
        QCOMPARE(form->layoutWidth(), Layout::MinimumWidth);
        QVERIFY(showsWhole(shkotetek(form)));
        QVERIFY(showsWhole(ngalartposhtb(form)));
        QVERIFY(showsWhole(kalozerob(form)));

        shkotetek(form)->clear();
        // Typed key by key and in capitals, then confirmed with Return; the box is cleared first
        // because typed keys add to the text already there.
        QTest::keyClicks(shkotetek(form), QStringLiteral("F00"));
        QTest::keyClick(shkotetek(form), Qt::Key_Return);
        QCOMPARE(form->viewState().caretOffset, qint64(0xf00));
        QCOMPARE(form->statusPanelText(), expectedStatusText(0xf00, bytes.size()));
        // With 9 bytes per row, for example, 3840 / 9 gives row 426; the view must have scrolled
        // so that this row is among those shown.
        const qint64 row = 0xf00 / form->viewState().bytesPerRow;
        QVERIFY(row >= form->position() && row < form->position() + form->viewState().rowsPerPage);

        // The second way in, through the button. The offset differs from the one before, so a
        // click that did nothing would leave the caret at 0xf00 and fail.
        shkotetek(form)->setText(QStringLiteral("a0"));
        QTest::mouseClick(ngalartposhtb(form), Qt::LeftButton);
        QCOMPARE(form->viewState().caretOffset, qint64(0xa0));
    }
};

// Creates the QApplication that the widgets, fonts and focus handling need.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
