// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QEvent>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <unistd.h>

#include "app/tform1.h"
#include "core/checksum/checksum_choice.h"
#include "core/session/editor_session.h"
#include "platform/user_services.h"
#include "features/checksums/checksum_commands.h"
#include "features/checksums/checksum_window.h"
#include "support/cancel_on_show.h"
#include "support/app_fixture.h"
#include "support/gui_test_case.h"
#include "support/loop_device.h"
#include "support/system_tool.h"
#include "view/tform6.h"

namespace {

// What a coreutils tool prints for the bytes of path: its first word.
QString toolValue(const QString &tool, const QString &path)
{
    const ToolRun run = runSystemTool(tool, {path});
    if (!run.succeeded())
        return tool + QStringLiteral(" failed");
    return QString::fromLatin1(run.out).section(QLatin1Char(' '), 0, 0);
}

} // namespace

// The checksums window over the document in view: the working copy's bytes with their
// unsaved edits, a selection, a device's bytes on a real loop device, a read that fails,
// Verify, Copy all, and a checksum file that sha256sum -c accepts.
class TestChecksums : public GuiTestCase
{
    Q_OBJECT
private:
    ChecksumWindow *window() const { return form->checksums()->window(); }

    void open()
    {
        form->findChild<QAction *>(QStringLiteral("checksumsm"))->trigger();
        QVERIFY(window()->isVisible());
    }

    void tick(const QStringList &keys)
    {
        for (QCheckBox *box : window()->algorithmBoxes)
            box->setChecked(keys.contains(box->objectName().mid(QStringLiteral("algorithm_").size())));
    }

    // The values shown, by algorithm name.
    QMap<QString, QString> shown() const
    {
        QMap<QString, QString> values;
        for (int i = 0; i < window()->results->topLevelItemCount(); ++i)
            values.insert(window()->results->topLevelItem(i)->text(0), window()->results->topLevelItem(i)->text(1));
        return values;
    }

    QString written(const QString &name, const QByteArray &bytes) const { return app->writeFile(name, bytes); }

private slots:
    void init() { app->services.reset(); }

    // A file with an edit not yet saved: the values are of the bytes as edited, as
    // sha256sum and md5sum compute them for those bytes, and a note says so; saved, the
    // note goes.
    void unsavedEditsAreIncluded()
    {
        const QByteArray original = AppFixture::counting(100000);
        app->openDocument(QStringLiteral("edited.bin"), original);
        QByteArray edited = original;
        edited.replace(4097, 3, "XYZ");
        QVERIFY(form->session().write(4097, QByteArray("XYZ")).ok());
        open();
        tick({QStringLiteral("md5"), QStringLiteral("sha256")});
        window()->computeButton->click();
        QVERIFY(app->services.messages.isEmpty());
        const QString reference = written(QStringLiteral("reference.bin"), edited);
        QCOMPARE(shown(), (QMap<QString, QString>{{QStringLiteral("MD5"), toolValue(QStringLiteral("md5sum"), reference)},
                                                  {QStringLiteral("SHA-256"),
                                                   toolValue(QStringLiteral("sha256sum"), reference)}}));
        QVERIFY(window()->noteLabel->isVisibleTo(window()));
        QCOMPARE(window()->noteLabel->text(), form->messageTexts().text("Checksums.unsavedNoteText"));
        QCOMPARE(window()->rangeLabel->text(), QStringLiteral("The whole document, 100000 bytes"));
        // The bytes change: the values shown would no longer be theirs.
        QVERIFY(form->session().write(0, QByteArray("A")).ok());
        QVERIFY(shown().isEmpty());
    }

