// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QMenu>
#include <QTest>

#include "support/form1_controls.h"
#include "support/edit_test_support.h"

using namespace EditTest;

namespace {

QAction *undopm(const TForm1 *form) { return child<QAction>(form, "undopm"); }
QAction *redopm(const TForm1 *form) { return child<QAction>(form, "redopm"); }

} // namespace

// Edit > Undo and Redo in the window: their places, keys and enabled states, what one
// step takes back, and the bytes they change shown selected and in view.
class TestUndoRedo : public EditTestCase
{
    Q_OBJECT
private:
    // Undo or Redo the way the user chose.
    void run(const QString &route, bool undo)
    {
        if (route == QLatin1String("Ctrl+Z, Ctrl+Y"))
            QTest::keyClick(teksti(form), undo ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
        else if (route == QLatin1String("Ctrl+Z, Ctrl+Shift+Z"))
            QTest::keyClick(teksti(form), Qt::Key_Z, undo ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
        else if (route == QLatin1String("menu"))
            (undo ? undom(form) : redom(form))->trigger();
        else
            choosePopupItem(undo ? undopm(form) : redopm(form));
    }

    void checkEnabled(bool undo, bool redo)
    {
        QCOMPARE(undom(form)->isEnabled(), undo);
        QCOMPARE(undopm(form)->isEnabled(), undo);
        QCOMPARE(redom(form)->isEnabled(), redo);
        QCOMPARE(redopm(form)->isEnabled(), redo);
    }

    void checkSelected(qint64 first, qint64 length)
    {
        QCOMPARE(form->viewState().caretOffset, first);
        QCOMPARE(form->viewState().selectionLength, length);
    }

private slots:
    void init()
    {
        resetView(form, 455, 319);
        form->activateWindow();
    }

    // Undo and Redo lead the Edit menu and the pop-up menu, with their keys.
    void menuItems()
    {
        QMenu *edit = child<QMenu>(form, "ndryshom");
        QCOMPARE(edit->actions().value(0), undom(form));
        QCOMPARE(edit->actions().value(1), redom(form));
        QVERIFY(edit->actions().value(2)->isSeparator());
        QCOMPARE(undom(form)->text(), QStringLiteral("&Undo"));
        QCOMPARE(redom(form)->text(), QStringLiteral("&Redo"));
        QCOMPARE(undom(form)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(redom(form)->shortcuts(),
                 QList<QKeySequence>({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
        QCOMPARE(PopupMenu1(form)->actions().value(0), undopm(form));
        QCOMPARE(PopupMenu1(form)->actions().value(1), redopm(form));
        QCOMPARE(undopm(form)->text(), QStringLiteral("Undo"));
        QCOMPARE(redopm(form)->text(), QStringLiteral("Redo"));
    }

    // A run of typing in the text pane is one step; Undo writes the old bytes back and
    // shows them selected, Redo the new ones; the document is unmodified back at the open.
    void typingUndoneAndRedone_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("Ctrl+Z, Ctrl+Y") << "Ctrl+Z, Ctrl+Y";
        QTest::newRow("Ctrl+Z, Ctrl+Shift+Z") << "Ctrl+Z, Ctrl+Shift+Z";
        QTest::newRow("menu") << "menu";
        QTest::newRow("pop-up menu") << "popup";
    }
    void typingUndoneAndRedone()
    {
        QFETCH(QString, route);
        const int W = bpr();
        open(QStringLiteral("undo.bin"), AppFixture::counting(form->viewState().pageSize + W));
        checkEnabled(false, false);
        clickAt(teksti(form), textPos(5, W));
        QTest::keyClick(teksti(form), 'x');
        QTest::keyClick(teksti(form), Qt::Key_Backspace); // writes 0x08
        QTest::keyClick(teksti(form), Qt::Key_Return);    // writes 0x0D
        QByteArray typed = original;
        typed.replace(5, 3, "x\x08\r");
        QCOMPARE(workingCopy(), typed);
        checkEnabled(true, false);

        run(route, true);
        QCOMPARE(workingCopy(), original);
        QVERIFY(!form->documentState().isModified());
        checkSelected(5, 3);
        checkEnabled(false, true);
        QCOMPARE(hextek(form)->lineText(0).mid(15, 9), QStringLiteral("05 06 07 "));

        run(route, false);
        QCOMPARE(workingCopy(), typed);
        QVERIFY(form->documentState().isModified());
        checkSelected(5, 3);
        checkEnabled(true, false);
        QCOMPARE(hextek(form)->lineText(0).mid(15, 9), QStringLiteral("78 08 0d "));
    }

    // In the number pane, a click ends the run: each run is undone on its own.
    void runsEndWithAClick()
    {
        const int W = bpr();
        open(QStringLiteral("runs.bin"), AppFixture::counting(form->viewState().pageSize));
        clickAt(hextek(form), numberPos(2, W, 3));
        QTest::keyClicks(hextek(form), QStringLiteral("4142"));
        clickAt(hextek(form), numberPos(10, W, 3));
        QTest::keyClicks(hextek(form), QStringLiteral("43"));
        QByteArray expected = original;
        expected.replace(2, 2, "AB");
        expected[10] = 'C';
        QCOMPARE(workingCopy(), expected);
        QTest::keyClick(hextek(form), Qt::Key_Z, Qt::ControlModifier);
        expected[10] = original[10];
        QCOMPARE(workingCopy(), expected);
        checkSelected(10, 1);
        QTest::keyClick(hextek(form), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(workingCopy(), original);
        checkSelected(2, 2);
        checkEnabled(false, true);
    }

    // Undo scrolls the bytes it writes back into view; a Save keeps the history, and
    // undoing past it makes the document modified again.
    void scrolledIntoViewAndSave()
    {
        const int W = bpr();
        const int page = form->viewState().pageSize;
        open(QStringLiteral("far.bin"), AppFixture::counting(6 * page));
        clickAt(teksti(form), textPos(1, W));
        QTest::keyClick(teksti(form), 'q');
        majemenm(form)->trigger();
        QVERIFY(!form->documentState().isModified());
        QTest::keyClick(teksti(form), Qt::Key_End, Qt::ControlModifier);
        QVERIFY(form->position() > 0);
        undom(form)->trigger();
        QCOMPARE(form->position(), qint64(0));
        checkSelected(1, 1);
        QCOMPARE(workingCopy(), original);
        QVERIFY(form->documentState().isModified());
        redom(form)->trigger();
        QVERIFY(!form->documentState().isModified());
        checkEnabled(true, false);
    }
};

QTEST_MAIN(TestUndoRedo)
#include "tst_undo_redo.moc"
