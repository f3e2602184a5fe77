// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTest>

#include "view/row_scroll_bar.h"
#include "support/form1_controls.h"
#include "support/edit_test_support.h"

using namespace EditTest;

class TestCaretSelection : public GuiTestCase
{
    Q_OBJECT
private:
    qint64 size = 0;

    void open(const QString &name, const QByteArray &content)
    {
        size = content.size();
        app->openDocument(name, content);
    }

    int bpr() const { return form->viewState().bytesPerRow; }

private slots:
    void init() { resetView(form, 455, 319); }

    // Clicks in the number pane: on a digit the caret stays; a separator passes it to the
    // next byte's first digit, the last separator of a row and the row break to the next
    // row's first digit. The text pane's caret, caretOffset and the status bar name the
    // byte the caret rests on.
    void clicksInTheNumberPane_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("where");
        for (const QString base : {"Hex", "Decimal", "Octal", "Binary"}) {
            for (const QString where : {"first digit", "last digit", "separator", "last separator",
                                        "row break"})
                QTest::addRow("%s, %s", qPrintable(base), qPrintable(where)) << base << where;
        }
    }
    void clicksInTheNumberPane()
    {
        QFETCH(QString, base);
        QFETCH(QString, where);
        chooseFromList(ndryshimic(form), base);
        const int W = bpr();
        const int k = cellWidthOf(base);
        open(QStringLiteral("click.bin"), AppFixture::counting(form->viewState().pageSize + 5));
        // On row 1: the third cell, or the end of the row.
        const int cell = hextek(form)->lineStart(1) + 2 * k;
        const int rowBreak = hextek(form)->lineStart(1) + W * k;
        qint64 expected = W + 2;
        int caret = -1; // the cell's first digit unless set
        if (where == QLatin1String("first digit")) {
            clickAt(hextek(form), cell);
        } else if (where == QLatin1String("last digit")) {
            clickAt(hextek(form), cell + k - 2);
            caret = cell + k - 2;
        } else if (where == QLatin1String("separator")) {
            clickAt(hextek(form), cell + k - 1);
            expected = W + 3;
        } else if (where == QLatin1String("last separator")) {
            clickAt(hextek(form), rowBreak - 1);
            expected = 2 * W;
        } else {
            clickPoint(hextek(form), pointBefore(hextek(form), rowBreak));
            expected = 2 * W;
        }
        QCOMPARE(hextek(form)->selStart(), caret >= 0 ? caret : numberPos(int(expected), W, k));
        QCOMPARE(hextek(form)->selLength(), 0);
        QCOMPARE(teksti(form)->selStart(), textPos(int(expected), W));
        QCOMPARE(form->viewState().caretOffset, expected);
        QCOMPARE(form->viewState().selectionLength, qint64(0));
        QCOMPARE(form->viewState().focusedPane, QByteArray("hextek"));
        QCOMPARE(form->statusPanelText(), expectedStatusText(expected, size));
        QVERIFY(hextek(form)->hasFocus());
    }

    // Clicks in the text pane: on a character the caret stays; right after the last
    // character of a row it goes to the start of the next row; after the last character
    // of the document it stays at the end, in either pane.
    void clicksInTheTextPane()
    {
        const int W = bpr();
        open(QStringLiteral("textclick.bin"), AppFixture::counting(3 * W + 2));
        clickAt(teksti(form), textPos(W + 4, W));
        QCOMPARE(teksti(form)->selStart(), textPos(W + 4, W));
        QCOMPARE(form->viewState().caretOffset, qint64(W + 4));
        QCOMPARE(form->statusPanelText(), expectedStatusText(W + 4, 3 * W + 2));
        QCOMPARE(form->viewState().focusedPane, QByteArray("teksti"));

        // Right half of a row's last character: the caret would stand on the row break.
        clickPoint(teksti(form), pointBefore(teksti(form), teksti(form)->lineStart(1) + W));
        QCOMPARE(teksti(form)->selStart(), teksti(form)->lineStart(2));
        QCOMPARE(form->viewState().caretOffset, qint64(2 * W));
        QCOMPARE(form->statusPanelText(), expectedStatusText(2 * W, 3 * W + 2));
        QCOMPARE(hextek(form)->selStart(), numberPos(2 * W, W, 3));

        // Far right of the short last row: after the document's last character.
        const QPoint end = pointOf(teksti(form), teksti(form)->endPosition()) + QPoint(40, 0);
        clickPoint(teksti(form), end);
        QCOMPARE(teksti(form)->selStart(), teksti(form)->endPosition());
        QCOMPARE(form->viewState().caretOffset, qint64(3 * W + 2));
        QCOMPARE(form->statusPanelText(), expectedStatusText(3 * W + 2, 3 * W + 2));

        // The same in the number pane: the caret stays after the last cell.
        clickAt(hextek(form), 0);
        QCOMPARE(form->viewState().caretOffset, qint64(0));
        clickPoint(hextek(form), pointOf(hextek(form), hextek(form)->endPosition()) + QPoint(40, 0));
        QCOMPARE(hextek(form)->selStart(), hextek(form)->endPosition());
        QCOMPARE(teksti(form)->selStart(), teksti(form)->endPosition());
        QCOMPARE(form->viewState().caretOffset, qint64(3 * W + 2));
        QCOMPARE(form->statusPanelText(), expectedStatusText(3 * W + 2, 3 * W + 2));
    }

    // A drag in one pane selects the same bytes in the other, in every base: whole cells
    // in the number pane cover their bytes in the text pane, a text selection covers whole
    // cells with their separators. The record names the first byte and the byte count.
    void selectionsMirror_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("inTextPane");
        for (const QString base : {"Hex", "Decimal", "Octal", "Binary"}) {
            QTest::addRow("%s, number pane", qPrintable(base)) << base << false;
            QTest::addRow("%s, text pane", qPrintable(base)) << base << true;
        }
    }
    void selectionsMirror()
    {
        QFETCH(QString, base);
        QFETCH(bool, inTextPane);
        chooseFromList(ndryshimic(form), base);
        const int W = bpr();
        const int k = cellWidthOf(base);
        open(QStringLiteral("mirror.bin"), AppFixture::counting(form->viewState().pageSize));
        // From the second byte of row 1 to the second byte of row 2 (not included).
        const int first = W + 1;
        const int count = W;
        if (inTextPane)
            drag(teksti(form), textPos(first, W), textPos(first + count, W));
        else
            drag(hextek(form), numberPos(first, W, k), numberPos(first + count, W, k));
        QCOMPARE(teksti(form)->selStart(), textPos(first, W));
        QCOMPARE(teksti(form)->selLength(), count + 1);
        QCOMPARE(hextek(form)->selStart(), numberPos(first, W, k));
        QCOMPARE(hextek(form)->selLength(), count * k + 1);
        QCOMPARE(form->viewState().caretOffset, qint64(first));
        QCOMPARE(form->viewState().selectionLength, qint64(count));
        QCOMPARE(form->viewState().focusedPane, inTextPane ? QByteArray("teksti") : QByteArray("hextek"));
        // The status bar tells the selection's length after the caret and the size.
        QCOMPARE(form->statusPanelText(), expectedStatusText(first, form->viewState().pageSize, count));
        QVERIFY(form->statusPanelText().endsWith(QStringLiteral("         Selected: %1    _").arg(count)));
    }

    // The example of two hex cells: six characters from the first digit of byte 0 are
    // bytes 0 and 1; five characters (up to before the second separator) only byte 0.
    void partialCellsMirrorWholeBytes()
    {
        open(QStringLiteral("partial.bin"), AppFixture::counting(40));
        drag(hextek(form), 0, 6);
        QCOMPARE(teksti(form)->selStart(), 0);
        QCOMPARE(teksti(form)->selLength(), 2);
        QCOMPARE(form->viewState().selectionLength, qint64(2));
        drag(hextek(form), 0, 5);
        QCOMPARE(teksti(form)->selLength(), 1);
        QCOMPARE(form->viewState().selectionLength, qint64(1));
    }

    // A selection dragged backwards is recorded from its first byte with a positive length,
    // in both panes.
    void backwardsDrag_data()
    {
        QTest::addColumn<bool>("inTextPane");
        QTest::newRow("number pane") << false;
        QTest::newRow("text pane") << true;
    }
    void backwardsDrag()
    {
        QFETCH(bool, inTextPane);
        const int W = bpr();
        open(QStringLiteral("back.bin"), AppFixture::counting(form->viewState().pageSize));
        const int from = 2 * W + 5;
        const int to = W + 3;
        if (inTextPane)
            drag(teksti(form), textPos(from, W), textPos(to, W));
        else
            drag(hextek(form), numberPos(from, W, 3), numberPos(to, W, 3));
        QCOMPARE(form->viewState().caretOffset, qint64(to));
        QCOMPARE(form->viewState().selectionLength, qint64(from - to));
        QCOMPARE(teksti(form)->selStart(), textPos(to, W));
        QCOMPARE(teksti(form)->selLength(), textPos(from, W) - textPos(to, W));
        QCOMPARE(hextek(form)->selStart(), numberPos(to, W, 3));
        QCOMPARE(hextek(form)->selLength(), numberPos(from, W, 3) - numberPos(to, W, 3));
    }

    // A whole row selected in the text pane, with or without its row break, is W bytes; in
    // Decimal a selection that ends at the row end keeps its extent after the release.
    void wholeRows_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("withBreak");
        QTest::newRow("Hex, without the break") << "Hex" << false;
        QTest::newRow("Hex, with the break") << "Hex" << true;
        QTest::newRow("Decimal, without the break") << "Decimal" << false;
        QTest::newRow("Decimal, with the break") << "Decimal" << true;
    }
    void wholeRows()
    {
        QFETCH(QString, base);
        QFETCH(bool, withBreak);
        chooseFromList(ndryshimic(form), base);
        const int W = bpr();
        open(QStringLiteral("rows.bin"), AppFixture::counting(form->viewState().pageSize));
        const int start = teksti(form)->lineStart(2);
        drag(teksti(form), start, start + W + (withBreak ? 1 : 0));
        QCOMPARE(form->viewState().caretOffset, qint64(2 * W));
        QCOMPARE(form->viewState().selectionLength, qint64(W));
        QCOMPARE(teksti(form)->selLength(), W + (withBreak ? 1 : 0));
        // In the number pane, up to the row end.
        const int k = cellWidthOf(base);
        const int numberStart = hextek(form)->lineStart(3);
        drag(hextek(form), numberStart, numberStart + W * k);
        QCOMPARE(form->viewState().caretOffset, qint64(3 * W));
        QCOMPARE(form->viewState().selectionLength, qint64(W));
        QCOMPARE(hextek(form)->selLength(), W * k);
        QCOMPARE(teksti(form)->selLength(), W);
    }

    // A click without a selection clears the other pane's highlight and the record.
    void clickClearsTheSelection()
    {
        const int W = bpr();
        open(QStringLiteral("clear.bin"), AppFixture::counting(form->viewState().pageSize));
        drag(teksti(form), 1, 5);
        QCOMPARE(hextek(form)->selLength(), 12);
        QCOMPARE(form->statusPanelText(), expectedStatusText(1, form->viewState().pageSize, 4));
        clickAt(hextek(form), numberPos(W + 1, W, 3));
        QCOMPARE(teksti(form)->selLength(), 0);
        QCOMPARE(hextek(form)->selLength(), 0);
        QCOMPARE(form->viewState().selectionLength, qint64(0));
        QCOMPARE(form->statusPanelText(), expectedStatusText(W + 1, form->viewState().pageSize));
        drag(hextek(form), 0, 9);
        QCOMPARE(teksti(form)->selLength(), 3);
        clickAt(teksti(form), 7);
        QCOMPARE(hextek(form)->selLength(), 0);
        QCOMPARE(form->viewState().selectionLength, qint64(0));
        QCOMPARE(form->viewState().restoreLength, qint64(0));
    }

    // Shift and the arrows select in either pane; the other pane follows.
    void keyboardSelections()
    {
        const int W = bpr();
        open(QStringLiteral("keys.bin"), AppFixture::counting(form->viewState().pageSize));
        clickAt(teksti(form), textPos(W - 2, W));
        keys(teksti(form), Qt::Key_Right, 2, Qt::ShiftModifier);
        // Ending at the row end, the selection stays after the release.
        QCOMPARE(teksti(form)->selLength(), 2);
        QCOMPARE(form->viewState().caretOffset, qint64(W - 2));
        QCOMPARE(form->viewState().selectionLength, qint64(2));
        QCOMPARE(hextek(form)->selStart(), numberPos(W - 2, W, 3));
        QCOMPARE(hextek(form)->selLength(), 6);

        clickAt(hextek(form), numberPos(W + 2, W, 3));
        keys(hextek(form), Qt::Key_Right, 6, Qt::ShiftModifier);
        QCOMPARE(hextek(form)->selLength(), 6);
        QCOMPARE(teksti(form)->selStart(), textPos(W + 2, W));
        QCOMPARE(teksti(form)->selLength(), 2);
        QCOMPARE(form->viewState().caretOffset, qint64(W + 2));
        QCOMPARE(form->viewState().selectionLength, qint64(2));
        QCOMPARE(form->statusPanelText(), expectedStatusText(W + 2, form->viewState().pageSize, 2));
        // Ctrl on its own changes none of it.
        keys(hextek(form), Qt::Key_Control);
        QCOMPARE(teksti(form)->selLength(), 2);
        QCOMPARE(form->viewState().selectionLength, qint64(2));
    }

    // A right click in either pane shows the pop-up menu at the pointer and keeps the
    // selection for its commands.
    void rightClickShowsThePopup_data()
    {
        QTest::addColumn<bool>("inTextPane");
        QTest::newRow("number pane") << false;
        QTest::newRow("text pane") << true;
    }
    void rightClickShowsThePopup()
    {
        QFETCH(bool, inTextPane);
        open(QStringLiteral("popup.bin"), AppFixture::counting(form->viewState().pageSize));
        drag(teksti(form), 2, 6);
        PaneEdit *pane = inTextPane ? teksti(form) : hextek(form);
        const QPoint at = pointOf(pane, inTextPane ? 12 : 30);
        QTest::mouseClick(pane->viewport(), Qt::RightButton, {}, at);
        QTRY_VERIFY(PopupMenu1(form)->isVisible());
        QCOMPARE(PopupMenu1(form)->pos(), pane->viewport()->mapToGlobal(at));
        const QList<QAction *> actions = PopupMenu1(form)->actions();
        QCOMPARE(actions.size(), 5);
        QCOMPARE(actions[0]->text(), QStringLiteral("Undo"));
        QCOMPARE(actions[1]->text(), QStringLiteral("Redo"));
        QVERIFY(actions[2]->isSeparator());
        QCOMPARE(actions[3]->text(), QStringLiteral("Copy"));
        QCOMPARE(actions[4]->text(), QStringLiteral("Paste (Replace)"));
        PopupMenu1(form)->close();
        QTRY_VERIFY(!PopupMenu1(form)->isVisible());
        QCOMPARE(form->viewState().caretOffset, qint64(2));
        QCOMPARE(form->viewState().selectionLength, qint64(4));
        QCOMPARE(teksti(form)->selLength(), 4);
        QCOMPARE(hextek(form)->selLength(), 12);
        QVERIFY(!form->viewState().mouseSelecting);
    }
};

QTEST_MAIN(TestCaretSelection)
#include "tst_caret_selection.moc"
