// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include "support/test_mounts.h"
#include "app/tform1.h"
#include "platform/working_copy.h"
#include "support/app_fixture.h"
#include "support/file_helpers.h"
#include "support/file_test_case.h"
#include "support/form1_controls.h"
#include "support/gui_test_case.h"
#include "support/english_reason.h"
#include "core/document/file_document.h"
#include "core/session/editor_session.h"

namespace {

using Answer = UserServices::Answer;

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// Sets a file's modification time, as another program's write would.
void setModified(const QString &path, qint64 seconds)
{
    const struct timespec times[2] = {{0, UTIME_NOW}, {time_t(seconds), 0}};
    if (::utimensat(AT_FDCWD, native(path).constData(), times, 0) != 0)
        qFatal("cannot set the time of %s", qPrintable(path));
}

QString timeText(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

// Work that was not saved is never lost: the leftover working copy of a run that did not
// end normally, a file changed by another program while it is open, files reached by
// links, files in folders the user cannot write.
class TestRecovery : public FileTestCase
{
    Q_OBJECT
private:
    // Opens a file with the Open command, the save question (if any) answered No.
    void openCommand(const QString &p)
    {
        if (form->documentState().isModified())
            services().answers << Answer::No;
        services().openAnswers << p;
        qelem(form)->trigger();
    }

    // The working copy of file as a run that was killed leaves it: made by the editor,
    // then changed to hold bytes, last changed at a time the test knows.
    void leaveWorkingCopy(const QString &file, const QByteArray &bytes)
    {
        const QString copy = file + QStringLiteral(".temp");
        WorkingCopy::Result made = WorkingCopy::create(file, copy);
        QVERIFY2(made.object, qPrintable(englishReason(made.status)));
        QVERIFY(made.object->write(0, bytes.constData(), bytes.size()).ok());
        made.object.reset();
        setModified(copy, 1700000000);
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        // The user's cache folder, where working copies of read-only folders go.
        qputenv("XDG_CACHE_HOME", native(path(QStringLiteral("cache"))));
        form->setModifiedMarker("kurgjo");
        // Nothing of an earlier test stays open.
        const QString blank = path(QStringLiteral("blank"));
        writeFile(blank, "");
        app->openExisting(blank);
        services().reset();
    }
    void cleanup()
    {
        form->setModifiedMarker("kurgjo");
        dir.reset();
    }

    // A working copy that no running editor holds lies beside the file: the user is told
    // what it is and chooses. Recover makes it the document (modified, so Save writes it);
    // Discard replaces it after a second yes; Cancel opens nothing. A leftover identical
    // to the file goes without a question.
    void leftoverWorkingCopy_data()
    {
        QTest::addColumn<QByteArray>("leftover");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QByteArray>("document"); // the working copy after the open
        QTest::addColumn<QByteArray>("fileAfterSave");
        QTest::newRow("Recover") << QByteArray("EDITED!!") << QStringList{"&Recover"} << true
                                 << QByteArray("EDITED!!") << QByteArray("EDITED!!");
        QTest::newRow("Discard, confirmed") << QByteArray("EDITED!!") << QStringList{"&Discard", "&Discard"}
                                            << true << QByteArray("original") << QByteArray("original");
        QTest::newRow("Discard, not confirmed") << QByteArray("EDITED!!") << QStringList{"&Discard", "Cancel"}
                                                << false << QByteArray("EDITED!!") << QByteArray();
        QTest::newRow("Cancel") << QByteArray("EDITED!!") << QStringList{"Cancel"} << false
                                << QByteArray("EDITED!!") << QByteArray();
        QTest::newRow("closed without a choice") << QByteArray("EDITED!!") << QStringList{} << false
                                                 << QByteArray("EDITED!!") << QByteArray();
        QTest::newRow("identical to the file") << QByteArray("original") << QStringList{} << true
                                               << QByteArray("original") << QByteArray("original");
    }
    void leftoverWorkingCopy()
    {
        QFETCH(QByteArray, leftover);
        QFETCH(QStringList, choices);
        QFETCH(bool, opened);
        QFETCH(QByteArray, document);
        QFETCH(QByteArray, fileAfterSave);
        const QString file = path(QStringLiteral("doc.bin"));
        const QString copy = file + QStringLiteral(".temp");
        writeFile(file, "original");
        leaveWorkingCopy(file, leftover);
        services().choices = choices;
        openCommand(file);

        const bool asked = leftover != "original";
        QCOMPARE(services().messages.size(), asked ? qMax<qsizetype>(1, choices.size()) : 0);
        if (asked) {
            const ScriptedUserServices::Message &m = services().messages[0];
            QCOMPARE(m.text, QStringLiteral("doc.bin.temp holds changes that were not saved (last changed ")
                                 + timeText(1700000000) + QStringLiteral(")."));
            QCOMPARE(m.buttonTexts, QStringList({"&Recover", "&Discard", "Cancel"}));
            QCOMPARE(m.defaultButton, 0);
            QCOMPARE(m.caption, QStringLiteral("Morvanex"));
        }
        if (choices.size() == 2) {
            const ScriptedUserServices::Message &m = services().messages[1];
            QCOMPARE(m.text, QStringLiteral("The changes in doc.bin.temp will be lost. Discard them?"));
            QCOMPARE(m.buttonTexts, QStringList({"&Discard", "Cancel"}));
            QCOMPARE(m.defaultButton, 1);
        }
        QCOMPARE(readFile(copy), document);
        QCOMPARE(readFile(file), QByteArray("original"));
        QCOMPARE(form->documentState().document->sourcePath() == file, opened);
        if (!opened) {
            QCOMPARE(namesIn(dir->path()), QStringList({"blank", "blank.temp", "blank.temp.undo", "doc.bin", "doc.bin.temp"}));
            return;
        }
        QCOMPARE(form->documentState().isModified(), choices.value(0) == QLatin1String("&Recover"));
        services().reset();
        form->majemenbClick();
        QVERIFY(services().messages.isEmpty());
        QCOMPARE(readFile(file), fileAfterSave);
        QCOMPARE(readFile(copy), document);
    }

    // The working copy and its history as a killed run leaves them, made by a session of
    // its own that writes each of edits as a step of its own.
    void leaveEditedCopy(const QString &file, const QList<QPair<qint64, QByteArray>> &edits)
    {
        FileDocument::Opened made = FileDocument::open(file, file + QStringLiteral(".temp"), {}, nullptr);
        QVERIFY2(made.object, qPrintable(englishReason(made.status)));
        EditorSession session;
        session.adopt(std::move(made.object));
        for (const auto &[offset, bytes] : edits) {
            session.endStep();
            QVERIFY(session.write(offset, bytes).ok());
        }
        session.release(); // as a kill leaves it: the copy and its history stay
    }

    // A recovered working copy's history that cannot be taken up whole is told of, once
    // Recover has made the copy the document: another file's log of the same size is
    // refused (Undo then has nothing to take back), a damaged one keeps the steps it can
    // prove and says how many.
    void historyTakenUpWithAWord_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("told");     // %1: the log's first record's place
        QTest::addColumn<QByteArray>("undone"); // the working copy after one Undo
        QTest::newRow("another file's log")
            << "other"
            << "The history of the edits in doc.bin.temp.undo belongs to another working copy and was not "
               "taken up: Undo starts from the recovered changes."
            << QByteArray("ABCDEFGH");
        QTest::newRow("first record damaged")
            << "flip" << "The history of the edits in doc.bin.temp.undo is damaged at byte %1: 2 of its 4 steps were kept."
            << QByteArray("ABCDEFgh");
    }
    void historyTakenUpWithAWord()
    {
        QFETCH(QString, damage);
        QFETCH(QString, told);
        QFETCH(QByteArray, undone);
        const QString file = path(QStringLiteral("doc.bin"));
        const QString log = file + QStringLiteral(".temp.undo");
        writeFile(file, "abcdefgh");
        const qint64 headerSize = [&] {
            // The size of a log with no record yet.
            const QString probe = path(QStringLiteral("probe.bin"));
            writeFile(probe, "probe");
            EditorSession session;
            session.adopt(FileDocument::open(probe, probe + QStringLiteral(".temp"), {}, nullptr).object);
            const qint64 size = QFileInfo(probe + QStringLiteral(".temp.undo")).size();
            session.close();
            return size;
        }();
        leaveEditedCopy(file, {{0, "AB"}, {2, "CD"}, {4, "EF"}, {6, "GH"}});
        QByteArray planted = readFile(log);
        if (damage == QLatin1String("other")) {
            const QString other = path(QStringLiteral("other.bin"));
            writeFile(other, "12345678");
            leaveEditedCopy(other, {{0, "ab"}});
            planted = readFile(other + QStringLiteral(".temp.undo"));
        } else {
            planted[headerSize + 32] = char(planted[headerSize + 32] ^ 0x01);
        }
        writeFile(log, planted);
        services().choices << QStringLiteral("&Recover");
        openCommand(file);
        QCOMPARE(texts().size(), 2);
        QCOMPARE(texts()[1], told.contains(QLatin1String("%1")) ? told.arg(headerSize) : told);
        QCOMPARE(int(services().messages[1].icon), int(UserServices::Icon::Warning));
        QCOMPARE(readFile(file + QStringLiteral(".temp")), QByteArray("ABCDEFGH"));
        QCOMPARE(undom(form)->isEnabled(), damage != QLatin1String("other"));
        undom(form)->trigger();
        QCOMPARE(readFile(file + QStringLiteral(".temp")), undone);
        QCOMPARE(texts().size(), 2);
    }

    // A leftover that keeps no state of the file (made where the file system keeps no
    // extended attributes, or by hand): whether the file changed since cannot be told, the
    // question says so, and Save after Recover asks before replacing the file.
    void leftoverWithoutState_data()
    {
        QTest::addColumn<QString>("saveChoice");
        QTest::addColumn<QByteArray>("fileAfter");
        QTest::addColumn<QByteArray>("backupAfter");
        QTest::newRow("No") << "&No" << QByteArray("original") << QByteArray("<missing>");
        QTest::newRow("Yes") << "&Yes" << QByteArray("EDITED!!") << QByteArray("original");
    }
    void leftoverWithoutState()
    {
        QFETCH(QString, saveChoice);
        QFETCH(QByteArray, fileAfter);
        QFETCH(QByteArray, backupAfter);
        const QString file = path(QStringLiteral("doc.bin"));
        writeFile(file, "original");
        writeFile(file + QStringLiteral(".temp"), "EDITED!!");
        setModified(file + QStringLiteral(".temp"), 1700000000);
        services().choices << QStringLiteral("&Recover") << saveChoice;
        openCommand(file);
        form->majemenbClick();
        QCOMPARE(texts(), QStringList({QStringLiteral("doc.bin.temp holds changes that were not saved (last changed ")
                                           + timeText(1700000000)
                                           + QStringLiteral(").\rWhether doc.bin was changed on disk since these "
                                                            "changes were made cannot be told; Save will ask before "
                                                            "replacing it."),
                                       QStringLiteral("doc.bin may have been changed on disk since it was opened. "
                                                      "Save anyway? The version on disk will become doc.bin.bak.")}));
        QCOMPARE(services().messages[1].defaultButton, 1);
        QCOMPARE(readFile(file), fileAfter);
        QCOMPARE(readFile(file + QStringLiteral(".bak")), backupAfter);
        QCOMPARE(form->documentState().isModified(), saveChoice == QLatin1String("&No"));
        if (saveChoice == QLatin1String("&No"))
            return;
        // Saved, the file's state is known again: the next Save asks nothing.
        services().reset();
        edit(0, "e");
        form->majemenbClick();
        QVERIFY(services().messages.isEmpty());
        QCOMPARE(readFile(file), QByteArray("eDITED!!"));
    }

    // Another program changed the file while it was open: Save asks first; No keeps the
    // document modified and the other program's file as it is, Yes saves and keeps the
    // other program's version as the backup. A file removed meanwhile is written again.
    void fileChangedOnDisk_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("choice"); // "" when nothing is asked
        QTest::addColumn<QByteArray>("fileAfter");
        QTest::addColumn<QByteArray>("backupAfter");
        QTest::newRow("replaced, Yes") << "replace" << "&Yes" << QByteArray("EDITinal") << QByteArray("theirs!!");
        QTest::newRow("replaced, No") << "replace" << "&No" << QByteArray("theirs!!") << QByteArray("<missing>");
        QTest::newRow("truncated, Yes") << "truncate" << "&Yes" << QByteArray("EDITinal") << QByteArray("ori");
        QTest::newRow("truncated, No") << "truncate" << "&No" << QByteArray("ori") << QByteArray("<missing>");
        QTest::newRow("touched, No") << "touch" << "&No" << QByteArray("original") << QByteArray("<missing>");
        QTest::newRow("written in place, Yes") << "write" << "&Yes" << QByteArray("EDITinal") << QByteArray("ORIGINAL");
        QTest::newRow("removed") << "remove" << "" << QByteArray("EDITinal") << QByteArray("<missing>");
        QTest::newRow("untouched") << "none" << "" << QByteArray("EDITinal") << QByteArray("original");
    }
    void fileChangedOnDisk()
    {
        QFETCH(QString, change);
        QFETCH(QString, choice);
        QFETCH(QByteArray, fileAfter);
        QFETCH(QByteArray, backupAfter);
        const QString file = path(QStringLiteral("doc.bin"));
        writeFile(file, "original");
        app->openExisting(file);
        edit(0, "EDIT");
        if (change == QLatin1String("replace")) {
            writeFile(file + QStringLiteral(".new"), "theirs!!");
            QCOMPARE(::rename(native(file + ".new").constData(), native(file).constData()), 0);
        } else if (change == QLatin1String("truncate")) {
            QCOMPARE(::truncate(native(file).constData(), 3), 0);
        } else if (change == QLatin1String("touch")) {
            setModified(file, 1700000000);
        } else if (change == QLatin1String("write")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QCOMPARE(f.write("ORIGINAL"), qint64(8));
        } else if (change == QLatin1String("remove")) {
            QVERIFY(QFile::remove(file));
        }
        if (!choice.isEmpty())
            services().choices << choice;
        form->majemenbClick();

        if (choice.isEmpty()) {
            QVERIFY(services().messages.isEmpty());
        } else {
            QCOMPARE(services().messages.size(), 1);
            const ScriptedUserServices::Message &m = services().messages[0];
            QCOMPARE(m.text, QStringLiteral("doc.bin was changed on disk since it was opened. Save anyway? "
                                            "The version on disk will become doc.bin.bak."));
            QCOMPARE(int(m.icon), int(UserServices::Icon::Warning));
            QCOMPARE(m.buttonTexts, QStringList({"&Yes", "&No"}));
            QCOMPARE(m.defaultButton, 1);
        }
        QCOMPARE(readFile(file), fileAfter);
        QCOMPARE(readFile(file + QStringLiteral(".bak")), backupAfter);
        QCOMPARE(readFile(file + QStringLiteral(".temp")), QByteArray("EDITinal"));
        QCOMPARE(form->documentState().isModified(), choice == QLatin1String("&No"));
        if (choice == QLatin1String("&No"))
            return;
        // Saved, the file's new state is the one later changes are measured against.
        services().reset();
        edit(0, "e");
        form->majemenbClick();
        QVERIFY(services().messages.isEmpty());
        QCOMPARE(readFile(file), QByteArray("eDITinal"));
    }

