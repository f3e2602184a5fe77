// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// A system tool that a test runs to its end, and what it printed on each channel.
struct ToolRun
{
    QString command;
    bool installed = true; // false: no such program on the PATH (the test skips, saying so)
    QString problem; // why it did not end by itself (not started, too slow, crashed)
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    bool succeeded() const { return problem.isEmpty() && exitCode == 0; }

    // The command, how it ended and all it printed, for the message of a failed check.
    QByteArray report() const
    {
        const QString ending = problem.isEmpty() ? QStringLiteral("exit code %1").arg(exitCode) : problem;
        return (command + QStringLiteral(": ") + ending).toLocal8Bit() + "\n" + out + err;
    }
};

// The path of a system program: on the PATH, or in /usr/sbin or /sbin, where Debian keeps
// the tools that make file systems and attach devices (not on a user's PATH); empty when
// it is nowhere.
inline QString findSystemProgram(const QString &program)
{
    const QString found = QStandardPaths::findExecutable(program);
    return found.isEmpty()
        ? QStandardPaths::findExecutable(program, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
        : found;
}

inline ToolRun runSystemTool(const QString &program, const QStringList &arguments, int timeoutMs = 60000,
                             const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    ToolRun run;
    run.command = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
    const QString path = findSystemProgram(program);
    if (path.isEmpty()) {
        run.installed = false;
        run.problem = QStringLiteral("not installed");
        return run;
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(path, arguments);
    if (!process.waitForStarted()) {
        run.problem = QStringLiteral("cannot be started: ") + process.errorString();
        return run;
    }
    if (!process.waitForFinished(timeoutMs)) {
        run.problem = QStringLiteral("did not end within %1 s").arg(timeoutMs / 1000);
        process.kill();
        process.waitForFinished();
    } else if (process.exitStatus() != QProcess::NormalExit) {
        run.problem = QStringLiteral("crashed");
    }
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The manual page at path as `man -l` shows it, 80 columns wide; the formatter's warnings
// (an unknown macro, a line that does not fit) are on the standard error.
inline ToolRun renderManualPage(const QString &path)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    return runSystemTool(QStringLiteral("man"), {QStringLiteral("--warnings"), QStringLiteral("-l"), path}, 60000, env);
}
