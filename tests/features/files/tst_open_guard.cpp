// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/tform1.h"
#include "core/document/file_document.h"
#include "core/session/edit_journal.h"
#include "platform/background_copy.h"
#include "platform/working_copy.h"
#include "support/app_fixture.h"
#include "support/english_reason.h"
#include "support/file_helpers.h"
#include "support/file_test_case.h"
#include "support/form1_controls.h"
#include "support/gui_test_case.h"

namespace {

using Answer = UserServices::Answer;

constexpr uid_t Nobody = 65534;

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

struct stat statOf(const QString &path)
{
    struct stat st {};
    ::lstat(native(path).constData(), &st);
    return st;
}

// Runs a program as a child process and waits for it; the wait is bounded, so that a
// child that hangs fails the test instead of holding it.
bool run(const QString &program, const QStringList &arguments, const QByteArray &input = {},
         QString *error = nullptr)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, arguments);
    if (!child.waitForStarted(30000))
        return false;
    child.write(input);
    child.closeWriteChannel();
    const bool ended = child.waitForFinished(60000);
    if (error)
        *error = QString::fromLocal8Bit(child.readAll());
    return ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

// The arguments that run a command as the user "nobody", with none of root's groups.
QStringList asNobody(const QStringList &command)
{
    return QStringList{QStringLiteral("--reuid=%1").arg(Nobody), QStringLiteral("--regid=%1").arg(Nobody),
                       QStringLiteral("--clear-groups"), QStringLiteral("--")}
        + command;
}

// Whether a process holds a lock on the file whose state st is (the kernel's table of
// locks names it by device and inode).
bool lockedByAnyone(const struct stat &st)
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    return locks.readAll().contains(':' + QByteArray::number(quint64(st.st_ino)) + ' ');
}

// Another user, nobody, writes bytes into a file of its own at path, with the mode given.
bool plantAsNobody(const QString &path, const QByteArray &bytes, const QString &mode)
{
    QString error;
    const bool done = run(QStringLiteral("setpriv"),
                          asNobody({QStringLiteral("sh"), QStringLiteral("-c"),
                                    QStringLiteral("umask 077; cat > \"$0\" && chmod %1 \"$0\"").arg(mode), path}),
                          bytes, &error);
    if (!done)
        qWarning("planting %s as nobody failed: %s", qPrintable(path), qPrintable(error));
    return done;
}

} // namespace

// Nothing another user left beside a file is taken up: a working copy, a history or a
// lock that is not the user's own (or that others may write) is never recovered, replayed
// or written into, and the user is told whose it is. A copy of the file that another
// program writes into while it is made is made again. A working copy removed under the
// running editor is told of, and Save As keeps what the document holds.
class TestOpenGuard : public FileTestCase
{
    Q_OBJECT
private:
    void openCommand(const QString &p)
    {
        if (form->documentState().isModified())
            services().answers << Answer::No;
        services().openAnswers << p;
        qelem(form)->trigger();
    }

    // A folder that nobody may write into: sticky or not, owned by root or by nobody.
    QString sharedFolder(bool sticky, bool ownedByNobody)
    {
        const QString folder = path(QStringLiteral("shared"));
        if (!QDir().mkdir(folder))
            return {};
        if (::chmod(native(folder).constData(), sticky ? 01777 : 0777) != 0)
            return {};
        if (ownedByNobody && ::chown(native(folder).constData(), Nobody, Nobody) != 0)
            return {};
        return folder;
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        // Others may pass through the test's folder to the folders it shares.
        QCOMPARE(::chmod(native(dir->path()).constData(), 0755), 0);
        qputenv("XDG_CACHE_HOME", native(path(QStringLiteral("cache"))));
        form->setModifiedMarker("kurgjo");
        const QString blank = path(QStringLiteral("blank"));
        writeFile(blank, "");
        app->openExisting(blank);
        services().reset();
    }
    void cleanup()
    {
        BackgroundCopy::releaseHold();
        form->setModifiedMarker("kurgjo");
        const QString blank = path(QStringLiteral("blank"));
        writeFile(blank, "");
        app->openExisting(blank);
        dir.reset();
    }

