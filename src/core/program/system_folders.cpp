// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/program/system_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace SystemFolders {

// Judges from paths and a few files whether a folder is the system's and whether the program is
// installed. contains compares text only and follows no links; a relative folder counts from the
// current one.
bool contains(const QString &folder)
{
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    auto under = [&path](const QString &top) {
        // The added slash keeps /usrlocal from matching /usr.
        return path == top || path.startsWith(top + QLatin1Char('/'));
    };
    // Has to precede the list, whose /var would match too.
    if (under(QStringLiteral("/var/tmp")))
        return false;
    static const QStringList owned = {"/usr", "/opt", "/etc", "/boot", "/bin", "/sbin", "/var"};
    for (const QString &top : owned) {
        if (under(top))
            return true;
    }
    // /lib, /lib32, /lib64, /libx32 and what lies under them
    return path.section(QLatin1Char('/'), 1, 1).startsWith(QLatin1String("lib"));
}

bool isInstallation(const QString &executableFolder)
{
    if (executableFolder.isEmpty())
        return false;
    const QDir bin(executableFolder);
    // Tested before contains, so the marker wins even in /usr/bin.
    if (QFileInfo::exists(bin.filePath(QStringLiteral("portable"))))
        return false;
    if (contains(executableFolder))
        return true;
    return bin.dirName() == QLatin1String("bin")
        && QFileInfo(bin.filePath(QStringLiteral("../share/morvanex"))).isDir();
}

} // namespace SystemFolders
