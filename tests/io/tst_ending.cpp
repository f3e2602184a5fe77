#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

#include "app/tform1.h"
#include "support/app_fixture.h"
#include "support/file_helpers.h"

// How the editor ends when it is not closed by the user: a signal to a real editor process
// with a file open, then the editor started again on the same file.
class TestEnding : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> dir;

    static QString editorProcess()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/editor_process");
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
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
        QCOMPARE(namesIn(dir->path()), QStringList({"doc.bin", "doc.bin.temp"}));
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
};

QTEST_MAIN(TestEnding)
#include "tst_ending.moc"
