// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/save_leftovers.h"

#include "platform/fd_io.h"
#include "platform/native_path.h"

#include <QCryptographicHash>
#include <QList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Twelve hexadecimal digits from the file's name: short, and the same at every run.
QByteArray tagOf(const QString &filePath)
{
    const QByteArray name = nativePath(filePath.mid(filePath.lastIndexOf(QLatin1Char('/')) + 1));
    return QCryptographicHash::hash(name, QCryptographicHash::Sha1).toHex().left(12);
}

QByteArray folderOf(const QString &filePath)
{
    return nativePath(absoluteFolderOf(filePath));
}

// The paths of the entries of folder whose names start with prefix. The folder's name is
// taken as the system's bytes, whatever they are.
QList<QByteArray> entriesStartingWith(const QByteArray &folder, const QByteArray &prefix)
{
    QList<QByteArray> paths;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return paths; // nothing can be tidied in a folder that cannot be read
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith(prefix))
            paths << folder + '/' + name;
    }
    ::closedir(dir); // only read
    return paths;
}

// Removes the new content of a killed Save, unless a Save that is still running holds it.
void removeUnheld(const QByteArray &path)
{
    const UniqueFd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    struct stat named {};
    if (fd.valid() && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)
        && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && ::lstat(path.constData(), &named) == 0
        && named.st_ino == st.st_ino && named.st_dev == st.st_dev)
        ::unlink(path.constData()); // best effort: a leftover that stays is only clutter
}

} // namespace

QByteArray saveTemporaryTemplate(const QString &filePath)
{
    return folderOf(filePath) + "/.morvanex-save-" + tagOf(filePath) + "-XXXXXX";
}

QByteArray openTemporaryTemplate(const QString &copyPath)
{
    return folderOf(copyPath) + "/.morvanex-open-" + tagOf(copyPath) + "-XXXXXX";
}

void removeOpenLeftovers(const QString &copyPath)
{
    for (const QByteArray &path : entriesStartingWith(folderOf(copyPath), ".morvanex-open-" + tagOf(copyPath) + '-'))
        removeUnheld(path);
}

QByteArray backupLinkPrefix(const QString &filePath)
{
    return folderOf(filePath) + "/.morvanex-link-" + tagOf(filePath) + '-';
}

void removeSaveLeftovers(const QString &filePath)
{
    const QByteArray folder = folderOf(filePath);
    const QByteArray tag = tagOf(filePath);
    for (const QByteArray &path : entriesStartingWith(folder, ".morvanex-save-" + tag + '-'))
        removeUnheld(path);
    for (const QByteArray &path : entriesStartingWith(folder, ".morvanex-link-" + tag + '-')) {
        struct stat st {};
        // The last name of a file is never removed: it may be all that is left of it.
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1)
            ::unlink(path.constData()); // best effort, as above
    }
}
