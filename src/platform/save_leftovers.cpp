#include "platform/save_leftovers.h"

#include "platform/fd_io.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Twelve hexadecimal digits from the file's name: short, and the same at every run.
QByteArray tagOf(const QString &filePath)
{
    const QByteArray name = QFile::encodeName(QFileInfo(filePath).fileName());
    return QCryptographicHash::hash(name, QCryptographicHash::Sha1).toHex().left(12);
}

QByteArray folderOf(const QString &filePath)
{
    return QFile::encodeName(QFileInfo(filePath).absolutePath());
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
    const QDir dir(QFileInfo(copyPath).absolutePath());
    const QString pattern = QStringLiteral(".morvanex-open-") + QString::fromLatin1(tagOf(copyPath)) + QStringLiteral("-*");
    for (const QString &name : dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System))
        removeUnheld(QFile::encodeName(dir.filePath(name)));
}

QByteArray backupLinkPrefix(const QString &filePath)
{
    return folderOf(filePath) + "/.morvanex-link-" + tagOf(filePath) + '-';
}

void removeSaveLeftovers(const QString &filePath)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    const QString tag = QString::fromLatin1(tagOf(filePath));
    const QDir dir(folder);
    const QStringList saves = dir.entryList({QStringLiteral(".morvanex-save-") + tag + QStringLiteral("-*")},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : saves)
        removeUnheld(QFile::encodeName(dir.filePath(name)));
    const QStringList links = dir.entryList({QStringLiteral(".morvanex-link-") + tag + QStringLiteral("-*")},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : links) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat st {};
        // The last name of a file is never removed: it may be all that is left of it.
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1)
            ::unlink(path.constData()); // best effort, as above
    }
}
