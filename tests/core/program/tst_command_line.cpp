// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include "core/program/command_line.h"
#include "platform/native_path.h"

using CommandLine::Request;

// Follows a command line through three steps: decode turns argv into strings, parse turns those
// into a Request, and reply turns the Request into output text and an exit code. The steps hand
// back values instead of printing or exiting, so the answers can be compared without starting a
// process. The table drives parse and reply together, while decode has its own case.
class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    // Each row: the arguments after the program's name, what they ask for, and what the
    // program prints and returns when it answers without a window.
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("problem"); // the first line on the standard error

        // The kinds go into the table as int, so the enum needs no metatype declaration, and
        // parse() converts the result the same way before comparing.
        const int start = int(Request::Kind::Start);
        const int help = int(Request::Kind::Help);
        const int version = int(Request::Kind::Version);
        const int refused = int(Request::Kind::Refused);
        QTest::newRow("nothing") << QStringList{} << start << "" << 0 << "";
        QTest::newRow("a file") << QStringList{"data.bin"} << start << "data.bin" << 0 << "";
        QTest::newRow("a device") << QStringList{"/dev/sdb1"} << start << "/dev/sdb1" << 0 << "";
        // A single dash does not make an option, apart from -h, so this opens a file of that name.
        QTest::newRow("a file named like a toolkit option")
            << QStringList{"-reverse"} << start << "-reverse" << 0 << "";
        QTest::newRow("a lone dash is a file") << QStringList{"-"} << start << "-" << 0 << "";
        // The double dash ends the options and is itself dropped; what follows is a name even if
        // it starts with dashes.
        QTest::newRow("a dashed name after --")
            << QStringList{"--", "-x.bin"} << start << "-x.bin" << 0 << "";
        QTest::newRow("an option's name after --")
            << QStringList{"--", "--help"} << start << "--help" << 0 << "";
        QTest::newRow("a file, then --") << QStringList{"a.bin", "--"} << start << "a.bin" << 0 << "";
        QTest::newRow("--help") << QStringList{"--help"} << help << "" << 0 << "";
        QTest::newRow("-h") << QStringList{"-h"} << help << "" << 0 << "";
        // Help wins over the file, and the path comes back empty.
        QTest::newRow("help beside a file") << QStringList{"a.bin", "--help"} << help << "" << 0 << "";
        QTest::newRow("--version") << QStringList{"--version"} << version << "" << 0 << "";
        QTest::newRow("an unknown option")
            << QStringList{"--frobnicate"} << refused << "" << 2
            << "morvanex: unknown option '--frobnicate'";
        // The argument is matched whole, so the value makes it unknown, and the message quotes it
        // with the value.
        QTest::newRow("an option with a value it does not take")
            << QStringList{"--version=2"} << refused << "" << 2
            << "morvanex: unknown option '--version=2'";
        // The refusal wins although help comes first, so help must not be granted before the
        // remaining arguments are looked at.
        QTest::newRow("an unknown option beside help")
            << QStringList{"--help", "--frobnicate"} << refused << "" << 2
            << "morvanex: unknown option '--frobnicate'";
        QTest::newRow("two files") << QStringList{"a.bin", "b.bin"} << refused << "" << 2
            << "morvanex: one file or device at a time, not 2";
        // Toolkit options have no meaning here: both words count as file names, which makes two.
        QTest::newRow("toolkit options with a value")
            << QStringList{"-style", "fusion"} << refused << "" << 2
            << "morvanex: one file or device at a time, not 2";
        QTest::newRow("two files after --") << QStringList{"--", "a", "-b"} << refused << "" << 2
            << "morvanex: one file or device at a time, not 2";
        // An empty argument is a name that cannot be opened, unlike no argument at all, which
        // starts the program without a file.
        QTest::newRow("an empty name") << QStringList{""} << refused << "" << 2
            << "morvanex: an empty file name";
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, kind);
        QFETCH(QString, path);
        QFETCH(int, exitCode);
        QFETCH(QString, problem);

        const Request request = CommandLine::parse(arguments);
        QCOMPARE(int(request.kind), kind);
        QCOMPARE(request.path, path);

        const CommandLine::Reply reply = CommandLine::reply(request);
        QCOMPARE(reply.exitCode, exitCode);
        switch (request.kind) {
        case Request::Kind::Start:
            QVERIFY(reply.standardOutput.isEmpty());
            QVERIFY(reply.standardError.isEmpty());
            break;
        case Request::Kind::Help:
            QCOMPARE(reply.standardOutput, CommandLine::usage());
            QVERIFY(reply.standardError.isEmpty());
            break;
        case Request::Kind::Version:
            // EXPECTED_VERSION has to be defined as a string literal, since it is joined to its
            // neighbours at compile time.
            QCOMPARE(reply.standardOutput, QStringLiteral("Morvanex " EXPECTED_VERSION "\n"));
            QVERIFY(reply.standardError.isEmpty());
            break;
        case Request::Kind::Refused:
            // The reason, then the usage, all on the standard error.
            QVERIFY(reply.standardOutput.isEmpty());
            // The problem column holds the message without line breaks; the blank line before the
            // usage is added here.
            QCOMPARE(reply.standardError, problem + QStringLiteral("\n\n") + CommandLine::usage());
            break;
        }
    }

    // The usage names what the program opens, its options and where its setting lives.
    void usageExplainsItself()
    {
        const QString usage = CommandLine::usage();
        QVERIFY(usage.startsWith(QStringLiteral("Usage: morvanex [FILE | DEVICE]\n")));
        // The word searched for is also the failure message, so a failing run names what the usage
        // lacks.
        for (const char *needle : {"--help", "--version", "  --  ", ".temp", ".bak", "/dev/",
                                   "permission", "Morvanex.ini"})
            QVERIFY2(usage.contains(QLatin1String(needle)), needle);
        // Limits each line to 80 UTF-16 units, not counting its line break.
        for (const QString &line : usage.split(QLatin1Char('\n')))
            QVERIFY2(line.size() <= 80, qPrintable(line));
    }

    // The program's own name is not an argument; names decode as file names do, and a
    // name that is not valid UTF-8 keeps its bytes.
    void decode()
    {
        // The second name holds valid UTF-8. The third does not: ff cannot occur in UTF-8, and c3
        // needs a continuation byte where a parenthesis follows. The closing null is not part of
        // the count of 4 passed below.
        const char *argv[] = {"/usr/bin/morvanex", "-reverse", "d\xc3\xa9j\xc3\xa0.bin", "bad\xffname\xc3(.bin", nullptr};
        const QStringList decoded = CommandLine::decode(4, argv);
        QCOMPARE(decoded.mid(0, 2), QStringList({"-reverse", QStringLiteral("d\u00e9j\u00e0.bin")}));
        // Index 2 matches argv[3] because the program's name is dropped. nativePath must return
        // the exact bytes so that the file can still be found, while shownText puts U+FFFD in
        // place of each bad byte and is fit only for display.
        QCOMPARE(nativePath(decoded[2]), QByteArray(argv[3]));
        QCOMPARE(shownText(decoded[2]), QStringLiteral("bad\ufffdname\ufffd(.bin"));
        QCOMPARE(CommandLine::decode(1, argv), QStringList());
        // With a count of 0 there is not even a program name to skip, and the result must still be
        // an empty list.
        QCOMPARE(CommandLine::decode(0, argv), QStringList());
    }
};

// Runs with a QCoreApplication and no GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
