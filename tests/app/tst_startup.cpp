// SPDX-License-Identifier: GPL-3.0-or-later
#include <QComboBox>
#include <QImage>
#include <QTest>

#include "app/tform1.h"
#include "support/form1_controls.h"
#include "app/tform8.h"
#include "support/app_fixture.h"

class TestStartup : public QObject
{
    Q_OBJECT
private:
    // Runs the start-up and checks the splash came and went and the main window is
    // usable with nothing open.
    void startThroughSplash(AppFixture &app)
    {
        TForm1 *form = app.form();
        TForm8 *splash = app.windows->form8.get();
        splash->setDuration(TForm8::DefaultDuration);
        form->show();
        QTRY_VERIFY_WITH_TIMEOUT(splash->isVisible(), 2000);
        QVERIFY(!form->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(form->isVisible() && !splash->isVisible(), 3000);
        QVERIFY(form->isSplashDone());
        QTRY_VERIFY(form->startupComplete());
    }

private slots:
    void startsWithHexAndSixteen()
    {
        AppFixture app;
        startThroughSplash(app);
        TForm1 *form = app.form();
        QCOMPARE(ndryshimic(form)->currentText(), QStringLiteral("Hex"));
        QCOMPARE(dhetshja(form)->currentText(), QStringLiteral("16"));
        QCOMPARE(form->windowTitle(), QStringLiteral("Morvanex"));
        QVERIFY(form->documentState().kind.isEmpty());
        QVERIFY(app.services.messages.isEmpty());
        QVERIFY(form->statusPanelText().isEmpty());

        QStringList bases;
        for (int i = 0; i < ndryshimic(form)->count(); ++i)
            bases << ndryshimic(form)->itemText(i);
        QCOMPARE(bases, QStringList({"Hex", "Decimal", "Octal", "Binary"}));
        QStringList radixes;
        for (int i = 0; i < dhetshja(form)->count(); ++i)
            radixes << dhetshja(form)->itemText(i);
        QCOMPARE(radixes, QStringList({"16", "10"}));

        // Showing the window again (after minimizing, say) fills nothing twice.
        form->hide();
        form->show();
        QCOMPARE(ndryshimic(form)->count(), 4);
        QCOMPARE(dhetshja(form)->count(), 2);
    }

    // A missing or undecodable splash picture still reaches the main window, with the
    // built-in picture shown instead.
    void splashPictureFallback_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("not a picture") << QByteArray("this is not a PNG at all") << true;
        QTest::newRow("truncated PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << true;
    }
    void splashPictureFallback()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shqip.qlt"));
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        AppFixture app({}, path);
        startThroughSplash(app);
        QVERIFY(app.windows->form8->usedBuiltInImage());
        QVERIFY(!app.windows->form8->image().isNull());
        QCOMPARE(ndryshimic(app.form())->currentText(), QStringLiteral("Hex"));
    }

    // A file named on the command line that cannot be opened is reported once the splash
    // has gone, over the main window; the window stays usable with nothing open.
    void commandLineFileThatCannotBeOpened()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("missing.bin"));
        AppFixture app({missing});
        bool splashShownDuringMessage = true;
        bool windowShownDuringMessage = false;
        app.services.onMessage = [&](const ScriptedUserServices::Message &) {
            splashShownDuringMessage = app.windows->form8->isVisible();
            windowShownDuringMessage = app.form()->isVisible();
        };
        startThroughSplash(app);
        QCOMPARE(app.services.messages.size(), 1);
        QVERIFY(app.services.messages[0].text.startsWith(QStringLiteral("Cannot open ") + missing));
        QVERIFY(!splashShownDuringMessage);
        QVERIFY(windowShownDuringMessage);
        QVERIFY(app.form()->documentState().kind.isEmpty());
        QCOMPARE(app.form()->windowTitle(), QStringLiteral("Morvanex"));
    }

    // A picture beside the program is shown at its own size, with its transparency.
    void splashUsesPictureFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shqip.qlt"));
        QImage picture(200, 120, QImage::Format_ARGB32);
        picture.fill(QColor(10, 20, 200, 128));
        QVERIFY(picture.save(path, "PNG"));
        AppFixture app({}, path);
        TForm8 *splash = app.windows->form8.get();
        splash->setDuration(TForm8::DefaultDuration);
        app.form()->show();
        QTRY_VERIFY_WITH_TIMEOUT(splash->isVisible(), 2000);
        QVERIFY(!splash->usedBuiltInImage());
        QCOMPARE(splash->size(), QSize(200, 120));
        QCOMPARE(qAlpha(splash->image().pixel(5, 5)), 128);
        QTRY_VERIFY_WITH_TIMEOUT(app.form()->isVisible() && !splash->isVisible(), 3000);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
