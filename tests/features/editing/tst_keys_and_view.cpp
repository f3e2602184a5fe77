// SPDX-License-Identifier: GPL-3.0-or-later
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "view/image_button.h"
#include "view/row_scroll_bar.h"
#include "support/edit_test_support.h"
#include "support/form1_controls.h"

using namespace EditTest;

// The keys a byte editor's user reaches for, where the focus goes, and what stays in view
// when the window or the base changes.
class TestKeysAndView : public EditTestCase
{
    Q_OBJECT
private:
    // The designed window: 21 bytes a row, 23 rows a page.
    static constexpr int W = 21;
    static constexpr int Rows = 23;
    static constexpr int Page = W * Rows;

    PaneEdit *pane(const QString &name) const { return form->findChild<PaneEdit *>(name); }
    QLineEdit *gotoBox() const { return form->findChild<QLineEdit *>(QStringLiteral("shkotetek")); }
    qint64 caretOffset() const { return form->viewState().caretOffset; }
    qint64 selectionLength() const { return form->viewState().selectionLength; }
    bool modified() const { return form->documentState().modified == "undryshu"; }

    void clickByte(PaneEdit *p, qint64 offset)
    {
        const int index = int(offset - form->position() * W);
        clickAt(p, p->objectName() == QLatin1String("teksti") ? textPos(index, W) : numberPos(index, W, 3));
    }

    // The caret stands on byte `offset` in both panes, nothing selected, the status bar
    // reading it.
    void verifyCaret(qint64 offset)
    {
        const int index = int(offset - form->position() * W);
        QCOMPARE(caretOffset(), offset);
        QCOMPARE(selectionLength(), qint64(0));
        QCOMPARE(pane("teksti")->selLength(), 0);
        QCOMPARE(pane("teksti")->caretPosition(), textPos(index, W));
        QCOMPARE(pane("hextek")->caretPosition(), numberPos(index, W, 3));
        QCOMPARE(form->statusPanelText(), expectedStatusText(offset, original.size()));
    }

    // The text of a line edit shows from its first character to its last, not scrolled.
    static bool readsWhole(QLineEdit *edit)
    {
        const QString text = edit->text();
        const int advance = edit->fontMetrics().horizontalAdvance(text);
        return edit->cursorPositionAt(QPoint(3, edit->height() / 2)) == 0 && advance + 4 <= edit->width();
    }

    // The byte on screen: its row is among the page's rows.
    bool onScreen(qint64 offset) const
    {
        const qint64 row = offset / form->viewState().bytesPerRow;
        return row >= form->position() && row < form->position() + form->viewState().rowsPerPage;
    }

private slots:
    void init()
    {
        resetView(form, 888, 554);
        QCOMPARE(form->viewState().bytesPerRow, W);
        QCOMPARE(form->viewState().rowsPerPage, Rows);
        form->activateWindow();
        app->services.reset();
    }