    // Over the selection only: bytes [offset, offset + length) as the tools see them; the
    // choice of algorithms is kept for the next start.
    void selection()
    {
        const QByteArray bytes = AppFixture::counting(70000);
        app->openDocument(QStringLiteral("selected.bin"), bytes);
        open();
        tick({QStringLiteral("sha1"), QStringLiteral("blake2b-512")});
        form->pageView().showSelected(0, 1001, 50001);
        window()->computeButton->click();
        const QString reference = written(QStringLiteral("part.bin"), bytes.mid(1001, 50001));
        QCOMPARE(shown().value(QStringLiteral("SHA-1")), toolValue(QStringLiteral("sha1sum"), reference));
        QCOMPARE(shown().value(QStringLiteral("BLAKE2b-512")), toolValue(QStringLiteral("b2sum"), reference));
        QCOMPARE(window()->rangeLabel->text(), QStringLiteral("The selection, 50001 bytes from offset 1001 (0x3E9)"));
        QVERIFY(!window()->noteLabel->isVisibleTo(window()));
        QCOMPARE(ChecksumChoice(app->dir.path()).ticked(),
                 (QList<ChecksumAlgorithm>{ChecksumAlgorithm::Sha1, ChecksumAlgorithm::Blake2b512}));
    }

    // A pasted value, in any case and with spaces, says match on its algorithm's line and
    // mismatch on the others of its length; Copy all takes a line per algorithm.
    void verifyAndCopyAll()
    {
        app->openDocument(QStringLiteral("check.bin"), QByteArray("123456789"));
        open();
        tick({QStringLiteral("crc32"), QStringLiteral("crc32c"), QStringLiteral("sha256")});
        window()->computeButton->click();
        window()->verifyEdit->setText(QStringLiteral("CB F4 39 26"));
        auto verdict = [this](int line) { return window()->results->topLevelItem(line)->text(2); };
        QCOMPARE(verdict(0), QStringLiteral("match"));
        QCOMPARE(verdict(1), QStringLiteral("mismatch"));
        QCOMPARE(verdict(2), QString());
        window()->results->setCurrentItem(window()->results->topLevelItem(1));
        window()->copyButton->click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("e3069283"));
        window()->copyAllButton->click();
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("CRC-32  cbf43926\nCRC-32C  e3069283\n"
                                "SHA-256  15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225\n"));
    }

    // The window speaks the language chosen, what the values shown are of included.
    void followsTheLanguage()
    {
        app->openDocument(QStringLiteral("words.bin"), QByteArray("123456789"));
        open();
        tick({QStringLiteral("crc32")});
        window()->computeButton->click();
        form->findChild<QAction *>(QStringLiteral("German1"))->trigger();
        QCOMPARE(window()->rangeLabel->text(), QStringLiteral("Das ganze Dokument, 9 Bytes"));
        QCOMPARE(window()->computeButton->text(), QStringLiteral("&Berechnen"));
        QCOMPARE(window()->windowTitle(), QStringLiteral("Prüfsummen"));
        form->findChild<QAction *>(QStringLiteral("English1"))->trigger();
        QCOMPARE(window()->rangeLabel->text(), QStringLiteral("The whole document, 9 bytes"));
        QCOMPARE(window()->computeButton->accessibleName(), QStringLiteral("Compute"));
    }

    // The checksum file saved for a file's whole content: sha256sum -c, run in the file's
    // folder, checks it and finds the file as it is.
    void checksumFileForCoreutils()
    {
        const QString path = app->openDocument(QStringLiteral("whole.bin"), AppFixture::counting(9000));
        open();
        tick({QStringLiteral("md5"), QStringLiteral("sha256"), QStringLiteral("crc32")});
        window()->computeButton->click();
        const QString sums = app->dir.filePath(QStringLiteral("whole.sum"));
        app->services.saveAnswers << sums;
        window()->saveButton->click();
        QCOMPARE(app->services.saveProposals, QStringList{QStringLiteral("whole.bin.sum")});
        QProcess check;
        check.setWorkingDirectory(QFileInfo(path).absolutePath());
        check.start(QStringLiteral("sha256sum"), {QStringLiteral("-c"), sums});
        QVERIFY(check.waitForFinished(60000));
        QCOMPARE(QString::fromLatin1(check.readAllStandardOutput()), QStringLiteral("whole.bin: OK\n"));
        QCOMPARE(check.exitCode(), 0);
        check.start(QStringLiteral("md5sum"), {QStringLiteral("-c"), sums});
        QVERIFY(check.waitForFinished(60000));
        QCOMPARE(QString::fromLatin1(check.readAllStandardOutput()), QStringLiteral("whole.bin: OK\n"));
        QVERIFY(app->services.messages.isEmpty());
    }

    // The working copy cut short under the document: the run stops with the reporter's
    // sentence and the offset where the bytes ended, and shows no value.
    void aReadThatFailsGivesNoValue()
    {
        app->openDocument(QStringLiteral("short.bin"), AppFixture::counting(300000));
        const QString copy = form->session().document()->path();
        QVERIFY(::truncate(QFile::encodeName(copy).constData(), 200000) == 0);
        open();
        tick({QStringLiteral("sha512")});
        window()->computeButton->click();
        QVERIFY(shown().isEmpty());
        QCOMPARE(app->services.messages.size(), 1);
        const QString text = app->services.messages.first().text;
        QVERIFY2(text.startsWith(QStringLiteral("Cannot read ") + copy), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("The checksums stopped at offset 200000 (0x30D40); no value was computed.")),
                 qPrintable(text));
        QCOMPARE(app->services.messages.first().icon, UserServices::Icon::Error);
    }

    // Cancel in the progress window stops the run: no value, no message, and the window
    // computes again afterwards.
    void cancel()
    {
        app->openDocument(QStringLiteral("long.bin"), AppFixture::counting(8 << 20));
        open();
        tick({QStringLiteral("sha256")});
        form->checksums()->setProgressDelay(0);
        {
            CancelOnShow cancel(form->progressWindow());
            QVERIFY(!form->checksums()->compute());
            QCOMPARE(cancel.shown, 1);
        }
        form->checksums()->setProgressDelay(300);
        QVERIFY(shown().isEmpty());
        QVERIFY(app->services.messages.isEmpty());
        QVERIFY(form->checksums()->compute());
        QCOMPARE(shown().size(), 1);
    }

    // A device: the whole device when nothing is selected, and a range of the sector in
    // view, read from a real loop device, as the tools compute them from its image.
    void deviceBytes()
    {
        QByteArray image(64 * 1024, '\0');
        for (qsizetype i = 0; i < image.size(); ++i)
            image[i] = char((i * 7 + i / 511) & 0xFF);
        const QString imagePath = written(QStringLiteral("device.img"), image);
        LoopDevice loop;
        if (!loop.attach(imagePath))
            QSKIP(qPrintable(loop.error));
        QVERIFY(form->openDevice(loop.name));
        open();
        tick({QStringLiteral("sha256")});
        window()->computeButton->click();
        QCOMPARE(shown().value(QStringLiteral("SHA-256")), toolValue(QStringLiteral("sha256sum"), imagePath));
        // Sector 3 in view, bytes 10 to 309 of it selected.
        QVERIFY(form->showSector(3));
        form->pageView().showSelected(0, 10, 300);
        window()->computeButton->click();
        const QString part = written(QStringLiteral("part.img"), image.mid(3 * 512 + 10, 300));
        QCOMPARE(shown().value(QStringLiteral("SHA-256")), toolValue(QStringLiteral("sha256sum"), part));
        // Select All stands for the whole device, not the sector on screen.
        form->findChild<QAction *>(QStringLiteral("selectAllm"))->trigger();
        window()->computeButton->click();
        QCOMPARE(shown().value(QStringLiteral("SHA-256")), toolValue(QStringLiteral("sha256sum"), imagePath));
        QVERIFY(app->services.messages.isEmpty());
    }
};

QTEST_MAIN(TestChecksums)
#include "tst_checksums.moc"
