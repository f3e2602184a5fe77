// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The program's command line: what the arguments ask for, and what the program prints
// and returns when it answers without opening a window.
namespace CommandLine {

struct Request {
    enum class Kind { Start, Help, Version, Refused };
    Kind kind = Kind::Start;
    QString path;    // the file or block device to open at start; empty for none
    QString problem; // why the arguments were refused
};

// arguments: the arguments after the program's own name, as the system passed them.
// "-h" and "--help" ask for help, "--version" for the version; any other argument that
// starts with "--" is refused. "--" ends the options, so every argument after it is a
// path even when it starts with "-". At most one path.
Request parse(const QStringList &arguments);

// The arguments after the program's name, decoded the way the system encodes file names;
// a name that is not valid UTF-8 keeps its bytes (see nativePath).
QStringList decode(int argc, const char *const *argv);

struct Reply {
    int exitCode = 0;
    QString standardOutput;
    QString standardError;
};

// What the program prints and returns for a request other than Start.
Reply reply(const Request &request);
// Prints the reply to the standard output and error; returns its exit code.
int answer(const Request &request);

QString usage();
QString versionLine();

} // namespace CommandLine
