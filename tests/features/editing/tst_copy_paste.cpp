// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QMenu>
#include <QTest>

#include "view/image_button.h"
#include "support/form1_controls.h"
#include "view/row_scroll_bar.h"
#include "support/edit_test_support.h"

using namespace EditTest;

class TestCopyPaste : public EditTestCase
{
    Q_OBJECT
private:
    // Selects `count` bytes from page index `from` in the text pane or the number pane.
    void select(int from, int count, bool inNumberPane = false)
    {
        if (inNumberPane)
            drag(hextek(form), numberPos(from, bpr(), 3), numberPos(from + count, bpr(), 3));
        else
            drag(teksti(form), textPos(from, bpr()), textPos(from + count, bpr()));
        QCOMPARE(form->viewState().selectionLength, qint64(count));
    }

    // Copy or Paste the way the user chose.
    void run(const QString &route, bool paste)
    {
        if (route == QLatin1String("keys"))
            QTest::keyClick(teksti(form), paste ? Qt::Key_V : Qt::Key_C, Qt::ControlModifier);
        else if (route == QLatin1String("toolbar"))
            QTest::mouseClick(paste ? ngjitezavencob(form) : kopjob(form), Qt::LeftButton);
        else
            choosePopupItem(paste ? ngjitepm(form) : kopjopm(form));
    }

private slots:
    void init()
    {
        resetView(form, 455, 319);
        form->activateWindow();
    }

