// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/tform1.h"
#include "support/app_fixture.h"
#include "support/form1_controls.h"
#include "support/loop_device.h"

// A block device named on the command line opens as a device.
class TestDeviceCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void blockDeviceOpensAsDevice_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("device path") << false;
        QTest::newRow("link to the device") << true;
    }
    void blockDeviceOpensAsDevice()
    {
        QFETCH(bool, throughLink);
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("disk.img"));
        // 64 sectors of 512 bytes, numbered from 0, so the last sector is 63, the number expected
        // in Label3 below.
        QVERIFY(writeSparseImage(image, 64 * 512, {{0, QByteArray("BOOT")}}));
        LoopDevice loop;
        if (!loop.attach(image))
            QSKIP(qPrintable(loop.error));
        QString argument = loop.path;
        if (throughLink) {
            // The link sits in the temporary folder under a name unlike the device path, so this
            // row passes only if the link's target decides how the argument opens.
            argument = dir.filePath(QStringLiteral("by-id"));
            QVERIFY(QFile::link(loop.path, argument));
        }
        // Declared after loop and dir, so it is destroyed before them and the application is gone
        // before the device and its image.
        AppFixture app({argument});
        QVERIFY(app.start());
        TForm1 *form = app.form();
        // Waits for startup to finish, since the checks below read the opened document.
        QTRY_VERIFY(form->startupComplete());
        // Both rows expect the device's own name here, even when the argument was the link.
        QCOMPARE(form->windowTitle(), QStringLiteral("Morvanex - [") + loop.name + QLatin1Char(']'));
        QCOMPARE(form->documentState().kind, QByteArray("device"));
        QCOMPARE(Label3(form)->text(), QStringLiteral("63"));
        QCOMPARE(teksti(form)->lineText(0).left(4), QStringLiteral("BOOT"));
        // A device opened read-only would have left a message here.
        QVERIFY(app.services.messages.isEmpty());
    }
};

QTEST_MAIN(TestDeviceCommandLine)
#include "tst_device_command_line.moc"
