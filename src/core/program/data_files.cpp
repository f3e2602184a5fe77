// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/program/data_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace DataFiles {

// Finds a data file by testing two places anew on each call. The one-argument form takes the
// running program's folder, which needs a QCoreApplication to exist.
QString locate(const QString &executableDir, const QString &name)
{
    const QDir bin(executableDir);
    const QString beside = bin.filePath(name);
    if (QFileInfo::exists(beside))
        return beside;
    // For /usr/bin, cleanPath folds the ".." into /usr/share/morvanex/ plus the name.
    const QString installed =
        QDir::cleanPath(bin.filePath(QStringLiteral("../share/morvanex/") + name));
    if (QFileInfo::exists(installed))
        return installed;
    return beside;
}

QString locate(const QString &name)
{
    return locate(QCoreApplication::applicationDirPath(), name);
}

} // namespace DataFiles
