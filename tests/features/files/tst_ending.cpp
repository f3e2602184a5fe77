// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>

#include "support/test_mounts.h"
#include "core/program/command_line.h"
#include "app/tform1.h"
#include "support/app_fixture.h"
#include "support/file_helpers.h"
#include "support/native_files.h"
#include "core/document/file_document.h"
#include "core/session/editor_session.h"
#include "platform/working_copy.h"
#include "support/english_reason.h"

// How the editor ends when it is not closed by the user: a signal to a real editor process
// with a file open, then the editor started again on the same file.
class TestEnding : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<NativeTemporaryDir> dir;
    QTemporaryDir recentFolder;

    static QString editorProcess()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/editor_process");
    }

    // Starts the editor on file, types over its first byte and kills it with SIGKILL: the
    // working copy stays with the change.
    void editAndKill(const QString &file)
    {
        QProcess editor;
        editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        editor.start(editorProcess(), {file, QStringLiteral("edit")});
        QVERIFY2(editor.waitForStarted(), qPrintable(editor.errorString()));
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += editor.readAllStandardOutput()).contains('\n'), 60000);
        QCOMPARE(said, QByteArray("ready undryshu\n"));
        QCOMPARE(::kill(pid_t(editor.processId()), SIGKILL), 0);
        QVERIFY(editor.waitForFinished(60000));
        QCOMPARE(editor.exitStatus(), QProcess::CrashExit);
    }

