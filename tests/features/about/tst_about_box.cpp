// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "app/tform1.h"
#include "features/about/tform4.h"
#include "core/web/web_links.h"
#include "features/search/tform2.h"
#include "support/app_fixture.h"
#include "support/gui_test_case.h"

// Drives the About box as a user would, by key, menu action, mouse click and link, and checks the
// outcome on the real windows and on the scripted services that record opened addresses and
// messages. The tests share one main window, one About box and one set of services, so cleanup
// hides the box and resets the services between runs. The main window's isAuxWindowOpen flag ties
// the tests together: it must be on while the box shows and off afterwards. Expected addresses and
// captions come from the WebLinks table, not from copies in the tests.
class TestAboutBox : public GuiTestCase
{
    Q_OBJECT
private:
    TForm4 *about() const { return app->windows->form4.get(); }

    // Goes through the application's top-level windows instead of asking about(), so a second box
    // created by mistake would be counted too. The cast gives null for other window types, and a
    // hidden box adds 0.
    int visibleAboutBoxes() const
    {
        int count = 0;
        for (QWidget *window : QApplication::topLevelWidgets())
            count += qobject_cast<TForm4 *>(window) && window->isVisible();
        return count;
    }

    void pressF9()
    {
        // The key is sent only once the window is active, because after the first F9 the About box
        // may hold the activation.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QTest::keyClick(form, Qt::Key_F9);
    }

    // The control of the main window or the About box with that objectName, clicked or
    // triggered the way the user does.
    void use(const QString &name)
    {
        // The order decides how a name is used: an action in the main window first, then a button
        // or label in the box, and last any widget in the main window. A clickable label in the
        // main window therefore reaches the final branch and gets a real mouse click.
        if (auto *action = form->findChild<QAction *>(name)) {
            action->trigger();
        } else if (auto *button = about()->findChild<QPushButton *>(name)) {
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (auto *label = about()->findChild<QLabel *>(name)) {
            // The signal is emitted directly with a dummy link text. The tests expect the table's
            // address, so the slot has to choose the page without relying on this argument.
            emit label->linkActivated(QStringLiteral("link"));
        } else {
            QWidget *picture = form->findChild<QWidget *>(name);
            QVERIFY2(picture, qPrintable(name));
            QTest::mouseClick(picture, Qt::LeftButton);
        }
    }

private slots:
    // Qt Test runs this after each test and each data row, including failed ones. A test that
    // stops early with the box open would otherwise leave the flag on for the next one.
    void cleanup()
    {
        about()->hide();
        app->services.reset();
    }

    void controls()
    {
        TForm4 *box = about();
        QCOMPARE(box->windowTitle(), QStringLiteral("Morvanex"));
        QVERIFY(!box->isModal());
        QCOMPARE(box->size(), QSize(600, 261));
        QCOMPARE(box->palette().color(QPalette::Window), QColor(Qt::white));
        // Image1 is 265 pixels high in a box 261 high, so its label must keep the picture's full
        // size and not shrink to fit.
        const QList<QPair<const char *, QSize>> pictures = {{"Image1", {281, 265}},
                                                            {"Image2", {330, 120}}};
        for (const auto &[name, size] : pictures) {
            auto *image = box->findChild<QLabel *>(QLatin1String(name));
            QVERIFY2(image, name);
            QCOMPARE(image->size(), size);
            QCOMPARE(image->pixmap().size(), size);
        }
        auto *ok = box->findChild<QPushButton *>(QStringLiteral("Button1"));
        QVERIFY(ok);
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QVERIFY(ok->isDefault());
        auto *donate = box->findChild<QPushButton *>(QStringLiteral("Button2"));
        QVERIFY(donate);
        QCOMPARE(donate->text(), QStringLiteral("Donate with Paypal."));
        auto *name = box->findChild<QLabel *>(QStringLiteral("Label1"));
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral("Morvanex " EXPECTED_VERSION));
    }

    // F9 shows one box at the main window's corner + (133, 133); pressed again after the
    // main window moved, the same box moves with it.
    void f9ShowsOneBoxBesideTheWindow()
    {
        QVERIFY(!form->isAuxWindowOpen());
        pressF9();
        QTRY_VERIFY(about()->isVisible());
        QVERIFY(form->isAuxWindowOpen());
        QCOMPARE(about()->pos(), form->pos() + QPoint(133, 133));

        form->move(form->pos() + QPoint(40, 25));
        pressF9();
        // The box is already visible, so visibility cannot tell that the second F9 was handled;
        // the position can. With the window at (100, 100) the box starts at (233, 233); after the
        // move to (140, 125) it must reach (273, 258).
        QTRY_COMPARE(about()->pos(), form->pos() + QPoint(133, 133));
        QCOMPARE(visibleAboutBoxes(), 1);
        QVERIFY(form->isAuxWindowOpen());
    }

