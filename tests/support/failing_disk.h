// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <sys/mount.h>
#include <unistd.h>

#include "support/loop_device.h"

// A real block device with bad sectors: a loop device over a file of a FUSE file system of
// the test's own (morvanex_failing_fs, mounted on a folder the test chooses) whose reads fail
// with EIO wherever they touch one of the chosen byte ranges. Everything is undone when the
// object goes. Where it cannot be made (not root, no /dev/fuse, no loop driver), make() says
// why in `error` and the test skips with that reason.
class FailingDisk
{
public:
    FailingDisk() = default;
    FailingDisk(const FailingDisk &) = delete;
    FailingDisk &operator=(const FailingDisk &) = delete;
    ~FailingDisk()
    {
        loop.detach();
        if (!m_mountPoint.isEmpty())
            ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
    }

    // backing: the disk's bytes, a file the test wrote; bad: [from, to) byte ranges that fail;
    // folder: an empty folder of the test's own for the mount.
    bool make(const QString &backing, const QList<QPair<qint64, qint64>> &bad, const QString &folder)
    {
        if (::geteuid() != 0) {
            error = QStringLiteral("a FUSE file system under a loop device can only be made as root");
            return false;
        }
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
            error = QStringLiteral("no FUSE device (/dev/fuse is missing)");
            return false;
        }
        if (!QDir().mkpath(folder)) {
            error = QStringLiteral("cannot make ") + folder;
            return false;
        }
        QStringList ranges;
        for (const auto &[from, to] : bad)
            ranges << QString::number(from) + QLatin1Char('-') + QString::number(to);
        if (ranges.isEmpty())
            ranges << QStringLiteral("0-0");
        if (!runTool(QStringLiteral(MORVANEX_FAILING_FS), {backing, ranges.join(QLatin1Char(',')), folder}, &error))
            return false;
        m_mountPoint = folder;
        LoopOptions options;
        options.readOnly = true;
        if (!loop.attach(folder + QStringLiteral("/disk"), options)) {
            error = loop.error;
            return false;
        }
        return true;
    }

    LoopDevice loop;
    QString error;

private:
    QString m_mountPoint;
};
