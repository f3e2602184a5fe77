// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <unistd.h>

#include "support/sparse_image.h"
#include "support/system_tool.h"

// Runs a system tool to its end; false, with what went wrong in *error, when it cannot be
// started or does not succeed. out, when given, receives what it printed.
inline bool runTool(const QString &program, const QStringList &arguments, QString *error, QString *out = nullptr)
{
    QProcess process;
    const QString found = findSystemProgram(program);
    process.start(found.isEmpty() ? program : found, arguments);
    if (!process.waitForStarted()) {
        *error = program + QStringLiteral(" cannot be run: ") + process.errorString();
        return false;
    }
    process.waitForFinished(60000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(" failed: ")
            + QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return false;
    }
    if (out)
        *out = QString::fromLocal8Bit(process.readAllStandardOutput());
    return true;
}

// Writes a sparse 8 MiB image whose partition table holds one entry: type 0x83 from
// sector 2048, 8192 sectors long.
inline bool writePartitionedImage(const QString &path)
{
    QByteArray entry(16, '\0');
    entry[4] = char(0x83);
    const quint32 start = 2048, count = 8192;
    for (int i = 0; i < 4; ++i) {
        entry[8 + i] = char((start >> (8 * i)) & 0xff);
        entry[12 + i] = char((count >> (8 * i)) & 0xff);
    }
    return writeSparseImage(path, 8 << 20, {{446, entry}, {510, QByteArray("\x55\xaa", 2)}});
}

struct LoopOptions {
    int sectorSize = 0;      // the device's logical sector size; 0 keeps 512
    bool readOnly = false;   // the kernel refuses writes to the device
    bool partitions = false; // the partitions of the image's partition table show
};

// A real loop block device made by a test from an image file, detached when the object
// goes, whether the test passed or not. Making one needs root, the loop driver and
// losetup; when any of them is missing, attach() says why in `error`, and the test skips
// with that reason:
//
//     LoopDevice loop;
//     if (!loop.attach(image))
//         QSKIP(qPrintable(loop.error));
class LoopDevice
{
public:
    LoopDevice() = default;
    LoopDevice(const LoopDevice &) = delete;
    LoopDevice &operator=(const LoopDevice &) = delete;
    ~LoopDevice() { detach(); }

    bool attach(const QString &image, const LoopOptions &options = LoopOptions())
    {
        detach();
        if (::geteuid() != 0) {
            error = QStringLiteral("loop devices can only be made as root");
            return false;
        }
        if (!QFileInfo::exists(QStringLiteral("/dev/loop-control"))) {
            error = QStringLiteral("no loop driver (/dev/loop-control is missing; modprobe loop)");
            return false;
        }
        QStringList arguments{QStringLiteral("--find"), QStringLiteral("--show")};
        if (options.sectorSize > 0)
            arguments << QStringLiteral("--sector-size") << QString::number(options.sectorSize);
        if (options.readOnly)
            arguments << QStringLiteral("--read-only");
        if (options.partitions)
            arguments << QStringLiteral("--partscan");
        arguments << image;
        QString out;
        if (!run(QStringLiteral("losetup"), arguments, &out))
            return false;
        path = out.trimmed();
        name = QFileInfo(path).fileName();
        if (path.isEmpty()) {
            error = QStringLiteral("losetup named no device");
            return false;
        }
        // A kernel without partition-table support of its own is told the partitions
        // that partx reads from the table.
        if (options.partitions && partitionNames().isEmpty()
            && !run(QStringLiteral("partx"), {QStringLiteral("--add"), path}, nullptr)) {
            return false;
        }
        return true;
    }

    void detach()
    {
        if (path.isEmpty())
            return;
        // A device still held open (by the program under test) is detached by the kernel
        // once the last holder closes it.
        run(QStringLiteral("losetup"), {QStringLiteral("--detach"), path}, nullptr);
        path.clear();
        name.clear();
    }

    // The kernel names of the device's partitions, as the device tree shows them.
    QStringList partitionNames() const
    {
        QStringList names;
        const QDir dir(QStringLiteral("/sys/block/") + name);
        for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (QFileInfo::exists(dir.filePath(sub) + QStringLiteral("/partition")))
                names << sub;
        }
        return names;
    }

    QString path; // /dev/loopN
    QString name; // loopN
    QString error;

private:
    bool run(const QString &program, const QStringList &arguments, QString *out)
    {
        return runTool(program, arguments, &error, out);
    }
};
