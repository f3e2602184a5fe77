// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mount_table.h"

#include <QFile>

std::optional<MountedFileSystem> findMount(const QStringList &deviceNumbers, const QString &mountInfo)
{
    QFile file(mountInfo);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Each line: id, parent id, major:minor, root, mount point, options, ...
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5)
            continue;
        const QString number = QString::fromLatin1(fields[2]);
        if (deviceNumbers.contains(number))
            return MountedFileSystem{number, decodeMountPath(fields[4])};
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