    // However the box goes, the main window's flag goes off with it.
    void closingClearsTheFlag_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK") << "OK";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("close box") << "close";
    }
    void closingClearsTheFlag()
    {
        QFETCH(QString, how);
        form->findChild<QAction *>(QStringLiteral("izotim"))->trigger();
        QTRY_VERIFY(about()->isVisible());
        QVERIFY(form->isAuxWindowOpen());
        // The value in the column picks the way out, and anything other than OK or Escape takes
        // the window's own close().
        if (how == QLatin1String("OK"))
            QTest::mouseClick(about()->Button1, Qt::LeftButton);
        else if (how == QLatin1String("Escape"))
            QTest::keyClick(about(), Qt::Key_Escape);
        else
            QVERIFY(about()->close());
        QTRY_VERIFY(!about()->isVisible());
        // Checked without waiting, so the flag must already be off by the time the box is seen
        // hidden.
        QVERIFY(!form->isAuxWindowOpen());
        QVERIFY(app->services.openedUrls.isEmpty());
    }

    // While the box is open Find does not open; once it is closed, Find opens.
    void findOpensOnceTheBoxIsClosed()
    {
        app->openDocument(QStringLiteral("about.bin"), QByteArray(100, 'x'));
        QAction *find = form->findChild<QAction *>(QStringLiteral("lypm"));
        form->findChild<QAction *>(QStringLiteral("izotim"))->trigger();
        QTRY_VERIFY(about()->isVisible());
        find->trigger();
        // The same action opens Find a few lines below, which shows that the open box is what held
        // it back here.
        QVERIFY(!app->windows->form2->isVisible());
        QTest::mouseClick(about()->Button1, Qt::LeftButton);
        QTRY_VERIFY(!about()->isVisible());
        find->trigger();
        QTRY_VERIFY(app->windows->form2->isVisible());
        // cleanup hides only the About box, so Find has to be hidden here.
        app->windows->form2->hide();
        QVERIFY(!form->isAuxWindowOpen());
    }

    // Every link control opens its page of the one table of addresses, and nothing else.
    void linksOpenTheirPages_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("handCursor");
        // In the rows below, false in the last column means that the cursor is not checked, not
        // that it must be a plain arrow.
        const WebLinks::Addresses &pages = WebLinks::addresses();
        QTest::newRow("logo") << "shqiponja" << pages.home << true;
        QTest::newRow("Facebook picture") << "facebookb" << pages.programFacebook << true;
        QTest::newRow("donation picture") << "donacionb" << pages.donation << true;
        QTest::newRow("donation menu") << "donacionm" << pages.donation << false;
        QTest::newRow("About box's donate button") << "Button2" << pages.donation << false;
        QTest::newRow("About box's home page") << "Label3" << pages.home << false;
        QTest::newRow("maker's Facebook page") << "facebookMaker" << pages.makerFacebook.address
                                               << false;
        for (qsizetype i = 0; i < pages.products.size(); ++i) {
            // Control names count from 1 and the table from 0, so products[0] belongs to
            // facebookProduct1.
            const QString name = QStringLiteral("facebookProduct%1").arg(i + 1);
            QTest::newRow(qPrintable(name)) << name << pages.products[i].address << false;
        }
    }
    void linksOpenTheirPages()
    {
        QFETCH(QString, control);
        QFETCH(QString, address);
        QFETCH(bool, handCursor);
        // Also stops an empty table entry from passing as a match.
        QVERIFY(address.startsWith(QStringLiteral("https://")));
        use(control);
        // Comparing the whole list catches a page opened twice as well as a wrong one.
        QCOMPARE(app->services.openedUrls, QStringList{address});
        QVERIFY(app->services.messages.isEmpty());
        if (handCursor) {
            QWidget *widget = form->findChild<QWidget *>(control);
            if (!widget)
                widget = about()->findChild<QWidget *>(control);
            QCOMPARE(widget->cursor().shape(), Qt::PointingHandCursor);
        }
    }

    // The Facebook menu: the maker's page, a separator, then the nine products, each
    // captioned with its name.
    void facebookMenu()
    {
        const WebLinks::Addresses &pages = WebLinks::addresses();
        QStringList shown;
        // Separators become "-" so that their place is compared along with the captions: nine
        // products give 11 entries.
        for (QAction *item : form->findChild<QMenu *>(QStringLiteral("facebookm"))->actions())
            shown << (item->isSeparator() ? QStringLiteral("-") : item->text());
        QStringList expected{pages.makerFacebook.caption, QStringLiteral("-")};
        for (const WebLinks::Page &product : pages.products)
            expected << product.caption;
        QCOMPARE(shown, expected);
        // The expected list is built from the table itself, so a product missing from both table
        // and menu would go unnoticed without this fixed count.
        QCOMPARE(pages.products.size(), 9);
    }

    // No browser: the user is told the address, so that it can be copied.
    void failureGivesTheAddress()
    {
        app->services.urlsOpen = false;
        use(QStringLiteral("donacionb"));
        // Exactly one message: the failure must be neither silent nor reported twice.
        QCOMPARE(app->services.messages.size(), 1);
        const ScriptedUserServices::Message &message = app->services.messages[0];
        QCOMPARE(message.text, "No web browser could be started to open this page:\n\n"
                                   + WebLinks::addresses().donation
                                   + "\n\nCopy the address into a browser to visit it.");
        QCOMPARE(message.caption, QStringLiteral("Morvanex"));
        // Compared as integers, so that a mismatch prints both values.
        QCOMPARE(int(message.buttons), int(UserServices::Buttons::Ok));
    }
};

QTEST_MAIN(TestAboutBox)
#include "tst_about_box.moc"