    // PageDown and PageUp scroll a page and keep the column; Ctrl+Home and Ctrl+End go to
    // the first and the last byte; Home and End stay in the row. In both panes, in a
    // document of three pages, two rows and five bytes (scroll maximum 49).
    void navigationKeys_data()
    {
        QTest::addColumn<QString>("paneName");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<qint64>("row");
        QTest::addColumn<qint64>("caret");
        QTest::addColumn<qint64>("newRow");
        QTest::addColumn<qint64>("newCaret");
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        for (const char *name : {"hextek", "teksti"}) {
            auto row = [name](const char *what) -> QTestData & { return QTest::addRow("%s, %s", name, what) << QString::fromLatin1(name); };
            row("PageDown") << int(Qt::Key_PageDown) << none << qint64(0) << qint64(2 * W + 5)
                            << qint64(Rows) << qint64(2 * W + 5 + Page);
            row("PageUp") << int(Qt::Key_PageUp) << none << qint64(Rows) << qint64(2 * W + 5 + Page)
                          << qint64(0) << qint64(2 * W + 5);
            row("PageDown near the end") << int(Qt::Key_PageDown) << none << qint64(40) << qint64(62 * W + 3)
                                         << qint64(49) << qint64(71 * W + 3);
            row("PageUp on the first page") << int(Qt::Key_PageUp) << none << qint64(0) << qint64(2 * W + 5)
                                            << qint64(0) << qint64(5);
            row("Ctrl+End") << int(Qt::Key_End) << ctrl << qint64(0) << qint64(2 * W + 5)
                            << qint64(49) << qint64(3 * Page + 2 * W + 4);
            row("Ctrl+Home") << int(Qt::Key_Home) << ctrl << qint64(30) << qint64(32 * W + 8)
                             << qint64(0) << qint64(0);
            row("End") << int(Qt::Key_End) << none << qint64(0) << qint64(2 * W + 5)
                       << qint64(0) << qint64(3 * W - 1);
            row("Home") << int(Qt::Key_Home) << none << qint64(0) << qint64(2 * W + 5)
                        << qint64(0) << qint64(2 * W);
            row("End on the short last row") << int(Qt::Key_End) << none << qint64(49) << qint64(71 * W + 1)
                                             << qint64(49) << qint64(71 * W + 4);
        }
    }
    void navigationKeys()
    {
        QFETCH(QString, paneName);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(qint64, row);
        QFETCH(qint64, caret);
        QFETCH(qint64, newRow);
        QFETCH(qint64, newCaret);
        open(QStringLiteral("keys.bin"), AppFixture::counting(3 * Page + 2 * W + 5));
        QCOMPARE(form->scrollMaximum(), qint64(49));
        form->setPosition(row);
        clickByte(pane(paneName), caret);
        verifyCaret(caret);
        QTest::keyClick(pane(paneName), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(form->position(), newRow);
        verifyCaret(newCaret);
        QCOMPARE(workingCopy(), original);
    }

    // Typing past the page's last byte scrolls one row and goes on, as the arrows do; at
    // the end of the document it beeps and writes nothing.
    void typingPastThePageEnd_data()
    {
        QTest::addColumn<QString>("paneName");
        QTest::newRow("number pane") << "hextek";
        QTest::newRow("text pane") << "teksti";
    }
    void typingPastThePageEnd()
    {
        QFETCH(QString, paneName);
        PaneEdit *p = pane(paneName);
        const bool text = paneName == QLatin1String("teksti");
        open(QStringLiteral("typing.bin"), QByteArray(Page + W, '\0'));
        clickByte(p, Page - 1);
        QTest::keyClicks(p, text ? QStringLiteral("AB") : QStringLiteral("4142"));
        QCOMPARE(form->position(), qint64(1));
        QByteArray expected = original;
        expected[Page - 1] = 'A';
        expected[Page] = 'B';
        QCOMPARE(workingCopy(), expected);
        verifyCaret(Page + 1);
        QCOMPARE(app->services.beeps, 0);
        // The last byte of the document, then one more.
        clickByte(p, Page + W - 1);
        QTest::keyClicks(p, text ? QStringLiteral("Z") : QStringLiteral("5a"));
        expected[Page + W - 1] = 'Z';
        QCOMPARE(workingCopy(), expected);
        QTest::keyClicks(p, text ? QStringLiteral("Y") : QStringLiteral("5"));
        QCOMPARE(app->services.beeps, 1);
        QCOMPARE(workingCopy(), expected);
        QCOMPARE(form->position(), qint64(1));
    }

    // Tab and Escape change no byte; Tab moves the focus from the number pane to the text
    // pane to the goto box, Shift+Tab back.
    void tabAndEscape()
    {
        open(QStringLiteral("tab.bin"), AppFixture::counting(Page));
        clickByte(pane("teksti"), W + 3);
        QTest::keyClick(pane("teksti"), Qt::Key_Escape);
        clickByte(pane("hextek"), W + 4);
        QTest::keyClick(pane("hextek"), Qt::Key_Escape);
        QCOMPARE(workingCopy(), original);
        QVERIFY(!modified());
        QCOMPARE(caretOffset(), qint64(W + 4));
        QTest::keyClick(pane("hextek"), Qt::Key_Tab);
        QTRY_COMPARE(form->focusWidget(), pane("teksti"));
        QTest::keyClick(pane("teksti"), Qt::Key_Tab);
        QTRY_COMPARE(form->focusWidget(), gotoBox());
        QTest::keyClick(gotoBox(), Qt::Key_Tab, Qt::ShiftModifier);
        QTRY_COMPARE(form->focusWidget(), pane("teksti"));
        QTest::keyClick(pane("teksti"), Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_COMPARE(form->focusWidget(), pane("hextek"));
        QCOMPARE(workingCopy(), original);
        QVERIFY(!modified());
        QCOMPARE(caretOffset(), qint64(W + 4));
    }

    // The byte 0x7f takes one cell like every other byte: a row full of them, clicked under
    // each column digit of the header, puts the caret on that column's byte.
    void deleteByteTakesOneCell()
    {
        QByteArray content = AppFixture::counting(Page);
        for (int c = 0; c < W; c += 2)
            content[W + c] = char(0x7f);
        open(QStringLiteral("del.bin"), content);
        PaneEdit *text = pane("teksti");
        PaneEdit *header = pane("teknalt");
        QCOMPARE(text->lineText(1).size(), W);
        QCOMPARE(text->lineText(1).at(0), QLatin1Char('.'));
        const int y = pointOf(text, text->lineStart(1)).y();
        for (int c = 0; c < W; ++c) {
            const QPoint inHeader = pointOf(header, c);
            const QPoint at = text->viewport()->mapFromGlobal(header->viewport()->mapToGlobal(inHeader));
            clickPoint(text, QPoint(at.x(), y));
            QCOMPARE(caretOffset(), qint64(W + c));
        }
    }

    // A click in the scroll bar's trough moves one page of rows; the bar runs beside the
    // whole panes and its step follows the page when the window grows.
    void scrollBarPages()
    {
        open(QStringLiteral("bar.bin"), AppFixture::counting(5 * Page));
        auto *bar = form->findChild<RowScrollBar *>(QStringLiteral("livriti"));
        QCOMPARE(bar->pageStep(), Rows);
        QCOMPARE(bar->height(), pane("hextek")->height());
        QCOMPARE(bar->y(), pane("hextek")->y());
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 25));
        QCOMPARE(form->position(), qint64(Rows));
        resizeToLayout(form, 888, 700);
        QCOMPARE(bar->pageStep(), form->viewState().rowsPerPage);
        QCOMPARE(bar->height(), pane("hextek")->height());
    }