    // Another program writes into the file while its working copy is being made, once
    // into bytes already copied and once into bytes not yet copied: the copy is made
    // again, so that the document holds the file as that program left it, and a Save
    // keeps its bytes.
    void fileWrittenDuringTheCopy()
    {
        const QString file = path(QStringLiteral("big.bin"));
        const qint64 size = 20 << 20; // more than the first piece the copy takes
        const QByteArray original = AppFixture::counting(size);
        writeFile(file, original);
        BackgroundCopy::holdAt(1);
        QVERIFY(form->openFileDocument(file, file));
        const auto *document = dynamic_cast<const FileDocument *>(form->documentState().document);
        QVERIFY(document);
        QTRY_VERIFY(BackgroundCopy::holding() || !document->copyPending());
        if (!BackgroundCopy::holding())
            QSKIP("the file system clones the file in one step: there is no moment inside the copy");

        // A real child process writes 16 bytes at 4096 (copied already) and at size - 4096.
        const QString script = QStringLiteral(
            "printf 'WRITTEN-AT-4096!' | dd of=\"$0\" bs=1 seek=4096 conv=notrunc status=none && "
            "printf 'WRITTEN-NEAR-END' | dd of=\"$0\" bs=1 seek=%1 conv=notrunc status=none").arg(size - 4096);
        QVERIFY(run(QStringLiteral("sh"), {QStringLiteral("-c"), script, file}));
        QByteArray theirs = original;
        theirs.replace(4096, 16, "WRITTEN-AT-4096!");
        theirs.replace(size - 4096, 16, "WRITTEN-NEAR-END");
        QVERIFY(readFile(file) == theirs);

        BackgroundCopy::releaseHold();
        QVERIFY(form->session().awaitComplete());
        QVERIFY(services().messages.isEmpty());
        QVERIFY(readFile(file + QStringLiteral(".temp")) == theirs);

        QVERIFY(form->session().write(0, "Z", 1).ok());
        form->majemenbClick();
        QVERIFY2(services().messages.isEmpty(), qPrintable(texts().join(u'\n')));
        QByteArray saved = theirs;
        saved[0] = 'Z';
        QVERIFY(readFile(file) == saved);
    }

    // A file that another program writes into during every copy of it is not opened as
    // it stood at no moment: the open says why.
    void fileWrittenDuringEveryCopy()
    {
        const QString file = path(QStringLiteral("busy.bin"));
        writeFile(file, AppFixture::counting(64 << 20));
        int writes = 0;
        const CopyProgress writer = [&](qint64 done, qint64) {
            if (done > 0) {
                QFile other(file); // another writer of the same file
                if (other.open(QIODevice::ReadWrite) && other.seek(100) && other.write("X", 1) == 1)
                    ++writes;
            }
            return true;
        };
        WorkingCopy::Result made = WorkingCopy::create(file, file + QStringLiteral(".temp"), writer);
        if (made.ok() && writes == 0)
            QSKIP("the file system clones the file in one step: there is no moment inside the copy");
        QVERIFY(!made.ok());
        QVERIFY(made.sourceFailed);
        QCOMPARE(englishReason(made.status),
                 QStringLiteral("Another program wrote to it each time its working copy was being made; open it "
                                "again once that program is done"));
        QCOMPARE(namesIn(dir->path()), QStringList({"blank", "blank.temp", "blank.temp.undo", "busy.bin"}));
    }

