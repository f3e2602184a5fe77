// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "core/program/command_line.h"
#include "support/file_helpers.h"
#include "support/native_files.h"

// The program itself as a user starts it: what it prints and returns for its options, and
// the file it opens for names that look like options.
class TestExecutable : public QObject
{
    Q_OBJECT
private:
    NativeTemporaryDir m_dir;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        return env;
    }

private slots:
    void answersWithoutWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");
        const QString usage = CommandLine::usage();
        QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << "";
        QTest::newRow("--version") << QStringList{"--version"} << 0
                                   << "Morvanex " EXPECTED_VERSION "\n" << "";
        QTest::newRow("an unknown option") << QStringList{"--frobnicate"} << 2 << ""
            << "morvanex: unknown option '--frobnicate'\n\n" + usage;
        QTest::newRow("two files") << QStringList{"a.bin", "b.bin"} << 2 << ""
            << "morvanex: one file or device at a time, not 2\n\n" + usage;
    }
    void answersWithoutWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(QString, error);
        QProcess program;
        program.setProcessEnvironment(environment());
        program.start(QStringLiteral(MORVANEX_EXECUTABLE), arguments);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardOutput()), output);
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), error);
        QCOMPARE(program.exitCode(), exitCode);
    }

    // A file whose name the toolkit would take for one of its options, or that starts with
    // a dash, is opened as the document: its working copy appears beside it.
    void opensFilesNamedLikeOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::newRow("-reverse") << QStringList{"-reverse"} << "-reverse";
        QTest::newRow("-- then a dashed name") << QStringList{"--", "--help"} << "--help";
    }
    void opensFilesNamedLikeOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        NativeTemporaryDir work;
        writeFile(work.filePath(file), "bytes of a file with an odd name");
        QProcess program;
        program.setProcessEnvironment(environment());
        program.setWorkingDirectory(work.path());
        program.start(QStringLiteral(MORVANEX_EXECUTABLE), arguments);
        QVERIFY(program.waitForStarted(30000));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(work.filePath(file + QStringLiteral(".temp"))),
                                 30000);
        QCOMPARE(program.state(), QProcess::Running);
        program.kill();
        QVERIFY(program.waitForFinished(30000));
    }

    // A file whose name is not valid UTF-8 opens under the bytes it has: its working copy
    // appears beside it, under those bytes and ".temp".
    void opensANameThatIsNoText()
    {
        NativeTemporaryDir work;
        const QByteArray file = QFile::encodeName(work.path()) + "/bad\xffname\xc3(.bin";
        QVERIFY(writeNative(file, "bytes of a file from a damaged disk"));
        NativeArguments arguments;
        QProcess program;
        program.setProcessEnvironment(environment());
        arguments.start(program, QStringLiteral(MORVANEX_EXECUTABLE), {file});
        QVERIFY(program.waitForStarted(30000));
        QTRY_COMPARE_WITH_TIMEOUT(readNative(file + ".temp"), QByteArray("bytes of a file from a damaged disk"),
                                  30000);
        QCOMPARE(program.state(), QProcess::Running);
        program.kill();
        QVERIFY(program.waitForFinished(30000));
    }
};

QTEST_GUILESS_MAIN(TestExecutable)
#include "tst_executable.moc"