private slots:
    // The editor processes keep their list of recent documents in a folder of the test's
    // own, apart from the folder of each case, whose names the cases compare.
    void initTestCase()
    {
        QVERIFY(recentFolder.isValid());
        qputenv("EDITOR_PROCESS_RECENT_FOLDER", QFile::encodeName(recentFolder.path()));
    }

    void init()
    {
        dir = std::make_unique<NativeTemporaryDir>();
        QVERIFY(dir->isValid());
    }
    void cleanup() { dir.reset(); }

    // SIGTERM, SIGHUP and SIGINT end the editor without a question: the working copy of
    // a modified document stays with its changes, a clean one goes; a kill that cannot be
    // caught leaves the working copy too. The next start on the file offers to recover the
    // changes, and Save puts them in the file.
    void signalThenRecover_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("exitCode"); // -1: ended by the signal itself
        QTest::addColumn<bool>("copyKept");
        QTest::newRow("SIGTERM with edits") << int(SIGTERM) << true << 128 + SIGTERM << true;
        QTest::newRow("SIGHUP with edits") << int(SIGHUP) << true << 128 + SIGHUP << true;
        QTest::newRow("SIGINT with edits") << int(SIGINT) << true << 128 + SIGINT << true;
        QTest::newRow("SIGTERM without edits") << int(SIGTERM) << false << 128 + SIGTERM << false;
        QTest::newRow("SIGKILL with edits") << int(SIGKILL) << true << -1 << true;
    }
    void signalThenRecover()
    {
        QFETCH(int, signal);
        QFETCH(bool, edit);
        QFETCH(int, exitCode);
        QFETCH(bool, copyKept);
        const QString file = dir->filePath(QStringLiteral("doc.bin"));
        const QString copy = file + QStringLiteral(".temp");
        writeFile(file, "original");

        QProcess editor;
        editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        editor.start(editorProcess(), edit ? QStringList{file, QStringLiteral("edit")} : QStringList{file});
        QVERIFY2(editor.waitForStarted(), qPrintable(editor.errorString()));
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += editor.readAllStandardOutput()).contains('\n'), 60000);
        QCOMPARE(said, edit ? QByteArray("ready undryshu\n") : QByteArray("ready \n"));
        QCOMPARE(readFile(copy), edit ? QByteArray("\xffriginal") : QByteArray("original"));

        QCOMPARE(::kill(pid_t(editor.processId()), signal), 0);
        QVERIFY(editor.waitForFinished(60000));
        if (exitCode < 0) {
            QCOMPARE(editor.exitStatus(), QProcess::CrashExit);
        } else {
            QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
            QCOMPARE(editor.exitCode(), exitCode);
        }
        QCOMPARE(readFile(file), QByteArray("original"));
        if (!copyKept) {
            QCOMPARE(namesIn(dir->path()), QStringList{QStringLiteral("doc.bin")});
            return;
        }
        QCOMPARE(namesIn(dir->path()), QStringList({"doc.bin", "doc.bin.temp", "doc.bin.temp.undo"}));
        QCOMPARE(readFile(copy), QByteArray("\xffriginal"));

        // Started again on the file: Recover makes the changes the document, Save writes them.
        const QString lastChanged = QFileInfo(copy).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        AppFixture again({file});
        again.services.choices << QStringLiteral("&Recover");
        QVERIFY(again.start());
        QCOMPARE(again.services.messages.size(), 1);
        const ScriptedUserServices::Message &asked = again.services.messages[0];
        QCOMPARE(asked.text, QStringLiteral("doc.bin.temp holds changes that were not saved (last changed ")
                                 + lastChanged + QStringLiteral(")."));
        QCOMPARE(asked.buttonTexts, QStringList({"&Recover", "&Discard", "Cancel"}));
        QCOMPARE(asked.defaultButton, 0);
        QCOMPARE(again.form()->documentState().modified, QByteArray("undryshu"));
        again.form()->majemenbClick();
        QCOMPARE(again.services.messages.size(), 1);
        QCOMPARE(readFile(file), QByteArray("\xffriginal"));
        QCOMPARE(readFile(file + QStringLiteral(".bak")), QByteArray("original"));
    }

    // The editor killed in the middle of an Undo of a step of three pieces (a byte typed,
    // then every byte after it written with its case turned): the working copy holds the
    // step half undone. Started again and recovered, the Undo is finished and the user is
    // told so; Redo then brings the step back whole.
    void undoCutShortIsFinished()
    {
        const QString file = dir->filePath(QStringLiteral("doc.bin"));
        const QString copy = file + QStringLiteral(".temp");
        QByteArray content(1 + 3 * 256 * 1024, '\0');
        for (qsizetype i = 0; i < content.size(); ++i)
            content[i] = char('a' + i % 26);
        writeFile(file, content);
        QByteArray turned = content;
        turned[0] = '!';
        for (qsizetype i = 1; i < turned.size(); ++i)
            turned[i] = char(turned[i] ^ 0x20);
        const QByteArray undone = QByteArray("!") + content.mid(1);

        QProcess editor;
        editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        editor.start(editorProcess(), {file, QStringLiteral("undo-cut")});
        QVERIFY2(editor.waitForStarted(), qPrintable(editor.errorString()));
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += editor.readAllStandardOutput()).contains('\n'), 60000);
        QCOMPARE(said, QByteArray("cut\n"));
        QCOMPARE(::kill(pid_t(editor.processId()), SIGKILL), 0);
        QVERIFY(editor.waitForFinished(60000));
        const QByteArray left = readFile(copy);
        QVERIFY(left != turned && left != undone); // half undone

        AppFixture again({file});
        again.services.choices << QStringLiteral("&Recover");
        QVERIFY(again.start());
        QCOMPARE(again.services.messages.size(), 2);
        QCOMPARE(again.services.messages[1].text,
                 QStringLiteral("The Undo that was cut short when Morvanex last ended has been finished."));
        QCOMPARE(int(again.services.messages[1].icon), int(UserServices::Icon::Information));
        QCOMPARE(readFile(copy) == undone, true);
        QVERIFY(again.form()->documentState().isModified());
        again.form()->findChild<QAction *>(QStringLiteral("redom"))->trigger();
        QCOMPARE(again.services.messages.size(), 2);
        QCOMPARE(readFile(copy) == turned, true);
    }

    // The editor killed with SIGKILL at random moments of typing, Replace All, Undo, Redo
    // and Save (at a random one of the writes it makes to the history or the document), a
    // fixed number of times; the seed is printed, and MORVANEX_KILL_SEED gives it back.
    // After each kill the file holds a state the user had; the working copy, recovered,
    // is taken back by Undo to the original bytes, every Undo on the way giving a state the
    // user had, or an Undo refuses, with its reason, and changes nothing.
    void randomKills()
    {
        bool given = false;
        const quint32 seed = qEnvironmentVariable("MORVANEX_KILL_SEED").toUInt(&given);
        const quint32 used = given ? seed : QRandomGenerator::global()->generate();
        qInfo("seed %u (MORVANEX_KILL_SEED=%u repeats it)", used, used);
        QRandomGenerator random(used);
        const QString file = dir->filePath(QStringLiteral("doc.bin"));
        const QString copy = file + QStringLiteral(".temp");
        for (int round = 0; round < 30; ++round) {
            QByteArray original(600 * 1024, '\0');
            for (char &c : original)
                c = "abcd-"[random.bounded(5)];
            writeFile(file, original);
            QSet<QByteArray> states{QCryptographicHash::hash(original, QCryptographicHash::Sha1).toHex()};
            const quint32 childSeed = random.generate();
            const int stopAt = 1 + random.bounded(50);
            const QString what = QStringLiteral("round %1: editor_process random %2 %3").arg(round).arg(childSeed).arg(stopAt);

            QProcess editor;
            editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            editor.start(editorProcess(), {file, QStringLiteral("random"), QString::number(childSeed),
                                           QString::number(stopAt)});
            QVERIFY2(editor.waitForStarted(), qPrintable(editor.errorString()));
            QByteArray said;
            QTRY_VERIFY_WITH_TIMEOUT((said += editor.readAllStandardOutput()).contains("stopped\n")
                                         || said.contains("ready\n"),
                                     60000);
            QCOMPARE(::kill(pid_t(editor.processId()), SIGKILL), 0);
            QVERIFY(editor.waitForFinished(60000));
            for (const QByteArray &line : said.split('\n')) {
                if (line.startsWith("state "))
                    states << line.mid(6);
            }
            auto had = [&states](const QByteArray &bytes) {
                return states.contains(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
            };
            QVERIFY2(had(readFile(file)), qPrintable(what + QStringLiteral(": the file")));

            const WorkingCopy::Existing existing = WorkingCopy::existingAt(file, copy);
            if (existing.kind == WorkingCopy::Existing::Kind::Leftover && !existing.sameAsFile) {
                FileDocument::Opened made = FileDocument::recover(file, copy);
                QVERIFY2(made.object, qPrintable(what));
                EditorSession session;
                session.adopt(std::move(made.object));
                session.markModified();
                QVERIFY2(!session.takeHistoryNotice().damaged, qPrintable(what));
                auto bytes = [&session] {
                    QByteArray b(session.size(), '\0');
                    return session.document()->read(0, b.data(), b.size()).ok() ? b : QByteArray("<unreadable>");
                };
                bool refused = false;
                for (int n = 0; session.canUndo() && n < 100; ++n) {
                    const QByteArray before = bytes();
                    const EditorSession::Replayed undone = session.undo();
                    if (!undone.status.ok()) {
                        QVERIFY2(!englishReason(undone.status).isEmpty(), qPrintable(what));
                        QVERIFY2(bytes() == before, qPrintable(what + QStringLiteral(": a refused Undo wrote")));
                        refused = true;
                        break;
                    }
                    QVERIFY2(had(bytes()), qPrintable(what + QStringLiteral(": Undo %1 gave a state never had").arg(n)));
                }
                if (!refused)
                    QVERIFY2(bytes() == original, qPrintable(what + QStringLiteral(": Undo did not reach the original")));
                session.close();
            }
            QFile::remove(copy);
            QFile::remove(copy + QStringLiteral(".undo"));
            QFile::remove(file + QStringLiteral(".bak"));
        }
    }

    // The editor ended while the working copy of its file is half made. A signal it can
    // catch stops the copy and leaves nothing of it. A kill leaves the half-made copy, but
    // never under the working copy's name: the next start offers nothing to recover,
    // removes what the killed copy left and opens the file afresh.
    void endedWhileCopying_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("exitCode"); // -1: ended by the signal itself
        QTest::newRow("SIGKILL") << int(SIGKILL) << -1;
        QTest::newRow("SIGTERM") << int(SIGTERM) << 128 + SIGTERM;
    }
    void endedWhileCopying()
    {
        QFETCH(int, signal);
        QFETCH(int, exitCode);
        const QString file = dir->filePath(QStringLiteral("doc.bin"));
        const QByteArray bytes = QByteArray("first page") + QByteArray(40 * 1024 * 1024, 'z');
        writeFile(file, bytes);
        QProcess editor;
        editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        editor.start(editorProcess(), {file, QStringLiteral("hold")});
        QVERIFY2(editor.waitForStarted(), qPrintable(editor.errorString()));
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += editor.readAllStandardOutput()).contains('\n'), 60000);
        QCOMPARE(said, QByteArray("copying first page\n"));
        const QStringList during = namesIn(dir->path());
        QCOMPARE(during.size(), 2);
        QVERIFY2(during[0].startsWith(QStringLiteral(".morvanex-open-")), qPrintable(during[0]));
        QCOMPARE(during[1], QStringLiteral("doc.bin"));
        QCOMPARE(::kill(pid_t(editor.processId()), signal), 0);
        QVERIFY(editor.waitForFinished(60000));
        if (exitCode < 0) {
            QCOMPARE(editor.exitStatus(), QProcess::CrashExit);
            QCOMPARE(namesIn(dir->path()), during);
        } else {
            QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
            QCOMPARE(editor.exitCode(), exitCode);
            QCOMPARE(namesIn(dir->path()), QStringList{QStringLiteral("doc.bin")});
        }

        AppFixture again({file});
        QVERIFY(again.start());
        QVERIFY(again.form()->session().awaitComplete());
        QVERIFY(again.services.messages.isEmpty());
        QVERIFY(!again.form()->documentState().isModified());
        QCOMPARE(namesIn(dir->path()), QStringList({"doc.bin", "doc.bin.temp", "doc.bin.temp.undo"}));
        QVERIFY(readFile(file + QStringLiteral(".temp")) == bytes);
    }

    // The editor killed between two edits: the next start recovers them, and Undo takes
    // them back one step at a time to the file's own bytes, the document unmodified again.
    void killedBetweenEditsThenUndone_data()
    {
        QTest::addColumn<int>("killAfter");
        QTest::newRow("after the first edit") << 1;
        QTest::newRow("after four edits") << 4;
        QTest::newRow("after nine edits") << 9;
    }
    void killedBetweenEditsThenUndone()
    {
        QFETCH(int, killAfter);
        constexpr int Edits = 10;
        const QString file = dir->filePath(QStringLiteral("doc.bin"));
        QByteArray original;
        for (int i = 0; i < 64; ++i)
            original += char('a' + i % 26);
        writeFile(file, original);

        QProcess editor;
        editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        editor.start(editorProcess(), {file, QStringLiteral("steps"), QString::number(Edits)});
        QVERIFY2(editor.waitForStarted(), qPrintable(editor.errorString()));
        QByteArray said;
        const QByteArray awaited = "edited " + QByteArray::number(killAfter) + '\n';
        QTRY_VERIFY_WITH_TIMEOUT((said += editor.readAllStandardOutput()).contains(awaited), 60000);
        QCOMPARE(::kill(pid_t(editor.processId()), SIGKILL), 0);
        QVERIFY(editor.waitForFinished(60000));
        QCOMPARE(editor.exitStatus(), QProcess::CrashExit);
        const QByteArray left = readFile(file + QStringLiteral(".temp"));
        int edited = 0; // the edits the working copy holds: the kill may come after the next
        while (edited < Edits && left[2 * edited] == char(0xa0 + (edited + 1) % 10))
            ++edited;
        QVERIFY(edited >= killAfter);

        AppFixture again({file});
        again.services.choices << QStringLiteral("&Recover");
        QVERIFY(again.start());
        TForm1 *form = again.form();
        QCOMPARE(form->documentState().modified, QByteArray("undryshu"));
        auto *undo = form->findChild<QAction *>(QStringLiteral("undom"));
        QVERIFY(undo);
        int undone = 0;
        while (undo->isEnabled() && undone <= Edits) {
            undo->trigger();
            ++undone;
            QByteArray expected = left;
            for (int k = edited - undone; k < edited; ++k)
                expected[2 * k] = original[2 * k];
            QCOMPARE(readFile(file + QStringLiteral(".temp")), expected);
        }
        QCOMPARE(undone, edited);
        QCOMPARE(readFile(file + QStringLiteral(".temp")), original);
        QCOMPARE(form->documentState().modified, QByteArray("kurgjo"));
        QCOMPARE(readFile(file), original);
    }

    // Another program changes the file between the kill and the next start. The
    // recovery's question says so, and Save after Recover asks before the other
    // program's version is replaced, as it does for a change while the file is open. On an
    // exFAT stick, which keeps no extended attributes, the working copy keeps no state of
    // the file: whether it changed cannot be told, and Save asks in any case.
    void changedBeforeRecovery_data()
    {
        QTest::addColumn<bool>("stick");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("saveChoice"); // "" when Save asks nothing
        QTest::addColumn<QByteArray>("fileAfter");
        QTest::addColumn<QByteArray>("backupAfter");
        QTest::newRow("written in place, No") << false << "write" << "&No" << QByteArray("THEIRS!!")
                                              << QByteArray("<missing>");
        QTest::newRow("written in place, Yes") << false << "write" << "&Yes" << QByteArray("\xffriginal")
                                               << QByteArray("THEIRS!!");
        QTest::newRow("replaced, No") << false << "replace" << "&No" << QByteArray("THEIRS") << QByteArray("<missing>");
        QTest::newRow("made longer, No") << false << "append" << "&No" << QByteArray("original THEIRS")
                                         << QByteArray("<missing>");
        QTest::newRow("touched, No") << false << "touch" << "&No" << QByteArray("original") << QByteArray("<missing>");
        QTest::newRow("untouched") << false << "none" << "" << QByteArray("\xffriginal") << QByteArray("original");
        QTest::newRow("exFAT, written in place, No") << true << "write" << "&No" << QByteArray("THEIRS!!")
                                                     << QByteArray("<missing>");
        QTest::newRow("exFAT, untouched, Yes") << true << "none" << "&Yes" << QByteArray("\xffriginal")
                                               << QByteArray("original");
    }
    void changedBeforeRecovery()
    {
        QFETCH(bool, stick);
        QFETCH(QString, change);
        QFETCH(QString, saveChoice);
        QFETCH(QByteArray, fileAfter);
        QFETCH(QByteArray, backupAfter);
        TestMounts mounts;
        QString folder = dir->path();
        if (stick) {
            folder = dir->filePath(QStringLiteral("stick"));
            if (!mounts.exfat(folder, dir->filePath(QStringLiteral("stick.img")), 32 << 20))
                QSKIP(qPrintable(mounts.error));
        }
        const QString file = folder + QStringLiteral("/doc.bin");
        const QString copy = file + QStringLiteral(".temp");
        writeFile(file, "original");
        editAndKill(file);
        QCOMPARE(readFile(copy), QByteArray("\xffriginal"));

        const QByteArray native = QFile::encodeName(file);
        if (change == QLatin1String("write")) {
            QFile other(file);
            QVERIFY(other.open(QIODevice::ReadWrite));
            QCOMPARE(other.write("THEIRS!!"), qint64(8));
        } else if (change == QLatin1String("replace")) {
            writeFile(file + QStringLiteral(".new"), "THEIRS");
            QCOMPARE(::rename(native.constData() + QByteArray(".new"), native.constData()), 0);
        } else if (change == QLatin1String("append")) {
            QFile other(file);
            QVERIFY(other.open(QIODevice::Append));
            QCOMPARE(other.write(" THEIRS"), qint64(7));
        } else if (change == QLatin1String("touch")) {
            const struct timespec times[2] = {{0, UTIME_NOW}, {1700000000, 0}};
            QCOMPARE(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
        }
        const QByteArray theirs = readFile(file);

        const QString lastChanged = QFileInfo(copy).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        AppFixture again({file});
        again.services.choices << QStringLiteral("&Recover");
        QVERIFY(again.start());
        QCOMPARE(again.services.messages.size(), 1);
        QString question = QStringLiteral("doc.bin.temp holds changes that were not saved (last changed ")
            + lastChanged + QStringLiteral(").");
        if (stick)
            question += QStringLiteral("\rWhether doc.bin was changed on disk since these changes were made "
                                       "cannot be told; Save will ask before replacing it.");
        else if (change != QLatin1String("none"))
            question += QStringLiteral("\rdoc.bin was changed on disk since these changes were made; "
                                       "Save will ask before replacing it.");
        QCOMPARE(again.services.messages[0].text, question);
        QCOMPARE(again.services.messages[0].defaultButton, 0);
        QCOMPARE(readFile(file), theirs);

        if (!saveChoice.isEmpty())
            again.services.choices << saveChoice;
        again.form()->majemenbClick();
        if (saveChoice.isEmpty()) {
            QCOMPARE(again.services.messages.size(), 1);
        } else {
            QCOMPARE(again.services.messages.size(), 2);
            const ScriptedUserServices::Message &asked = again.services.messages[1];
            QCOMPARE(asked.text, (stick ? QStringLiteral("doc.bin may have been changed")
                                        : QStringLiteral("doc.bin was changed"))
                                     + QStringLiteral(" on disk since it was opened. Save anyway? "
                                                      "The version on disk will become doc.bin.bak."));
            QCOMPARE(asked.buttonTexts, QStringList({"&Yes", "&No"}));
            QCOMPARE(asked.defaultButton, 1);
        }
        QCOMPARE(readFile(file), fileAfter);
        QCOMPARE(readFile(file + QStringLiteral(".bak")), backupAfter);
        QCOMPARE(readFile(copy), QByteArray("\xffriginal"));
        QCOMPARE(again.form()->documentState().modified == "undryshu", saveChoice == QLatin1String("&No"));
    }

    // A name that is not valid UTF-8, as a damaged disk or another system leaves them:
    // given on the command line, the file opens under the bytes it has, its working copy,
    // backup and recovery keep those bytes, and every text shows the bytes that are no
    // text as U+FFFD. Nothing is made under another name.
    void damagedNames_data()
    {
        QTest::addColumn<QByteArray>("folderName"); // "" for the test's own folder
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shownName");
        QTest::newRow("0xFF") << QByteArray() << QByteArray("bad\xffname.bin")
                              << QStringLiteral("bad\ufffdname.bin");
        QTest::newRow("a sequence cut short") << QByteArray() << QByteArray("x\xc3(y.bin")
                                              << QStringLiteral("x\ufffd(y.bin");
        QTest::newRow("Latin-1 and a sequence cut off at the end")
            << QByteArray() << QByteArray("caf\xe9 \xe2\x82") << QStringLiteral("caf\ufffd \ufffd\ufffd");
        QTest::newRow("a surrogate in UTF-8") << QByteArray() << QByteArray("s\xed\xa0\x80.bin")
                                              << QStringLiteral("s\ufffd\ufffd\ufffd.bin");
        QTest::newRow("in a folder of a damaged name") << QByteArray("dir\xfe") << QByteArray("\xff.bin")
                                                       << QStringLiteral("\ufffd.bin");
    }
    void damagedNames()
    {
        QFETCH(QByteArray, folderName);
        QFETCH(QByteArray, name);
        QFETCH(QString, shownName);
        QByteArray folder = QFile::encodeName(dir->path());
        QString shownFolder = dir->path();
        if (!folderName.isEmpty()) {
            folder += '/' + folderName;
            shownFolder += QLatin1Char('/') + QString::fromUtf8(folderName);
            QCOMPARE(::mkdir(folder.constData(), 0755), 0);
        }
        const QByteArray file = folder + '/' + name;
        QVERIFY(writeNative(file, "original"));

        // Opened from the command line, edited, and killed.
        {
            NativeArguments arguments;
            QProcess editor;
            editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            arguments.start(editor, editorProcess(), {file, "edit"});
            QVERIFY2(editor.waitForStarted(), qPrintable(editor.errorString()));
            QByteArray said;
            QTRY_VERIFY_WITH_TIMEOUT((said += editor.readAllStandardOutput()).contains('\n'), 60000);
            QCOMPARE(said, QByteArray("ready undryshu\n"));
            QCOMPARE(readNative(file + ".temp"), QByteArray("\xffriginal"));
            QCOMPARE(::kill(pid_t(editor.processId()), SIGKILL), 0);
            QVERIFY(editor.waitForFinished(60000));
        }
        QCOMPARE(namesInNative(folder), QList<QByteArray>({name, name + ".temp", name + ".temp.undo"}));

        // Started again on it: the question names the working copy as the user can read it.
        struct stat copyStatus {};
        QCOMPARE(::stat((file + ".temp").constData(), &copyStatus), 0);
        const QString lastChanged =
            QDateTime::fromSecsSinceEpoch(copyStatus.st_mtim.tv_sec).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        const char *argv[] = {"morvanex", file.constData(), nullptr};
        AppFixture again(CommandLine::decode(2, argv));
        again.services.choices << QStringLiteral("&Recover");
        QVERIFY(again.start());
        QCOMPARE(again.services.messages.size(), 1);
        QCOMPARE(again.services.messages[0].text,
                 shownName + QStringLiteral(".temp holds changes that were not saved (last changed ") + lastChanged
                     + QStringLiteral(")."));
        // Recovered changes are unsaved: the caption marks them.
        QCOMPARE(again.form()->windowTitle(),
                 QStringLiteral("Morvanex - *") + shownFolder + QLatin1Char('/') + shownName);

        // Saved: the file and its backup under the file's own bytes.
        again.form()->majemenbClick();
        QCOMPARE(again.services.messages.size(), 1);
        QCOMPARE(readNative(file), QByteArray("\xffriginal"));
        QCOMPARE(readNative(file + ".bak"), QByteArray("original"));
        QVERIFY(again.form()->session().write(1, "R", 1).ok());
        again.form()->setModifiedMarker("undryshu");
        again.services.answers << UserServices::Answer::Yes;
        QVERIFY(again.form()->endOfSession(true));
        QCOMPARE(again.services.messages.value(1).text, QStringLiteral("Save changes to ") + shownName
                                                            + QStringLiteral(" ?"));
        QCOMPARE(readNative(file), QByteArray("\xffRiginal"));
        QCOMPARE(readNative(file + ".bak"), QByteArray("\xffriginal"));

        // Closed, the working copy goes; nothing was made under any other name.
        again.windows.reset();
        QCOMPARE(namesInNative(folder), QList<QByteArray>({name, name + ".bak"}));
    }
};

QTEST_MAIN(TestEnding)
#include "tst_ending.moc"
