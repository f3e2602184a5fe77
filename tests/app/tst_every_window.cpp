// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QTest>

#include "app/app_windows.h"
#include "app/tform1.h"
#include "features/search/pattern_edit.h"
#include "features/search/tform2.h"
#include "support/app_fixture.h"
#include "support/form1_controls.h"
#include "support/gui_helpers.h"
#include "support/gui_test_case.h"

// What the program's windows do together: the Undo and Redo keys act on the document's
// history whichever window or box has the focus, and closing the main window closes the
// others with it.
class TestEveryWindow : public GuiTestCase
{
    Q_OBJECT
public:
    TestEveryWindow() { QApplication::setQuitOnLastWindowClosed(false); }

private:
    QString path;

    TForm2 *finder() const { return app->windows->form2.get(); }
    QDockWidget *panel() const { return form->findChild<QDockWidget *>(QStringLiteral("dataInspector")); }
    QLineEdit *row(const char *name) const
    {
        return form->findChild<QLineEdit *>(QStringLiteral("inspector") + QLatin1String(name));
    }
    QByteArray workingCopy() const { return AppFixture::readFile(path + QStringLiteral(".temp")); }

private slots:
    void init()
    {
        form->setModifiedMarker("kurgjo");
        path = app->openDocument(QStringLiteral("doc.bin"), "abcdefgh");
        // One step to take back: "X" over the first byte.
        QVERIFY(form->session().write(0, "X", 1).ok());
        QCOMPARE(workingCopy(), QByteArray("Xbcdefgh"));
    }

    // Ctrl+Z in a row of the data inspector, half-way through typing a value into it,
    // takes back the document's last step; the row shows the value its bytes hold again
    // (not the row's own text before the typing). Ctrl+Y there brings the step back.
    void undoInAnInspectorRow()
    {
        if (!panel()->isVisible())
            mainKey(form, Qt::Key_I, Qt::ControlModifier);
        QTRY_VERIFY(panel()->isVisible());
        QLineEdit *box = row("UInt8");
        QTRY_COMPARE(box->text(), QStringLiteral("88")); // "X"
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        box->end(false);
        QTest::keyClicks(box, "12");
        QCOMPARE(box->text(), QStringLiteral("8812"));

        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(workingCopy(), QByteArray("abcdefgh"));
        QCOMPARE(box->text(), QStringLiteral("97")); // "a"
        QTest::keyClick(box, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(workingCopy(), QByteArray("Xbcdefgh"));
        QCOMPARE(box->text(), QStringLiteral("88"));
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(workingCopy(), QByteArray("Xbcdefgh")); // nothing more to bring back
        mainKey(form, Qt::Key_I, Qt::ControlModifier);
        QTRY_VERIFY(!panel()->isVisible());
    }

    // The same in the Find window's pattern: the pattern keeps what was typed.
    void undoInTheFindWindow()
    {
        mainKey(form, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(finder()->isVisible());
        finder()->activateWindow();
        QTRY_VERIFY(finder()->isActiveWindow());
        QTest::keyClicks(finder()->hextek, "41");
        QCOMPARE(finder()->hextek->text(), QStringLiteral("41"));

        QTest::keyClick(finder()->hextek, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(workingCopy(), QByteArray("abcdefgh"));
        QCOMPARE(finder()->hextek->text(), QStringLiteral("41"));
        QTest::keyClick(finder()->hextek, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(workingCopy(), QByteArray("Xbcdefgh"));
        QCOMPARE(finder()->hextek->text(), QStringLiteral("41"));
        finder()->hide();
    }

    // Closing the main window while Find is on screen closes Find too: no window of the
    // program stays, so the program ends.
    void closingTheMainWindowClosesTheOthers()
    {
        mainKey(form, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(finder()->isVisible());
        form->setModifiedMarker("kurgjo");
        QVERIFY(form->close());
        QVERIFY(!finder()->isVisible());
        for (const QWidget *window : QApplication::topLevelWidgets())
            QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
        form->show(); // for the end of the run
    }
};

QTEST_MAIN(TestEveryWindow)
#include "tst_every_window.moc"
