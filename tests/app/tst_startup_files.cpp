// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "support/file_helpers.h"

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

bool isOrdinaryFile(const QString &path)
{
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isPipe(const QString &path)
{
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// Ends the program it was given when it goes, however the test ends: a start held by a
// named pipe is killed, never left behind.
struct KilledAtEnd {
    QProcess &process;
    ~KilledAtEnd()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished(30000);
    }
};

} // namespace

// The files the program reads at start (its settings beside it, the list of recent
// documents and the view settings in the configuration folder) never hold the start up:
// a named pipe at one of those names is passed over as no file of the program's, and the
// program starts and opens the file it was given.
class TestStartupFiles : public QObject
{
    Q_OBJECT
private slots:
    void namedPipeAtAStartupFile_data()
    {
        QTest::addColumn<QString>("where"); // "program" beside the executable, "config"
        QTest::addColumn<QString>("name");
        QTest::newRow("the settings file") << "program" << "Morvanex.ini";
        QTest::newRow("the list of recent documents") << "config" << "recent-documents";
        QTest::newRow("the view settings") << "config" << "morvanex-view.ini";
    }
    void namedPipeAtAStartupFile()
    {
        QFETCH(QString, where);
        QFETCH(QString, name);
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // The program in a folder of its own, so that its settings file lies beside it
        // there and not beside the build's executable that other tests start.
        const QString programFolder = work.filePath(QStringLiteral("program"));
        const QString configFolder = work.filePath(QStringLiteral("config/Morvanex/Morvanex"));
        QVERIFY(QDir().mkpath(programFolder));
        QVERIFY(QDir().mkpath(configFolder));
        const QString program = programFolder + QStringLiteral("/morvanex");
        if (::link(MORVANEX_EXECUTABLE, native(program).constData()) != 0)
            QVERIFY(QFile::copy(QStringLiteral(MORVANEX_EXECUTABLE), program));
        const QString pipe = (where == QLatin1String("program") ? programFolder : configFolder) + QLatin1Char('/') + name;
        QCOMPARE(::mkfifo(native(pipe).constData(), 0600), 0);
        const QString file = work.filePath(QStringLiteral("doc.bin"));
        writeFile(file, "a document");

        QProcess editor;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), work.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), work.filePath(QStringLiteral("cache")));
        editor.setProcessEnvironment(env);
        editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        editor.start(program, {file});
        QVERIFY2(editor.waitForStarted(30000), qPrintable(editor.errorString()));
        const KilledAtEnd ending{editor};
        // Once started, the program opens the file and puts it at the top of the list of
        // recent documents; a start held by the pipe never gets there, and the wait ends
        // in failure.
        const QString recent = configFolder + QStringLiteral("/recent-documents");
        QTRY_VERIFY_WITH_TIMEOUT(isOrdinaryFile(recent) && readFile(recent).contains(native(file)), 60000);
        QCOMPARE(editor.state(), QProcess::Running);
        if (name != QLatin1String("recent-documents"))
            QVERIFY(isPipe(pipe)); // passed over, neither read nor replaced
    }
};

QTEST_GUILESS_MAIN(TestStartupFiles)
#include "tst_startup_files.moc"
