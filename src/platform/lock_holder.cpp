// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/lock_holder.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The processes that hold a lock on the file (device, inode), from the kernel's table of
// locks: one line per lock, "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF", the device
// as hexadecimal major:minor; a waiting request is marked "->" and holds nothing.
QList<qint64> lockHolders(dev_t device, ino_t inode)
{
    QList<qint64> holders;
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly))
        return holders;
    const QByteArray wanted = QByteArray::number(major(device), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(minor(device), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(quint64(inode));
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields[1] == "->")
            continue;
        if (fields[5] == wanted)
            holders << fields[4].toLongLong();
    }
    return holders;
}

QString executableOf(qint64 pid)
{
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
}

bool isMorvanex(qint64 pid)
{
    if (pid == qint64(::getpid()))
        return true;
    const QString executable = executableOf(pid);
    if (executable.isEmpty())
        return false; // another user's process, or gone: not known
    return executable == executableOf(::getpid())
        || QFileInfo(executable).fileName() == QLatin1String("morvanex");
}

} // namespace

IoStatus::Cause heldElsewhereCause(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        for (qint64 pid : lockHolders(st.st_dev, st.st_ino)) {
            if (isMorvanex(pid))
                return IoStatus::Cause::HeldByMorvanex;
        }
    }
    return IoStatus::Cause::HeldByAnotherProgram;
}

IoStatus lockOrRefuse(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK)
        return {};
    return IoStatus::failure(heldElsewhereCause(fd));
}
