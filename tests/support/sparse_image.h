// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A sparse image file, for the tests of big files and of loop devices alike. It stands
// apart from file_helpers.h so that loop_device.h can give it to its tests without also
// giving them the names of file_helpers.h, which some of them define for themselves.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

// Writes a sparse image of size bytes: zeros but for the given bytes at their offsets.
inline bool writeSparseImage(const QString &path, qint64 size, const QList<QPair<qint64, QByteArray>> &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !file.resize(size))
        return false;
    for (const auto &[at, data] : bytes) {
        if (!file.seek(at) || file.write(data) != data.size())
            return false;
    }
    return true;
}