    // Every base and radix reads whole in its box.
    void viewBoxesReadWhole()
    {
        for (const char *name : {"ndryshimic", "dhetshja"}) {
            auto *combo = form->findChild<QComboBox *>(QLatin1String(name));
            for (int i = 0; i < combo->count(); ++i) {
                chooseFromList(combo, combo->itemText(i));
                QVERIFY2(readsWhole(combo->lineEdit()), qPrintable(combo->itemText(i)));
            }
        }
        chooseFromList(ndryshimic(form), QStringLiteral("Hex"));
        chooseFromList(dhetshja(form), QStringLiteral("16"));
    }

    // The goto box holds 16 hex digits in view; Enter in it runs Goto; Ctrl+G with the box
    // empty takes the focus there. After Goto, skip-zero and a choice of base or radix the
    // focus is back in the pane the user worked in, so digits typed next go there.
    void gotoBoxAndFocus()
    {
        QByteArray content = AppFixture::counting(4 * Page);
        content.replace(600, 40, QByteArray(40, '\0'));
        open(QStringLiteral("goto.bin"), content);
        gotoBox()->clear();
        QTest::keyClick(form, Qt::Key_G, Qt::ControlModifier);
        QTRY_COMPARE(form->focusWidget(), gotoBox());

        QTest::keyClicks(gotoBox(), QStringLiteral("0123456789abcdef"));
        QVERIFY(readsWhole(gotoBox()));

        clickByte(pane("hextek"), 5);
        QTest::mouseClick(gotoBox(), Qt::LeftButton);
        QTRY_COMPARE(gotoBox()->selectedText(), gotoBox()->text());
        gotoBox()->clear();
        QTest::keyClicks(gotoBox(), QStringLiteral("1f0"));
        QTest::keyClick(gotoBox(), Qt::Key_Return);
        QCOMPARE(caretOffset(), qint64(0x1f0));
        QCOMPARE(app->services.beeps, 0);
        QTRY_COMPARE(form->focusWidget(), pane("hextek"));
        QTest::keyClicks(form->focusWidget(), QStringLiteral("ab"));
        QByteArray expected = original;
        expected[0x1f0] = char(0xab);
        QCOMPARE(workingCopy(), expected);

        // Skip-zero from the toolbar.
        clickByte(pane("teksti"), 598);
        clickByte(pane("hextek"), 600);
        QTest::mouseClick(form->findChild<ImageButton *>(QStringLiteral("kalozerob")), Qt::LeftButton);
        QCOMPARE(caretOffset(), qint64(640));
        QTRY_COMPARE(form->focusWidget(), pane("hextek"));

        clickByte(pane("teksti"), form->position() * W + 2);
        ndryshimic(form)->setFocus();
        chooseFromList(ndryshimic(form), QStringLiteral("Decimal"));
        QTRY_COMPARE(form->focusWidget(), pane("teksti"));
        chooseFromList(ndryshimic(form), QStringLiteral("Hex"));
        dhetshja(form)->setFocus();
        chooseFromList(dhetshja(form), QStringLiteral("10"));
        QTRY_COMPARE(form->focusWidget(), pane("teksti"));
        chooseFromList(dhetshja(form), QStringLiteral("16"));
    }

