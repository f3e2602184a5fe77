// SPDX-License-Identifier: GPL-3.0-or-later
// The windows under a real window manager (openbox on Xvfb, see
// tests/scripts/with_window_manager.py): the language picker of a first start stands
// above the main window, has the keyboard, and the main window waits for it.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "features/languages/tform7.h"
#include "features/search/tform2.h"
#include "support/app_fixture.h"
#include "support/form1_controls.h"

class TestWindowManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a display with a window manager (run through with_window_manager.py)");
    }

    void pickerStandsAboveTheMainWindow()
    {
        AppFixture app;
        QFile::remove(app.settingsPath());
        QVERIFY(app.start());
        TForm1 *form = app.form();
        TForm7 *picker = app.windows->form7.get();
        QTRY_VERIFY(picker->isVisible());
        // The window manager gave the picker the keyboard, not the main window shown
        // at the same moment.
        QTRY_COMPARE(QApplication::activeWindow(), picker);
        QCOMPARE(QApplication::focusWidget(), picker->gjuhac);
        QCOMPARE(picker->windowHandle()->transientParent(), form->windowHandle());
        // A click on the main window leaves the picker in front: the main window waits.
        QTest::mouseClick(hextek(form)->viewport(), Qt::LeftButton);
        QCOMPARE(QApplication::activeWindow(), picker);
        QVERIFY(QApplication::activeModalWidget() == picker);
        // Ctrl+F does not open Find behind the picker.
        QTest::keyClick(form, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!app.windows->form2->isVisible());
        QTest::keyClick(picker->gjuhac, Qt::Key_Return);
        QTRY_VERIFY(!picker->isVisible());
        // The main window waits no longer.
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!form->isAuxWindowOpen());
        QCOMPARE(AppFixture::readFile(app.settingsPath()), QByteArray("Dar"));
    }
};

QTEST_MAIN(TestWindowManager)
#include "tst_window_manager.moc"
