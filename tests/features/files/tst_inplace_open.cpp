// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "app/tform1.h"
#include "core/inplace/inplace_backup.h"
#include "core/inplace/inplace_document.h"
#include "core/session/editor_session.h"
#include "core/session/stop_point.h"
#include "support/app_fixture.h"
#include "support/byte_reading.h"
#include "support/english_reason.h"
#include "support/file_helpers.h"
#include "support/file_test_case.h"
#include "support/form1_controls.h"
#include "support/gui_test_case.h"

namespace {

using Answer = UserServices::Answer;

// A sparse file of size bytes ending in tail, quick to make and to hold.
void makeSparse(const QString &path, qint64 size, const QByteArray &tail)
{
    if (!writeSparseImage(path, size, {{size - tail.size(), tail}}))
        qFatal("cannot make %s", qPrintable(path));
}

QByteArray bytesAt(const QString &path, qint64 offset, qint64 length)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(offset))
        return "<unreadable>";
    return f.read(length);
}

// Thrown from a stop point: the Save stops there as a kill would stop it.
struct Stopped : std::runtime_error {
    Stopped() : std::runtime_error("stopped") {}
};

} // namespace

// Large files edited in place behind a journal, as the user opens them: the question in
// the open, the file itself written only by Save, the journal of a run that did not end.
class TestInPlaceOpen : public FileTestCase
{
    Q_OBJECT
private:
    void openCommand(const QString &p)
    {
        services().openAnswers << p;
        qelem(form)->trigger();
    }
    bool openedInPlace(const QString &file) const
    {
        const auto *document = form->session().documentAs<InPlaceDocument>();
        return document && document->sourcePath() == file;
    }
    static constexpr qint64 Big = (3LL << 30) + 7; // 3073 MiB, above where the open offers it

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(path(QStringLiteral("cache"))));
        const QString blank = path(QStringLiteral("blank"));
        writeFile(blank, "");
        app->openExisting(blank);
        services().reset();
    }
    void cleanup()
    {
        form->session().close();
        dir.reset();
    }

    // A file above 2 GiB: the open says how big its working copy would be and how much
    // room there is, and edits in place by default. In place, nothing is copied; Save
    // writes the changed bytes into the file and keeps their old bytes as the backup.
    // Cancel opens nothing and makes nothing.
    void largeFileOfferedInPlace_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::newRow("in place") << "Edit in place, with a journal";
        QTest::newRow("working copy") << "Working copy";
        QTest::newRow("cancel") << "Cancel";
    }
    void largeFileOfferedInPlace()
    {
        QFETCH(QString, choice);
        const QString file = path(QStringLiteral("disk.img"));
        makeSparse(file, Big, "ABCDE");
        services().choices = {choice};
        openCommand(file);
        QCOMPARE(services().messages.size(), 1);
        const ScriptedUserServices::Message &m = services().messages[0];
        QVERIFY2(m.text.startsWith(QStringLiteral("disk.img is 3073 MiB. A working copy of it would need 3073 MiB "
                                                  "more on its disk, where ")),
                 qPrintable(m.text));
        QVERIFY(m.text.endsWith(QStringLiteral(" MiB is free.\rEdit it in place, with a journal (Save then writes only "
                                               "the changed bytes), or through a working copy?")));
        QCOMPARE(m.buttonTexts, QStringList({"Edit in place, with a journal", "Working copy", "Cancel"}));
        QCOMPARE(m.defaultButton, 0);
        if (choice == QLatin1String("Cancel")) {
            QVERIFY(!openedInPlace(file));
            QCOMPARE(namesIn(dir->path()), QStringList({"blank", "blank.temp", "blank.temp.undo", "disk.img"}));
            return;
        }
        if (choice == QLatin1String("Working copy")) {
            // The whole file is copied beside it (its holes stay holes), and Save goes
            // through the copy with the backup of a working copy, as for any smaller file.
            QVERIFY(!openedInPlace(file));
            QVERIFY(form->session().write(Big - 3, "xyz", 3).ok());
            QCOMPARE(QFileInfo(file + QStringLiteral(".temp")).size(), Big);
            QVERIFY(!exists(file + QStringLiteral(".journal")));
            QCOMPARE(bytesAt(file, Big - 5, 5), QByteArray("ABCDE"));
            form->setModifiedMarker("undryshu");
            services().reset();
            form->majemenbClick();
            QCOMPARE(texts(), QStringList());
            QCOMPARE(bytesAt(file, Big - 5, 5), QByteArray("ABxyz"));
            QCOMPARE(bytesAt(file + QStringLiteral(".bak"), Big - 5, 5), QByteArray("ABCDE"));
            QVERIFY(!exists(file + QStringLiteral(".bak.journal")));
            return;
        }
        QVERIFY(openedInPlace(file));
        QCOMPARE(form->documentState().size(), Big);
        QVERIFY(!exists(file + QStringLiteral(".temp")));
        QVERIFY(form->session().write(Big - 3, "xyz", 3).ok());
        QVERIFY(form->session().write(5, "head", 4).ok());
        form->setModifiedMarker("undryshu");
        QCOMPARE(bytesAt(file, Big - 5, 5), QByteArray("ABCDE")); // the file waits for Save
        services().reset();
        form->majemenbClick();
        QCOMPARE(texts(), QStringList());
        QCOMPARE(bytesAt(file, Big - 5, 5), QByteArray("ABxyz"));
        QCOMPARE(bytesAt(file, 4, 6), QByteArray("\0head\0", 6));
        QVERIFY(!exists(file + QStringLiteral(".bak")));
        InPlaceBackup backup;
        QVERIFY(backup.open(file + QStringLiteral(".bak.journal"), Big).ok());
        QCOMPARE(int(backup.changes().size()), 2);
        form->session().close();
        QVERIFY(!exists(file + QStringLiteral(".journal")));
    }

    // File > Restore In-Place Backup writes back the old bytes of the last in-place Save as
    // one step: Save then makes the file as it was, Undo takes the restore back. Over
    // bytes changed since that Save, or with no backup, it changes nothing and says why.
    void backupRestoredByCommand_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("restored") << "";
        QTest::newRow("changed since") << "changed";
        QTest::newRow("no backup") << "none";
    }
    void backupRestoredByCommand()
    {
        QFETCH(QString, before);
        const QString file = path(QStringLiteral("disk.img"));
        makeSparse(file, Big, "ABCDE");
        services().choices = {QStringLiteral("Edit in place, with a journal")};
        openCommand(file);
        QVERIFY(openedInPlace(file));
        if (before != QLatin1String("none")) {
            QVERIFY(form->session().write(Big - 2, "yz", 2).ok());
            QVERIFY(form->session().write(1000, "kept", 4).ok());
            form->setModifiedMarker("undryshu");
            form->majemenbClick();
            QCOMPARE(bytesAt(file, Big - 5, 5), QByteArray("ABCyz"));
        }
        if (before == QLatin1String("changed"))
            QVERIFY(form->session().write(1001, "E", 1).ok());
        services().reset();
        form->findChild<QAction *>(QStringLiteral("restoreBackupm"))->trigger();
        if (before == QLatin1String("none")) {
            QCOMPARE(texts(), QStringList{QStringLiteral("No backup of an in-place Save of disk.img was found: nothing was restored.")});
            return;
        }
        if (before == QLatin1String("changed")) {
            QCOMPARE(texts(), QStringList{QStringLiteral("disk.img no longer holds what its last in-place Save wrote "
                                                         "(at byte 1000): the backup was not restored.")});
            QCOMPARE(readBytes(*form->documentState().document, 1000, 4), QByteArray("kEpt"));
            return;
        }
        QCOMPARE(texts(), QStringList());
        QVERIFY(form->documentState().isModified());
        QCOMPARE(readBytes(*form->documentState().document, Big - 5, 5), QByteArray("ABCDE"));
        QCOMPARE(readBytes(*form->documentState().document, 1000, 4), QByteArray(4, '\0'));
        form->majemenbClick();
        QCOMPARE(bytesAt(file, Big - 5, 5), QByteArray("ABCDE"));
        QCOMPARE(bytesAt(file, 1000, 4), QByteArray(4, '\0'));
    }

    // The journal of an in-place edit that did not end normally is offered as a leftover
    // working copy is: Recover takes its changes up (modified, so Save writes them),
    // Discard drops them after a second yes, Cancel opens nothing.
    void leftoverJournalOffered_data()
    {
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("Recover") << QStringList{"&Recover"} << true << QByteArray("oriEDITl");
        QTest::newRow("Discard, confirmed") << QStringList{"&Discard", "&Discard"} << true << QByteArray("original");
        QTest::newRow("Cancel") << QStringList{"Cancel"} << false << QByteArray();
    }
    void leftoverJournalOffered()
    {
        QFETCH(QStringList, choices);
        QFETCH(bool, opened);
        QFETCH(QByteArray, shown);
        const QString file = path(QStringLiteral("doc.bin"));
        const QString journal = file + QStringLiteral(".journal");
        writeFile(file, "original");
        {
            auto left = InPlaceDocument::open(file, journal);
            QVERIFY(left);
            QVERIFY(left.object->write(3, "EDIT", 4).ok());
        } // as a kill leaves it: the journal stays
        const struct timespec times[2] = {{0, UTIME_NOW}, {1700000000, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(journal).constData(), times, 0), 0);
        services().choices = choices;
        openCommand(file);
        QCOMPARE(services().messages.value(0).text,
                 QStringLiteral("doc.bin.journal holds changes that were not saved (last changed ")
                     + QDateTime::fromSecsSinceEpoch(1700000000).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                     + QStringLiteral(")."));
        QCOMPARE(services().messages.value(0).buttonTexts, QStringList({"&Recover", "&Discard", "Cancel"}));
        QCOMPARE(openedInPlace(file), opened);
        QCOMPARE(readFile(file), QByteArray("original"));
        if (!opened) {
            QVERIFY(InPlaceDocument::journalHoldsChanges(journal));
            return;
        }
        QCOMPARE(readBytes(*form->documentState().document, 0, 8), shown);
        QCOMPARE(form->documentState().isModified(), choices.value(0) == QLatin1String("&Recover"));
        services().reset();
        form->majemenbClick();
        QCOMPARE(texts(), QStringList());
        QCOMPARE(readFile(file), shown);
    }

    // A Save stopped after its first range reached the file (as a kill stops it): the
    // next open finishes it and says so; the file holds every range of that Save.
    void interruptedSaveFinishedWithAWord()
    {
        const QString file = path(QStringLiteral("doc.bin"));
        writeFile(file, QByteArray(4096, 'o'));
        {
            auto left = InPlaceDocument::open(file, InPlaceDocument::journalPathOf(file));
            QVERIFY(left);
            QVERIFY(left.object->write(10, "first", 5).ok());
            QVERIFY(left.object->write(4000, "second", 6).ok());
            StopPoint::arm(2, [] { throw Stopped(); }); // the journal made durable, one range written
            QVERIFY_THROWS_EXCEPTION(Stopped, left.object->save({}));
        }
        QCOMPARE(bytesAt(file, 10, 5), QByteArray("first"));
        QCOMPARE(bytesAt(file, 4000, 6), QByteArray("oooooo")); // half-saved, as the kill left it
        services().choices = {QStringLiteral("&Recover")};
        openCommand(file);
        QCOMPARE(texts().value(1), QStringLiteral("A Save of doc.bin that did not end was finished now: the file "
                                                  "holds all the saved changes."));
        QCOMPARE(services().messages.value(1).icon, UserServices::Icon::Information);
        QVERIFY(openedInPlace(file));
        QCOMPARE(bytesAt(file, 4000, 6), QByteArray("second"));
        QCOMPARE(bytesAt(file, 10, 5), QByteArray("first"));
        QVERIFY(!form->documentState().isModified());
    }

    // A file that another Morvanex edits in place is refused, whichever way it is asked for.
    void heldInPlaceElsewhereRefused_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::newRow("in place") << "Edit in place, with a journal";
        QTest::newRow("working copy") << "Working copy";
    }
    void heldInPlaceElsewhereRefused()
    {
        QFETCH(QString, choice);
        const QString file = path(QStringLiteral("disk.img"));
        makeSparse(file, Big, "ABCDE");
        auto held = InPlaceDocument::open(file, InPlaceDocument::journalPathOf(file));
        QVERIFY(held);
        services().choices = {choice};
        openCommand(file);
        QCOMPARE(texts().value(1), QStringLiteral("Cannot open ") + file + QStringLiteral(":\n")
                                       + englishReason(IoStatus::failure(IoStatus::Cause::HeldByMorvanex)));
        QVERIFY(!openedInPlace(file));
        QVERIFY(!exists(file + QStringLiteral(".temp")));
        held.object->close();
    }

    // Another program removes the journal while the file is edited in place: the next edit
    // is refused and the user is told, as when a working copy is removed.
    void journalRemovedRefusesEdits()
    {
        const QString file = path(QStringLiteral("disk.img"));
        makeSparse(file, Big, "ABCDE");
        services().choices = {QStringLiteral("Edit in place, with a journal")};
        openCommand(file);
        QVERIFY(openedInPlace(file));
        QVERIFY(form->session().write(0, "EDIT", 4).ok());
        const QString journal = file + QStringLiteral(".journal");
        QVERIFY(QFile::remove(journal));
        services().reset();
        services().choices = {QStringLiteral("Cancel")};
        QVERIFY(!form->session().write(4, "more", 4).ok());
        QCOMPARE(texts(), QStringList{QStringLiteral("Its journal ") + journal
                                      + QStringLiteral(" was removed or replaced by another program.\rWhat disk.img "
                                                       "holds is still here, but no edit can be kept in it and nothing "
                                                       "would be left to recover. Keep it now with Save As?")});
        QCOMPARE(readBytes(*form->documentState().document, 0, 8), QByteArray("EDIT\0\0\0\0", 8));
        QCOMPARE(bytesAt(file, 0, 4), QByteArray(4, '\0'));
    }

    // A Save that bounds the history says so in the status bar: how many of the oldest
    // steps can no longer be undone.
    void boundedHistoryNoted()
    {
        const QString file = path(QStringLiteral("doc.bin"));
        app->openDocumentAt(file, QByteArray(4096, 'o'));
        for (int k = 0; k < 130; ++k) {
            form->session().endStep();
            QVERIFY(form->session().write(k * 8, "STEP", 4).ok());
        }
        form->setModifiedMarker("undryshu");
        services().reset();
        form->majemenbClick();
        QCOMPARE(texts(), QStringList());
        QCOMPARE(form->findChild<QStatusBar *>(QStringLiteral("StatusBar1"))->currentMessage(),
                 QStringLiteral("30 of the oldest steps can no longer be undone: the history keeps the last 100."));
    }

    // Another program's change to a file edited in place is never overwritten without a
    // word: Save asks first, and No leaves the file as that program left it.
    void changedOnDiskAsksBeforeSave()
    {
        const QString file = path(QStringLiteral("disk.img"));
        makeSparse(file, Big, "ABCDE");
        services().choices = {QStringLiteral("Edit in place, with a journal")};
        openCommand(file);
        QVERIFY(openedInPlace(file));
        QVERIFY(form->session().write(0, "mine", 4).ok());
        form->setModifiedMarker("undryshu");
        {
            QFile other(file);
            QVERIFY(other.open(QIODevice::ReadWrite));
            QVERIFY(other.seek(100));
            QCOMPARE(other.write("theirs"), qint64(6));
        }
        const struct timespec times[2] = {{0, UTIME_NOW}, {1600000000, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
        services().reset();
        services().choices = {QStringLiteral("&No")};
        form->majemenbClick();
        QCOMPARE(texts().value(0), QStringLiteral("disk.img was changed on disk since it was opened. Save anyway? The changed "
                                                  "ranges will be written into that version; the bytes they replace "
                                                  "will be kept in disk.img.bak.journal."));
        QCOMPARE(bytesAt(file, 0, 4), QByteArray(4, '\0'));
        QCOMPARE(bytesAt(file, 100, 6), QByteArray("theirs"));
        QCOMPARE(form->documentState().modified, QByteArray("undryshu"));
    }
};

QTEST_MAIN(TestInPlaceOpen)
#include "tst_inplace_open.moc"
