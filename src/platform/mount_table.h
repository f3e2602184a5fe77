// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Where a file system is mounted from a block device.
struct MountedFileSystem {
    QString number;     // the device's number, "major:minor"
    QString mountPoint;
};

// The first mount, in the mount table of this process (mountinfo format), of a file system
// on one of the devices numbered deviceNumbers ("major:minor"). Nothing when none of them
// is mounted or the table cannot be read.
std::optional<MountedFileSystem> findMount(const QStringList &deviceNumbers,
                                           const QString &mountInfo = QStringLiteral("/proc/self/mountinfo"));

// A mount point as mountinfo spells it, with its octal escapes decoded ("\040" is a space).
QString decodeMountPath(const QByteArray &field);
