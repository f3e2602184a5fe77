// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Disk images made by the system's own tools, for the structure tests: a GPT or an MBR
// disk with file systems written into its partitions.

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>

#include "support/system_tool.h"

namespace DiskImages {

inline bool makeFile(const QString &path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(size);
}

// Runs a tool; a tool that is not installed skips the test, one that fails fails it.
#define DISK_TOOL(program, ...)                                                                    \
    do {                                                                                           \
        const ToolRun run_ = runSystemTool(QStringLiteral(program), QStringList{__VA_ARGS__});      \
        if (!run_.installed)                                                                       \
            QSKIP(qPrintable(QStringLiteral(program) + QStringLiteral(" is not installed")));       \
        QVERIFY2(run_.succeeded(), run_.report().constData());                                     \
    } while (false)

// Copies the file system image fs into disk at byte offset.
inline bool placeAt(const QString &disk, const QString &fs, qint64 offset)
{
    QFile in(fs);
    QFile out(disk);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::ReadWrite) || !out.seek(offset))
        return false;
    const QByteArray bytes = in.readAll();
    return out.write(bytes) == bytes.size();
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The value after "label:" on the line of a tool's report that starts with label.
inline QString reported(const QByteArray &report, const QString &label)
{
    for (const QByteArray &line : report.split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.startsWith(label))
            return text.mid(label.size()).trimmed();
    }
    return QString();
}

} // namespace DiskImages