    // A file reached through a symbolic link: the caption shows the link as given, Save
    // writes the file it points to and the link stays a link; the working copy and its
    // lock belong to that file, so another name of it (the link, a hard link) opens that
    // same document again.
    void linkedFiles()
    {
        QVERIFY(QDir().mkdir(path(QStringLiteral("real"))));
        const QString target = path(QStringLiteral("real/target.bin"));
        const QString link = path(QStringLiteral("link.bin"));
        writeFile(target, "original");
        QVERIFY(QFile::link(target, link));
        openCommand(link);
        QVERIFY(services().messages.isEmpty());
        QCOMPARE(form->windowTitle(), QStringLiteral("Morvanex - ") + link);
        QCOMPARE(form->documentState().document->sourcePath(), target);
        QCOMPARE(namesIn(path(QStringLiteral("real"))), QStringList({"target.bin", "target.bin.temp", "target.bin.temp.undo"}));
        edit(0, "LINK");
        form->majemenbClick();
        QVERIFY(services().messages.isEmpty());
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readFile(target), QByteArray("LINKinal"));
        QCOMPARE(readFile(target + QStringLiteral(".bak")), QByteArray("original"));
        QCOMPARE(namesIn(dir->path()), QStringList({"blank", "link.bin", "real"}));

        // A second hard link of the open file: the same document, made afresh.
        const QString alias = path(QStringLiteral("alias.bin"));
        QCOMPARE(::link(native(target).constData(), native(alias).constData()), 0);
        edit(0, "l");
        services().reset();
        openCommand(alias);
        QCOMPARE(texts(), QStringList{QStringLiteral("Save changes to target.bin ?")});
        QCOMPARE(form->documentState().document->sourcePath(), target);
        QCOMPARE(form->windowTitle(), QStringLiteral("Morvanex - ") + alias);
        QVERIFY(!exists(alias + QStringLiteral(".temp")));
        // Saved in place: both names see the change.
        edit(0, "H");
        form->majemenbClick();
        QCOMPARE(readFile(alias), QByteArray("HINKinal"));
        QCOMPARE(readFile(target), QByteArray("HINKinal"));
        QCOMPARE(readFile(target + QStringLiteral(".bak")), QByteArray("LINKinal"));
    }

    // A file in a folder the user cannot write opens, with its working copy in the user's
    // own cache folder and a word in the caption; nothing is written beside it. Save tells
    // the folder's reason and offers Save As.
    void readOnlyFolder()
    {
        const QString folder = path(QStringLiteral("sealed"));
        QVERIFY(QDir().mkdir(folder));
        const QString file = folder + QStringLiteral("/system.bin");
        writeFile(file, "read me");
        TestMounts mounts;
        if (!mounts.readOnly(folder))
            QSKIP(qPrintable(mounts.error));
        openCommand(file);
        QVERIFY(services().messages.isEmpty());
        QCOMPARE(form->windowTitle(),
                 QStringLiteral("Morvanex - ") + file + QStringLiteral(" (read-only folder: Save As to keep changes)"));
        // The caption's note changes with the language while the file is open.
        form->findChild<QAction *>(QStringLiteral("German1"))->trigger();
        QCOMPARE(form->windowTitle(), QStringLiteral("Morvanex - ") + file
                     + QStringLiteral(" (schreibgeschützter Ordner: Speichern unter, um Änderungen zu behalten)"));
        form->findChild<QAction *>(QStringLiteral("English1"))->trigger();
        QCOMPARE(form->windowTitle(),
                 QStringLiteral("Morvanex - ") + file + QStringLiteral(" (read-only folder: Save As to keep changes)"));
        QCOMPARE(namesIn(folder), QStringList{QStringLiteral("system.bin")});
        const QString copy = form->documentState().document->path();
        QVERIFY2(copy.startsWith(path(QStringLiteral("cache/"))), qPrintable(copy));
        QCOMPARE(readFile(copy), QByteArray("read me"));
        struct stat cacheFolder {};
        QCOMPARE(::stat(native(QFileInfo(copy).absolutePath()).constData(), &cacheFolder), 0);
        QCOMPARE(cacheFolder.st_mode & 0777, mode_t(0700));

        edit(0, "R");
        services().answers << Answer::Yes;
        services().saveAnswers << path(QStringLiteral("kept.bin"));
        form->majemenbClick();
        QCOMPARE(texts(), QStringList{QStringLiteral("Cannot save ") + file
                                      + QStringLiteral(":\nRead-only file system\rSave a copy elsewhere with Save As?")});
        QCOMPARE(readFile(path(QStringLiteral("kept.bin"))), QByteArray("Read me"));
        QCOMPARE(readFile(file), QByteArray("read me"));
        QCOMPARE(namesIn(folder), QStringList{QStringLiteral("system.bin")});
        QVERIFY(form->documentState().isModified());

        // Closed without saving, the cached working copy goes too.
        services().reset();
        openCommand(path(QStringLiteral("blank")));
        QVERIFY(!exists(copy));
    }

    // A file in a folder the user cannot write, when no working copy can be made in the
    // cache folder either: a file the user may not read is refused for that reason, one
    // the user may read for want of a place for its working copy.
    void noPlaceForTheWorkingCopy_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unreadable") << 0600 << "Permission denied";
        QTest::newRow("readable") << 0644
                                  << "Its folder cannot be written, and no working copy can be made in the cache "
                                     "folder";
    }
    void noPlaceForTheWorkingCopy()
    {
        QFETCH(int, mode);
        QFETCH(QString, reason);
        // Owned by root, open to others as far as the row says; the user is "nobody".
        QCOMPARE(::chmod(native(dir->path()).constData(), 0755), 0);
        const QString folder = path(QStringLiteral("system"));
        QVERIFY(QDir().mkdir(folder));
        const QString file = folder + QStringLiteral("/secret.bin");
        writeFile(file, "secret");
        QCOMPARE(::chmod(native(file).constData(), mode_t(mode)), 0);
        qputenv("XDG_CACHE_HOME", native(folder + QStringLiteral("/cache")));
        if (::geteuid() != 0)
            QSKIP("becoming another user needs root");
        QCOMPARE(::setegid(65534), 0);
        QCOMPARE(::seteuid(65534), 0);
        openCommand(file);
        const bool back = ::seteuid(0) == 0 && ::setegid(0) == 0;
        QVERIFY(back);
        QCOMPARE(texts(), QStringList{QStringLiteral("Cannot open ") + file + QStringLiteral(":\n") + reason});
        QCOMPARE(namesIn(folder), QStringList{QStringLiteral("secret.bin")});
    }

    // Refused at once, with the reason: the open document's own working copy as a file to
    // open or as the target of Save As, and a file whose working copy's name would be too
    // long for the file system.
    void refusedNames()
    {
        const QString file = path(QStringLiteral("doc.bin"));
        writeFile(file, "original");
        app->openExisting(file);
        edit(0, "EDIT");
        const QString copy = file + QStringLiteral(".temp");
        services().answers << Answer::No;
        services().openAnswers << copy;
        qelem(form)->trigger();
        QCOMPARE(texts(), QStringList({QStringLiteral("Save changes to doc.bin ?"),
                                       QStringLiteral("Cannot open ") + copy
                                           + QStringLiteral(":\nIt is the working copy of the open document")}));
        QCOMPARE(form->documentState().document->sourcePath(), file);
        QCOMPARE(readFile(copy), QByteArray("EDITinal"));
        // Nothing else opened: the edits are still unsaved.
        QCOMPARE(form->documentState().modified, QByteArray("undryshu"));

        services().reset();
        services().saveAnswers << copy;
        majemensim(form)->trigger();
        QCOMPARE(texts(), QStringList{QStringLiteral("Cannot save a copy to ") + copy
                                      + QStringLiteral(":\nIt is the working copy of the open document")});
        QCOMPARE(readFile(copy), QByteArray("EDITinal"));

        form->setModifiedMarker("kurgjo"); // the edits are no longer wanted
        for (int length : {250, 251, 255}) {
            const QString name = QString(length - 4, QLatin1Char('n')) + QStringLiteral(".bin");
            const QString longFile = path(name);
            writeFile(longFile, "long");
            services().reset();
            openCommand(longFile);
            if (length == 250) {
                QVERIFY(services().messages.isEmpty());
                QCOMPARE(form->documentState().document->sourcePath(), longFile);
                continue;
            }
            QCOMPARE(texts().value(0), QStringLiteral("Cannot open ") + longFile
                         + QStringLiteral(":\nThe name of its working copy ") + name
                         + QStringLiteral(".temp is too long"));
        }
    }

    // A desktop logout asks the close box's question; Cancel stops the logout. Without
    // leave to ask, nothing is asked and the changes stay in the working copy.
    void logout_data()
    {
        QTest::addColumn<bool>("mayAsk");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<QByteArray>("fileAfter");
        QTest::newRow("Yes") << true << int(Answer::Yes) << true << QByteArray("EDITinal");
        QTest::newRow("No") << true << int(Answer::No) << true << QByteArray("original");
        QTest::newRow("Cancel") << true << int(Answer::Cancel) << false << QByteArray("original");
        QTest::newRow("no leave to ask") << false << -1 << true << QByteArray("original");
    }
    void logout()
    {
        QFETCH(bool, mayAsk);
        QFETCH(int, answer);
        QFETCH(bool, goesOn);
        QFETCH(QByteArray, fileAfter);
        const QString file = path(QStringLiteral("doc.bin"));
        writeFile(file, "original");
        app->openExisting(file);
        edit(0, "EDIT");
        if (answer >= 0)
            services().answers << Answer(answer);
        QCOMPARE(form->endOfSession(mayAsk), goesOn);
        QCOMPARE(texts(), mayAsk ? QStringList{QStringLiteral("Save changes to doc.bin ?")} : QStringList{});
        QCOMPARE(readFile(file), fileAfter);
        QCOMPARE(readFile(file + QStringLiteral(".temp")), QByteArray("EDITinal"));
    }
};

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
