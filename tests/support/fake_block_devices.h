// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A device tree and device folder of the shape the kernel gives, written by the test.
class FakeBlockDevices
{
public:
    FakeBlockDevices() : sys(dir.filePath(QStringLiteral("sys"))), dev(dir.filePath(QStringLiteral("dev")))
    {
        QDir().mkpath(sys + QStringLiteral("/block"));
        QDir().mkpath(dev + QStringLiteral("/disk/by-label"));
    }

    // A whole disk (disk empty) or a partition of disk, of size bytes.
    void device(const QString &name, quint64 bytes, const QString &disk = {}, bool ro = false,
                bool node = true)
    {
        // A partition's folder sits inside its disk's, so sda1 of sda goes to sys/block/sda/sda1.
        const QString folder = disk.isEmpty() ? sys + QStringLiteral("/block/") + name
                                              : sys + QStringLiteral("/block/") + disk + QLatin1Char('/') + name;
        QDir().mkpath(folder);
        // The size is written in 512-byte sectors, rounded down: 1048576 bytes give 2048, and 1000
        // bytes give 1.
        write(folder + QStringLiteral("/size"), QByteArray::number(bytes / 512) + '\n');
        write(folder + QStringLiteral("/ro"), ro ? "1\n" : "0\n");
        if (disk.isEmpty())
            write(folder + QStringLiteral("/removable"), "0\n");
        else
            write(folder + QStringLiteral("/partition"), "1\n");
        // The node is an empty regular file; without it the device appears in the sys tree only.
        if (node)
            write(dev + QLatin1Char('/') + name, {});
    }

    void label(const QString &linkName, const QString &name)
    {
        // The target is relative to the link's own folder: from dev/disk/by-label, ../../sda1
        // leads to dev/sda1.
        QFile::link(QStringLiteral("../../") + name, dev + QStringLiteral("/disk/by-label/") + linkName);
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
    }

    // Must stay declared before sys and dev, whose initializers take their paths from it; its
    // destruction removes the whole tree.
    QTemporaryDir dir;
    QString sys;
    QString dev;
};