    // Select 4 bytes, Copy, move the caret 10 bytes on, Paste: those 4 bytes are replaced,
    // the size stays, the document is modified and the caret stays on the first pasted
    // byte. By the Edit menu's keys, the toolbar and the pop-up menu.
    void copyMovePaste_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("Ctrl+C, Ctrl+V") << "keys";
        QTest::newRow("toolbar") << "toolbar";
        QTest::newRow("pop-up menu") << "popup";
    }
    void copyMovePaste()
    {
        QFETCH(QString, route);
        const int W = bpr();
        open(QStringLiteral("copy.bin"), AppFixture::counting(form->viewState().pageSize * 2));
        select(3, 4);
        run(route, false);
        QCOMPARE(form->copiedBytes(), original.mid(3, 4));
        QCOMPARE(workingCopy(), original);
        QCOMPARE(form->documentState().modified, QByteArray());
        clickAt(teksti(form), textPos(13, W));
        run(route, true);
        QByteArray expected = original;
        expected.replace(13, 4, original.mid(3, 4));
        QCOMPARE(workingCopy(), expected);
        QCOMPARE(form->documentState().modified, QByteArray("undryshu"));
        QCOMPARE(hextek(form)->lineText(1).mid(3 * (13 - W), 12),
                 cellOf(3, "Hex") + cellOf(4, "Hex") + cellOf(5, "Hex") + cellOf(6, "Hex"));
        QCOMPARE(teksti(form)->selStart(), textPos(13, W));
        QCOMPARE(hextek(form)->selStart(), numberPos(13, W, 3));
        QCOMPARE(form->viewState().caretOffset, qint64(13));
        QCOMPARE(form->statusPanelText(), expectedStatusText(13, original.size()));
        QVERIFY(app->services.messages.isEmpty());
        QCOMPARE(app->services.beeps, 0);
    }

    // A paste whose last byte is the document's last byte succeeds; one byte further it
    // beeps and writes nothing.
    void pasteUpToTheLastByte()
    {
        const int W = bpr();
        open(QStringLiteral("end.bin"), AppFixture::counting(form->viewState().pageSize + 2 * W + 3));
        select(2, 4);
        QTest::keyClick(teksti(form), Qt::Key_C, Qt::ControlModifier);
        form->setPosition(form->scrollMaximum());
        const qint64 firstByte = form->position() * W;
        const int last = int(original.size() - firstByte) - 1;
        clickAt(teksti(form), textPos(last - 2, W));
        QTest::keyClick(teksti(form), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(app->services.beeps, 1);
        QCOMPARE(workingCopy(), original);
        QCOMPARE(form->documentState().modified, QByteArray());
        clickAt(teksti(form), textPos(last - 3, W));
        QTest::keyClick(teksti(form), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(app->services.beeps, 1);
        QByteArray expected = original;
        expected.replace(original.size() - 4, 4, original.mid(2, 4));
        QCOMPARE(workingCopy(), expected);
        QCOMPARE(workingCopy().size(), original.size());
        QCOMPARE(form->documentState().modified, QByteArray("undryshu"));
    }

    // Zero bytes are copied and pasted like any other; with a selection in place Paste
    // writes from its first byte, whatever its length; Copy and Paste on the same place
    // rewrites the same bytes and still marks the document modified.
    void pasteOverASelection_data()
    {
        QTest::addColumn<bool>("inNumberPane");
        QTest::newRow("selected in the text pane") << false;
        QTest::newRow("selected in the number pane") << true;
    }
    void pasteOverASelection()
    {
        QFETCH(bool, inNumberPane);
        const int W = bpr();
        QByteArray content = AppFixture::counting(form->viewState().pageSize);
        content[W] = 0;
        content[W + 1] = 0;
        open(QStringLiteral("zeros.bin"), content);
        select(W - 1, 3);
        QTest::keyClick(teksti(form), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(form->copiedBytes(), QByteArray("\x08\x00\x00", 3));
        select(20, 7, inNumberPane);
        PaneEdit *pane = inNumberPane ? hextek(form) : teksti(form);
        QTest::keyClick(pane, Qt::Key_V, Qt::ControlModifier);
        QByteArray expected = original;
        expected.replace(20, 3, QByteArray("\x08\x00\x00", 3));
        QCOMPARE(workingCopy(), expected);
        // The selection is still shown over the same bytes.
        QCOMPARE(form->viewState().caretOffset, qint64(20));
        QCOMPARE(form->viewState().selectionLength, qint64(7));
        QCOMPARE(teksti(form)->selStart(), textPos(20, W));
        QCOMPARE(teksti(form)->selLength(), textPos(26, W) + 1 - textPos(20, W));
        QCOMPARE(hextek(form)->selStart(), numberPos(20, W, 3));
        QCOMPARE(hextek(form)->selLength(), numberPos(26, W, 3) + 3 - numberPos(20, W, 3));
        // Copy takes the selection as shown.
        QTest::keyClick(pane, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(form->copiedBytes(), expected.mid(20, 7));

        open(QStringLiteral("same.bin"), AppFixture::counting(form->viewState().pageSize));
        select(5, 2);
        QTest::keyClick(teksti(form), Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(teksti(form), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(workingCopy(), original);
        QCOMPARE(form->documentState().modified, QByteArray("undryshu"));
    }

    // Copy with nothing selected empties the copy buffer; a Paste then writes nothing and
    // leaves the document unmodified.
    void copyWithoutSelection()
    {
        open(QStringLiteral("empty.bin"), AppFixture::counting(form->viewState().pageSize));
        select(1, 2);
        QTest::keyClick(teksti(form), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(form->copiedBytes().size(), 2);
        clickAt(hextek(form), 9);
        QCOMPARE(form->viewState().selectionLength, qint64(0));
        QTest::keyClick(hextek(form), Qt::Key_C, Qt::ControlModifier);
        QVERIFY(form->copiedBytes().isEmpty());
        QTest::keyClick(hextek(form), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(workingCopy(), original);
        QCOMPARE(form->documentState().modified, QByteArray());
        QCOMPARE(app->services.beeps, 0);
    }

    // The copy buffer belongs to the program: it survives opening another file.
    void copyBufferOutlivesTheDocument()
    {
        const int W = bpr();
        open(QStringLiteral("from.bin"), QByteArray("ABCDEFGHIJ"));
        select(2, 3);
        QTest::keyClick(hextek(form), Qt::Key_C, Qt::ControlModifier);
        open(QStringLiteral("to.bin"), QByteArray(30, 'x'));
        clickAt(teksti(form), textPos(W + 1, W));
        QTest::keyClick(teksti(form), Qt::Key_V, Qt::ControlModifier);
        QByteArray expected(30, 'x');
        expected.replace(W + 1, 3, "CDE");
        QCOMPARE(workingCopy(), expected);
        QCOMPARE(teksti(form)->lineText(1).mid(1, 3), QStringLiteral("CDE"));
    }
};

QTEST_MAIN(TestCopyPaste)
#include "tst_copy_paste.moc"
