// SPDX-License-Identifier: GPL-3.0-or-later
// File > Open Recent in the running program: what opens joins the list, newest first;
// an entry opens as Open and Open Drive do (the save question first, nothing while another
// window is open); a file that is gone is dropped with a message; devices on real loop
// devices.

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/tform1.h"
#include "features/about/tform4.h"
#include "core/recent/recent_documents.h"
#include "platform/native_path.h"
#include "support/app_fixture.h"
#include "support/file_helpers.h"
#include "support/form1_controls.h"
#include "support/gui_test_case.h"
#include "support/loop_device.h"

namespace {

using Answer = UserServices::Answer;

} // namespace

class TestRecentCommands : public GuiTestCase
{
    Q_OBJECT

    QMenu *recentMenu() const { return child<QMenu>(form, "recentm"); }

    // The entries as the menu shows them.
    QStringList entryTexts() const
    {
        QStringList texts;
        for (const QAction *item : recentMenu()->actions())
            texts << item->text();
        return texts;
    }

    // The entries as the list file in the configuration folder keeps them.
    QStringList keptPaths() const
    {
        QStringList paths;
        for (const RecentDocument &entry : RecentDocuments(app->dir.path()).load())
            paths << entry.path;
        return paths;
    }

    // A file of these bytes in the test's folder, by the path the program lists it under.
    QString writeDocument(const QString &name, const QByteArray &bytes)
    {
        return canonicalPath(app->writeFile(name, bytes));
    }

    // The user opens path with File > Open.
    void openWithDialog(const QString &path)
    {
        app->services.openAnswers = {path};
        qelem(form)->trigger();
        app->services.reset();
    }

    // The user chooses the entry numbered n in File > Open Recent.
    void choose(int n)
    {
        QAction *item = recentMenu()->findChild<QAction *>(QStringLiteral("recentEntry%1").arg(n));
        QVERIFY2(item, qPrintable(QStringLiteral("no entry %1").arg(n)));
        item->trigger();
    }

    QString shownStart() const { return teksti(form)->lineText(0); }

private slots:
    void init()
    {
        // Each test starts from an empty list and a clean document.
        form->setModifiedMarker(QByteArray("kurgjo"));
        app->services.reset();
        QFile::remove(RecentDocuments(app->dir.path()).filePath());
        form->setRecentFolder(app->dir.path());
    }

    // An empty list cannot be opened; what opens joins it at the top, numbered; an entry
    // opens its document.
    void openedDocumentsListedAndReopened()
    {
        QVERIFY(!recentMenu()->menuAction()->isEnabled());
        const QString alpha = writeDocument(QStringLiteral("alpha.bin"), "ALPHA-FILE");
        const QString bravo = writeDocument(QStringLiteral("bravo & co.bin"), "BRAVO-FILE");
        openWithDialog(alpha);
        app->openExisting(bravo);
        QVERIFY(recentMenu()->menuAction()->isEnabled());
        QCOMPARE(entryTexts(), QStringList({QStringLiteral("&1 ") + QString(bravo).replace("&", "&&"),
                                            QStringLiteral("&2 ") + alpha}));
        QCOMPARE(keptPaths(), QStringList({bravo, alpha}));

        choose(2);
        QVERIFY(app->services.messages.isEmpty());
        QVERIFY2(shownStart().startsWith(QStringLiteral("ALPHA-FILE")), qPrintable(shownStart()));
        QCOMPARE(form->windowTitle(), QStringLiteral("Morvanex - ") + alpha);
        QCOMPARE(keptPaths(), QStringList({alpha, bravo}));
        QCOMPARE(entryTexts().value(0), QStringLiteral("&1 ") + alpha);
    }

    // The list kept by an earlier run shows at once; a folder where the list cannot be
    // kept costs the next run its list, but raises no box during the work.
    void keptListAndAFolderThatCannotBeWritten()
    {
        const QString alpha = writeDocument(QStringLiteral("alpha.bin"), "ALPHA-FILE");
        const QTemporaryDir earlier;
        QVERIFY(RecentDocuments(earlier.path()).save({{RecentDocument::Kind::File, alpha}}).ok());
        form->setRecentFolder(earlier.path());
        QCOMPARE(entryTexts(), QStringList{QStringLiteral("&1 ") + alpha});

        writeFile(app->dir.filePath(QStringLiteral("plain")), "x");
        form->setRecentFolder(app->dir.filePath(QStringLiteral("plain/config")));
        const QString bravo = writeDocument(QStringLiteral("bravo.bin"), "BRAVO-FILE");
        openWithDialog(bravo);
        app->openExisting(alpha);
        QVERIFY(app->services.messages.isEmpty());
        QCOMPARE(entryTexts(), QStringList({QStringLiteral("&1 ") + alpha, QStringLiteral("&2 ") + bravo}));
        choose(2);
        QVERIFY(shownStart().startsWith(QStringLiteral("BRAVO-FILE")));
        QVERIFY(app->services.messages.isEmpty());
    }

    // A file named on the command line joins the list too.
    void commandLineJoinsTheList()
    {
        const QString named = writeDocument(QStringLiteral("named.bin"), "NAMED");
        AppFixture other({named});
        QVERIFY(other.start());
        const QList<RecentDocument> kept = RecentDocuments(other.dir.path()).load();
        QCOMPARE(kept, (QList<RecentDocument>{{RecentDocument::Kind::File, named}}));
        QCOMPARE(other.form()->findChild<QMenu *>(QStringLiteral("recentm"))->actions().size(), 1);
    }