    // A resize and base changes back and forth keep the byte the user looks at in view:
    // the first visible byte, or the caret's byte when it is on the page; coming back
    // to where it started, the view is where it was.
    void viewKeepsItsByte_data()
    {
        QTest::addColumn<bool>("caretOnPage");
        QTest::newRow("first visible byte") << false;
        QTest::newRow("caret's byte") << true;
    }
    void viewKeepsItsByte()
    {
        QFETCH(bool, caretOnPage);
        open(QStringLiteral("view.bin"), AppFixture::counting(12 * Page));
        form->setPosition(10);
        const qint64 firstByte = 10 * W;
        const qint64 caret = (10 + 20) * W + 3;
        if (caretOnPage)
            clickByte(pane("teksti"), caret);
        const qint64 kept = caretOnPage ? caret : firstByte;
        resizeToLayout(form, 600, 554);
        QVERIFY(form->viewState().bytesPerRow < W);
        QVERIFY(onScreen(kept));
        if (!caretOnPage)
            QCOMPARE(form->position(), firstByte / form->viewState().bytesPerRow);
        resizeToLayout(form, 888, 554);
        QCOMPARE(form->position(), qint64(10));
        for (const char *base : {"Decimal", "Binary", "Octal", "Hex", "Binary", "Hex"}) {
            chooseFromList(ndryshimic(form), QLatin1String(base));
            QVERIFY2(onScreen(kept), base);
        }
        QCOMPARE(form->position(), qint64(10));
        if (caretOnPage)
            QCOMPARE(caretOffset(), caret);
    }
};

QTEST_MAIN(TestKeysAndView)
#include "tst_keys_and_view.moc"
