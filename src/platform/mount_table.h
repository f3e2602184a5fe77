// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Where a file system is mounted from a block device.
struct MountedFileSystem {
    QString number;     // the device's number, "major:minor"
    QString mountPoint;
};

// A line of a mount table (mountinfo format).
struct MountEntry {
    QString number;     // of the device the file system says it is on, "major:minor"
    QString mountPoint;
    QString source;     // what it was mounted from, as the mount names it ("/dev/sdb1")
};
// The mounts of the table at mountInfo, in its order; none when it cannot be read. (The
// kernel's tables say they are empty to stat: they are read to their end.)
QList<MountEntry> readMountTable(const QString &mountInfo = QStringLiteral("/proc/self/mountinfo"));

// The first mount, in the mount table of this process (mountinfo format), of a file system
// on one of the devices numbered deviceNumbers ("major:minor"). Nothing when none of them
// is mounted or the table cannot be read.
std::optional<MountedFileSystem> findMount(const QStringList &deviceNumbers,
                                           const QString &mountInfo = QStringLiteral("/proc/self/mountinfo"));

// A mount point as mountinfo spells it, with its octal escapes decoded ("\040" is a space).
QString decodeMountPath(const QByteArray &field);