    // What another user left at the working copy's name, or at its history's, is left
    // alone: the question says whose it is and why it is not used, its safe answer is the
    // default, and the file opens with a working copy in the user's own cache folder. The
    // user's edits and Save reach the file; the planted file keeps its bytes and its owner.
    void plantedBesideTheFile_data()
    {
        QTest::addColumn<QString>("planted");   // the name beside doc.bin
        QTest::addColumn<QString>("owner");     // "nobody" plants it, "me" has it writable by others
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("sticky");
        QTest::addColumn<bool>("locked");       // nobody holds it locked
        QTest::addColumn<QString>("why");
        QTest::newRow("a working copy anyone may read and write") << "doc.bin.temp" << "nobody" << "666" << false
                                                                  << false << "It belongs to nobody, not to you";
        QTest::newRow("a working copy only its owner may read") << "doc.bin.temp" << "nobody" << "600" << false
                                                                << false << "It belongs to nobody, not to you";
        QTest::newRow("a working copy of another user, held locked") << "doc.bin.temp" << "nobody" << "644" << false
                                                                     << true << "It belongs to nobody, not to you";
        QTest::newRow("my own working copy that others may write") << "doc.bin.temp" << "me" << "666" << false
                                                                   << false << "Other users may write to it";
        QTest::newRow("a history in a sticky folder for everyone") << "doc.bin.temp.undo" << "nobody" << "644" << true
                                                                   << false << "It belongs to nobody, not to you";
        QTest::newRow("a working copy in a sticky folder for everyone") << "doc.bin.temp" << "nobody" << "644" << true
                                                                        << false << "It belongs to nobody, not to you";
    }
    void plantedBesideTheFile()
    {
        QFETCH(QString, planted);
        QFETCH(QString, owner);
        QFETCH(QString, mode);
        QFETCH(bool, sticky);
        QFETCH(bool, locked);
        QFETCH(QString, why);
        if (::geteuid() != 0)
            QSKIP("planting files as another user needs root");
        const QString folder = sharedFolder(sticky, false);
        QVERIFY(!folder.isEmpty());
        const QString file = folder + QStringLiteral("/doc.bin");
        writeFile(file, "the user's own document");
        QCOMPARE(::chmod(native(file).constData(), 0600), 0);
        const QString plantedPath = folder + QLatin1Char('/') + planted;
        const QByteArray plantedBytes = "THE OTHER USER'S BYTES";
        if (owner == QLatin1String("nobody")) {
            QVERIFY(plantAsNobody(plantedPath, plantedBytes, mode));
        } else {
            writeFile(plantedPath, plantedBytes);
            QCOMPARE(::chmod(native(plantedPath).constData(), mode.toUInt(nullptr, 8)), 0);
        }
        const struct stat before = statOf(plantedPath);
        QProcess holder; // nobody's own lock on its file, held while cat waits
        if (locked) {
            holder.start(QStringLiteral("setpriv"),
                         asNobody({QStringLiteral("flock"), plantedPath, QStringLiteral("cat")}));
            QVERIFY(holder.waitForStarted(30000));
            QTRY_VERIFY_WITH_TIMEOUT(lockedByAnyone(before), 30000);
        }

        services().choices << QStringLiteral("&Open");
        openCommand(file);
        if (locked) {
            holder.closeWriteChannel();
            QVERIFY(holder.waitForFinished(60000));
        }
        QCOMPARE(services().messages.size(), 1);
        const ScriptedUserServices::Message &m = services().messages[0];
        QCOMPARE(m.text, planted + QStringLiteral(" is left alone and not used, neither recovered nor written into. ")
                             + why + QStringLiteral(".\rdoc.bin opens with a new working copy in your own cache folder."));
        QCOMPARE(m.buttonTexts, QStringList({"&Open", "Cancel"}));
        QCOMPARE(m.defaultButton, 0); // the working copy elsewhere: the planted file stays as it is
        QCOMPARE(m.icon, UserServices::Icon::Warning);

        const Document *document = form->documentState().document;
        QCOMPARE(document->sourcePath(), file);
        QVERIFY2(document->path().startsWith(path(QStringLiteral("cache"))), qPrintable(document->path()));
        QVERIFY(form->session().awaitComplete());
        QVERIFY(form->session().write(0, "THE", 3).ok());
        // An Undo goes back through the user's own history, never the planted one.
        QVERIFY(form->session().undo().status.ok());
        QVERIFY(!form->session().canUndo());
        QVERIFY(form->session().write(0, "THE", 3).ok());
        services().reset();
        form->majemenbClick();
        QVERIFY2(services().messages.isEmpty(), qPrintable(texts().join(u'\n')));
        QCOMPARE(readFile(file), QByteArray("THE user's own document"));

        QCOMPARE(readFile(plantedPath), plantedBytes);
        const struct stat after = statOf(plantedPath);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_mode, before.st_mode);
    }

    // Cancel in the question opens nothing and leaves the planted file alone.
    void plantedCancelled()
    {
        if (::geteuid() != 0)
            QSKIP("planting files as another user needs root");
        const QString folder = sharedFolder(true, false);
        const QString file = folder + QStringLiteral("/doc.bin");
        writeFile(file, "the user's own document");
        QVERIFY(plantAsNobody(file + QStringLiteral(".temp"), "THEIRS", QStringLiteral("666")));
        services().choices << QStringLiteral("Cancel");
        openCommand(file);
        QCOMPARE(services().messages.size(), 1);
        QCOMPARE(form->documentState().document->sourcePath(), path(QStringLiteral("blank")));
        QCOMPARE(readFile(file + QStringLiteral(".temp")), QByteArray("THEIRS"));
        QCOMPARE(namesIn(folder), QStringList({"doc.bin", "doc.bin.temp"}));
    }

    // The user's own leftover of a run that was killed, with a history that another user
    // put beside it in a sticky folder for everyone that user owns: the changes may be
    // recovered, the history is never replayed (Undo cannot write the bytes it holds) and
    // the question says why.
    void plantedHistoryBesideALeftover()
    {
        if (::geteuid() != 0)
            QSKIP("planting files as another user needs root");
        const QString folder = sharedFolder(true, true);
        QVERIFY(!folder.isEmpty());
        const QString file = folder + QStringLiteral("/doc.bin");
        const QString copy = file + QStringLiteral(".temp");
        writeFile(file, "original");
        QCOMPARE(::chmod(native(file).constData(), 0600), 0);
        // A history that would take "EDITED!!" back to the other user's bytes, tied to the
        // leftover as the leftover's own history is: only whose it is tells them apart.
        const QString crafted = path(QStringLiteral("crafted.undo"));
        {
            WorkingCopy::Result made = WorkingCopy::create(file, copy);
            QVERIFY2(made.object, qPrintable(englishReason(made.status)));
            WorkingCopy *leftover = made.object.get();
            QVERIFY(leftover->write(0, "EDITED!!", 8).ok());
            const EditJournal::Tie tie{[leftover] { return leftover->historyTag(); },
                                       [leftover](const QByteArray &tag) { return leftover->keepHistoryTag(tag); },
                                       [leftover](qint64 offset, char *buffer, qint64 length) {
                                           return leftover->read(offset, buffer, length);
                                       }};
            IoStatus status;
            std::unique_ptr<EditJournal> journal = EditJournal::openFile(crafted, 8, tie, &status);
            QVERIFY2(journal, qPrintable(englishReason(status)));
            journal->beginStep();
            QVERIFY(journal->record(0, "THEIRS!!", "EDITED!!", 8).ok());
            journal->endStep();
        }
        QCOMPARE(::chmod(native(crafted).constData(), 0644), 0);
        const QString history = copy + QStringLiteral(".undo");
        QVERIFY(run(QStringLiteral("setpriv"), asNobody({QStringLiteral("cp"), crafted, history})));
        const QByteArray historyBytes = readFile(history);

        services().choices << QStringLiteral("&Recover");
        openCommand(file);
        QCOMPARE(services().messages.size(), 1);
        const QString question = services().messages[0].text;
        QVERIFY2(question.endsWith(QStringLiteral("\rTheir history doc.bin.temp.undo is left alone and not used. It "
                                                  "belongs to nobody, not to you. Undo cannot take these changes back.")),
                 qPrintable(question));
        QCOMPARE(form->documentState().document->sourcePath(), file);
        QCOMPARE(readFile(copy), QByteArray("EDITED!!"));
        QVERIFY(!form->session().canUndo());
        QCOMPARE(form->session().undo().status.cause(), IoStatus::Cause::NothingToUndo);
        QCOMPARE(readFile(copy), QByteArray("EDITED!!"));
        QCOMPARE(readFile(history), historyBytes);
        QCOMPARE(statOf(history).st_uid, Nobody);
    }

    // Another program removes the working copy while the file is open: the next edit and
    // Save are refused, the user is told, and Save As keeps what the document holds.
    // Ending the program then leaves no history behind that nothing could recover.
    void workingCopyRemoved()
    {
        const QString file = path(QStringLiteral("doc.bin"));
        app->openDocumentAt(file, "original");
        QVERIFY(form->session().write(0, "EDIT", 4).ok());
        form->setModifiedMarker("undryshu");
        const QString copy = file + QStringLiteral(".temp");
        QVERIFY(run(QStringLiteral("rm"), {copy}));

        const QString lost = QStringLiteral("Its working copy ") + copy
            + QStringLiteral(" was removed or replaced by another program.\rWhat doc.bin holds is still here, but no "
                             "edit can be kept in it and nothing would be left to recover. Keep it now with Save As?");
        services().choices << QStringLiteral("Cancel");
        teksti(form)->setFocus();
        QTest::keyClick(teksti(form), 'W');
        QCOMPARE(texts(), QStringList{lost});
        QCOMPARE(services().messages[0].buttonTexts, QStringList({"Save &As...", "Cancel"}));
        QCOMPARE(services().messages[0].defaultButton, 0);
        QVERIFY(!exists(copy));

        services().reset();
        const QString rescued = path(QStringLiteral("rescued.bin"));
        services().choices << QStringLiteral("Save &As...");
        services().saveAnswers << rescued;
        form->majemenbClick();
        QCOMPARE(texts(), QStringList{lost});
        QCOMPARE(readFile(rescued), QByteArray("EDITinal"));
        QCOMPARE(readFile(file), QByteArray("original"));

        // The program ends as a signal ends it: nothing is left that names the lost copy.
        form->session().release();
        QCOMPARE(namesIn(dir->path()), QStringList({"blank", "doc.bin", "rescued.bin"}));
    }

    // The same under a real editor ended by SIGTERM with unsaved changes: the working copy
    // another program removed leaves no history behind that nothing could recover.
    void workingCopyRemovedThenSigterm()
    {
        QTemporaryDir recent;
        qputenv("EDITOR_PROCESS_RECENT_FOLDER", native(recent.path()));
        const QString file = path(QStringLiteral("doc.bin"));
        writeFile(file, "original");
        QProcess editor;
        editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        editor.start(QCoreApplication::applicationDirPath() + QStringLiteral("/editor_process"),
                     {file, QStringLiteral("edit")});
        QVERIFY2(editor.waitForStarted(30000), qPrintable(editor.errorString()));
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += editor.readAllStandardOutput()).contains('\n'), 60000);
        QCOMPARE(said, QByteArray("ready undryshu\n"));
        QCOMPARE(namesIn(dir->path()), QStringList({"blank", "blank.temp", "blank.temp.undo", "doc.bin", "doc.bin.temp",
                                                    "doc.bin.temp.undo"}));
        QVERIFY(run(QStringLiteral("rm"), {file + QStringLiteral(".temp")}));
        QCOMPARE(::kill(pid_t(editor.processId()), SIGTERM), 0);
        QVERIFY(editor.waitForFinished(60000));
        QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
        QCOMPARE(readFile(file), QByteArray("original"));
        QCOMPARE(namesIn(dir->path()), QStringList({"blank", "blank.temp", "blank.temp.undo", "doc.bin"}));
    }

    // A file of the kernel's own file systems looks ordinary but is none.
    void kernelFile()
    {
        const QString file = QStringLiteral("/proc/cpuinfo");
        openCommand(file);
        QCOMPARE(texts(), QStringList{QStringLiteral("Cannot open /proc/cpuinfo:\nIt is not an ordinary file")});
        QCOMPARE(form->documentState().document->sourcePath(), path(QStringLiteral("blank")));
    }
};

QTEST_MAIN(TestOpenGuard)
#include "tst_open_guard.moc"
