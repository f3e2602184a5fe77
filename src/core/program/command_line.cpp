// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/program/command_line.h"

#include <cstdio>

#include "core/program/program_version.h"
#include "platform/native_path.h"

namespace CommandLine {
namespace {

// Turns the arguments into one request, and a request into printed text and an exit code. decode
// makes the strings that parse reads, parse settles the request's kind, reply picks the texts for
// that kind and answer writes them out. A refusal carries its reason in problem, which reply
// prints ahead of the usage text.
Request refused(const QString &problem)
{
    Request request;
    request.kind = Request::Kind::Refused;
    request.problem = problem;
    return request;
}

} // namespace

Request parse(const QStringList &arguments)
{
    Request request;
    QStringList paths;
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        // Tested first, so that after "--" even "--help" is a path. A lone "-" is a path as well,
        // and so is an empty argument, which is refused further down.
        if (optionsEnded || argument == QLatin1String("-") || !argument.startsWith(QLatin1Char('-'))) {
            paths << argument;
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            // The first of the help and version options wins: "--version --help" stays Version.
            // The loop still runs on, so a later unknown option is noticed.
            if (request.kind == Request::Kind::Start)
                request.kind = Request::Kind::Help;
        } else if (argument == QLatin1String("--version")) {
            if (request.kind == Request::Kind::Start)
                request.kind = Request::Kind::Version;
        } else if (argument.startsWith(QLatin1String("--"))) {
            // Returns at once, so an unknown option outweighs a help or version option before it.
            return refused(QStringLiteral("unknown option '%1'").arg(argument));
        } else {
            // A single dash and a word: a file of that name (the toolkit's own options,
            // such as -reverse, are not taken from the command line).
            paths << argument;
        }
    }
    // Help and Version leave before the paths are checked: "--help a b" shows the help and is not
    // refused for its two paths.
    if (request.kind != Request::Kind::Start)
        return request;
    if (paths.size() > 1)
        return refused(QStringLiteral("one file or device at a time, not %1").arg(paths.size()));
    if (!paths.isEmpty()) {
        // An empty path in a request means that no document was named, so an empty argument must
        // not get through as one.
        if (paths.first().isEmpty())
            return refused(QStringLiteral("an empty file name"));
        request.path = paths.first();
    }
    return request;
}

QStringList decode(int argc, const char *const *argv)
{
    QStringList arguments;
    // Starts at 1 to skip the program's name; an argc of 0 or 1 gives an empty list.
    for (int i = 1; i < argc; ++i)
        arguments << pathFromNative(QByteArray(argv[i]));
    return arguments;
}

QString usage()
{
    return QStringLiteral(
        "Usage: morvanex [FILE | DEVICE]\n"
        "       morvanex [--] FILE\n"
        "\n"
        "Morvanex edits the raw bytes of a file or of a block device.\n"
        "\n"
        "A FILE opens through a working copy FILE.temp beside it; all edits go to the\n"
        "working copy, and Save keeps the previous content as FILE.bak.\n"
        "A DEVICE such as /dev/sdb or /dev/sdb1 opens as a device, one sector at a time.\n"
        "Reading a device needs read permission on it, writing needs write permission\n"
        "(root, or membership of the group that owns it, usually \"disk\").\n"
        "\n"
        "Options:\n"
        "  -h, --help     show this help and exit\n"
        "      --version  show the version and exit\n"
        "  --             what follows is a file name, even when it starts with \"-\"\n"
        "\n"
        "The interface language is kept in Morvanex.ini beside the program when its\n"
        "folder is writable, otherwise in the user's configuration folder\n"
        "(~/.config/Morvanex/Morvanex/).\n");
}

QString versionLine()
{
    return QStringLiteral("Morvanex ") + programVersion() + QLatin1Char('\n');
}

Reply reply(const Request &request)
{
    // Starts with exit code 0 and two empty texts, which Help and Version change only in
    // standardOutput.
    Reply r;
    switch (request.kind) {
    case Request::Kind::Help:
        r.standardOutput = usage();
        break;
    case Request::Kind::Version:
        r.standardOutput = versionLine();
        break;
    case Request::Kind::Refused:
        r.exitCode = 2;
        r.standardError = QStringLiteral("morvanex: ") + request.problem + QStringLiteral("\n\n") + usage();
        break;
    // Start gives an empty reply with exit code 0, the same code as Help, so the caller has to
    // tell them apart by the request's kind.
    case Request::Kind::Start:
        break;
    }
    return r;
}

int answer(const Request &request)
{
    const Reply r = reply(request);
    // The temporary byte array lives until the end of the statement, so the pointer stays valid
    // for the whole call.
    std::fputs(r.standardOutput.toLocal8Bit().constData(), stdout);
    std::fputs(r.standardError.toLocal8Bit().constData(), stderr);
    return r.exitCode;
}

} // namespace CommandLine
