// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Disk images made by the system's own tools, for the structure tests: a GPT or an MBR
// disk with file systems written into its partitions.

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>

#include "support/sparse_image.h"
#include "support/system_tool.h"

namespace DiskImages {

inline bool makeFile(const QString &path, qint64 size)
{
    return writeSparseImage(path, size, {});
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

namespace DiskImages {

// A file system that the disk of makeDiskWithFileSystems holds.
struct MadeFileSystem {
    const char *type; // as blkid names it
    qint64 offset;
    qint64 size;
    const char *label;
};

// Partitions 1 to 3 of that disk (a GPT of 64 MiB): ext4, FAT and NTFS.
inline constexpr MadeFileSystem ThreeFileSystems[] = {
    {"ext4", 2048 * 512, 24 << 20, "lost-ext4"},
    {"vfat", (2048 + 24 * 2048) * 512, 16 << 20, "LOSTFAT"},
    {"ntfs", (2048 + 40 * 2048) * 512, 16 << 20, "lost-ntfs"},
};
inline constexpr qint64 ThreeFileSystemsDiskSize = 64 << 20;

// Makes that disk at disk, the file systems made first in folder; what went wrong, empty
// when all did, "not installed: <tool>" when a tool is missing.
inline QString makeDiskWithFileSystems(const QString &folder, const QString &disk)
{
    if (!makeFile(disk, ThreeFileSystemsDiskSize))
        return QStringLiteral("cannot make ") + disk;
    const QList<std::pair<QString, QStringList>> steps = {
        {QStringLiteral("sgdisk"), {QStringLiteral("-n"), QStringLiteral("1:2048:+24M"), QStringLiteral("-n"),
                                    QStringLiteral("2:0:+16M"), QStringLiteral("-n"), QStringLiteral("3:0:+16M"), disk}},
        {QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-L"),
                                       QStringLiteral("lost-ext4"), folder + QStringLiteral("/fs0.img")}},
        {QStringLiteral("mkfs.fat"), {QStringLiteral("-n"), QStringLiteral("LOSTFAT"), folder + QStringLiteral("/fs1.img")}},
        {QStringLiteral("mkntfs"), {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-Q"), QStringLiteral("-L"),
                                    QStringLiteral("lost-ntfs"), folder + QStringLiteral("/fs2.img")}},
    };
    for (int i = 0; i < 3; ++i) {
        if (!makeFile(folder + QStringLiteral("/fs%1.img").arg(i), ThreeFileSystems[i].size))
            return QStringLiteral("cannot make the file system images");
    }
    for (const auto &[program, arguments] : steps) {
        const ToolRun run = runSystemTool(program, arguments);
        if (!run.installed)
            return QStringLiteral("not installed: ") + program;
        if (!run.succeeded())
            return QString::fromLocal8Bit(run.report());
    }
    for (int i = 0; i < 3; ++i) {
        const QString fs = folder + QStringLiteral("/fs%1.img").arg(i);
        if (!placeAt(disk, fs, ThreeFileSystems[i].offset) || !QFile::remove(fs))
            return QStringLiteral("cannot place ") + fs;
    }
    return QString();
}

// Zeroes the partition table at both ends of that disk: the protective MBR, the GPT
// headers and their entries.
inline bool zeroPartitionTable(const QString &disk)
{
    QFile file(disk);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray start(2048 * 512, '\0');
    const QByteArray end(33 * 512, '\0');
    return file.write(start) == start.size() && file.seek(file.size() - end.size()) && file.write(end) == end.size();
}

} // namespace DiskImages