    // Save As's new file joins the list at the top; the document stays the one open.
    void saveAsJoinsTheList()
    {
        const QString alpha = writeDocument(QStringLiteral("alpha.bin"), "ALPHA-FILE");
        app->openExisting(alpha);
        const QString copy = app->dir.filePath(QStringLiteral("copy.bin"));
        app->services.saveAnswers = {copy};
        majemensim(form)->trigger();
        QCOMPARE(readFile(copy), QByteArray("ALPHA-FILE"));
        QCOMPARE(keptPaths(), QStringList({canonicalPath(copy), alpha}));
        QCOMPARE(form->windowTitle(), QStringLiteral("Morvanex - ") + alpha);
    }

    // A file that is gone is dropped, from the menu and the file, with a message naming
    // it; the document open stays.
    void goneFileIsDropped()
    {
        const QString gone = writeDocument(QStringLiteral("gone.bin"), "GONE");
        const QString stays = writeDocument(QStringLiteral("stays.bin"), "STAYS");
        app->openExisting(gone);
        app->openExisting(stays);
        app->openExisting(writeDocument(QStringLiteral("open.bin"), "OPEN"));
        QVERIFY(QFile::remove(gone));

        choose(3);
        QCOMPARE(app->services.messages.size(), 1);
        QCOMPARE(app->services.messages[0].text,
                 gone + QStringLiteral(" no longer exists; it was removed from the recent documents."));
        QVERIFY(!keptPaths().contains(gone));
        QCOMPARE(keptPaths().size(), 2);
        QCOMPARE(entryTexts().size(), 2);
        QVERIFY(!entryTexts().join(QLatin1Char('\n')).contains(gone));
        QVERIFY(shownStart().startsWith(QStringLiteral("OPEN")));
    }

    // Unsaved edits: the question first, as Open asks it. Cancel keeps the edits on
    // screen and unsaved; No gives them up for the entry; Yes saves them first.
    void unsavedEditsAsked_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("marker");
        QTest::addColumn<QByteArray>("editedOnDisk");
        QTest::newRow("cancel") << Answer::Cancel << "ZDITED" << QByteArray("undryshu") << QByteArray("EDITED");
        QTest::newRow("no") << Answer::No << "TARGET" << QByteArray("kurgjo") << QByteArray("EDITED");
        QTest::newRow("yes") << Answer::Yes << "TARGET" << QByteArray("kurgjo") << QByteArray("ZDITED");
    }
    void unsavedEditsAsked()
    {
        QFETCH(Answer, answer);
        QFETCH(QString, shown);
        QFETCH(QByteArray, marker);
        QFETCH(QByteArray, editedOnDisk);
        const QString target = writeDocument(QStringLiteral("target.bin"), "TARGET");
        const QString edited = writeDocument(QStringLiteral("edited.bin"), "EDITED");
        app->openExisting(target);
        app->openExisting(edited);
        // "5A" typed over the first byte: 'Z'.
        hextek(form)->setFocus();
        hextek(form)->setCaret(0);
        QTest::keyClick(hextek(form), '5');
        QTest::keyClick(hextek(form), 'A');
        QVERIFY(shownStart().startsWith(QStringLiteral("ZDITED")));

        app->services.answers = {answer};
        choose(2);
        QCOMPARE(app->services.messages.size(), 1);
        QCOMPARE(app->services.messages[0].text, QStringLiteral("Save changes to edited.bin ?"));
        QVERIFY2(shownStart().startsWith(shown), qPrintable(shownStart()));
        QCOMPARE(form->session().modifiedMarker(), marker);
        QCOMPARE(readFile(edited), editedOnDisk);
    }

    // While another window of the program is open, an entry opens nothing.
    void refusedWhileAnotherWindowIsOpen()
    {
        const QString alpha = writeDocument(QStringLiteral("alpha.bin"), "ALPHA-FILE");
        app->openExisting(alpha);
        app->openExisting(writeDocument(QStringLiteral("open.bin"), "OPEN"));
        app->windows->form4->show();
        choose(2);
        app->windows->form4->hide();
        QVERIFY(shownStart().startsWith(QStringLiteral("OPEN")));
        QVERIFY(app->services.messages.isEmpty());
        choose(2);
        QVERIFY(shownStart().startsWith(QStringLiteral("ALPHA-FILE")));
    }

    // A device opened from the drive list is listed by its kernel name and opens again
    // from the list at its first sector.
    void deviceEntry()
    {
        QByteArray image(8 * 512, '\0');
        image.replace(0, 8, "SECTOR-0");
        const QString imagePath = app->writeFile(QStringLiteral("device.img"), image);
        LoopDevice loop;
        if (!loop.attach(imagePath))
            QSKIP(qPrintable(loop.error));
        QVERIFY(form->openDevice(loop.name));
        app->openExisting(writeDocument(QStringLiteral("open.bin"), "OPEN"));
        QCOMPARE(entryTexts().value(1),
                 QStringLiteral("&2 [") + loop.name + QStringLiteral("] ") + loop.path);

        choose(2);
        QVERIFY(app->services.messages.isEmpty());
        QCOMPARE(form->windowTitle(), QStringLiteral("Morvanex - [") + loop.name + QLatin1Char(']'));
        QVERIFY2(shownStart().startsWith(QStringLiteral("SECTOR-0")), qPrintable(shownStart()));
        const QList<RecentDocument> kept = RecentDocuments(app->dir.path()).load();
        QCOMPARE(kept.value(0), (RecentDocument{RecentDocument::Kind::Device, loop.path}));
        // The device is closed before it is detached.
        app->openExisting(writeDocument(QStringLiteral("open.bin"), "OPEN"));
    }
};

QTEST_MAIN(TestRecentCommands)
#include "tst_recent_commands.moc"
