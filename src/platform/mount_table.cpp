// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mount_table.h"

#include <QFile>

// Turns the text of a mount table into entries and looks a device up in them. findMount reads the
// table anew through readMountTable on each call, and readMountTable passes mount points and
// sources through decodeMountPath. Nothing is kept between calls, so an answer holds only for the
// moment it was asked.
QList<MountEntry> readMountTable(const QString &mountInfo)
{
    QList<MountEntry> mounts;
    QFile file(mountInfo);
    if (!file.open(QIODevice::ReadOnly))
        return mounts;
    // Each line: id, parent id, major:minor, root, mount point, options, optional fields,
    // "-", file system type, source, super options.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5)
            continue;
        // The number of optional fields varies, so the source is counted from the dash: with "-"
        // at index 7 it is field 9. A line without a dash keeps an empty source.
        const qsizetype dash = fields.indexOf("-");
        const QString source = dash >= 0 && dash + 2 < fields.size() ? decodeMountPath(fields[dash + 2]) : QString();
        mounts.append({QString::fromLatin1(fields[2]), decodeMountPath(fields[4]), source});
    }
    return mounts;
}

std::optional<MountedFileSystem> findMount(const QStringList &deviceNumbers, const QString &mountInfo)
{
    for (const MountEntry &mount : readMountTable(mountInfo)) {
        if (deviceNumbers.contains(mount.number))
            return MountedFileSystem{mount.number, mount.mountPoint};
    }
    return std::nullopt;
}

QString decodeMountPath(const QByteArray &field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\') {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = digits.size() == 3;
            for (const char c : digits)
                ok = ok && c >= '0' && c <= '7';
            // In "a\040b" the digits 040 give byte 32 and i skips them; a backslash without three
            // octal digits stays as it is.
            if (ok) {
                out += char(digits.toInt(nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QString::fromUtf8(out);
}
