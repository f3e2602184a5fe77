// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/loop_status.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/native_path.h"

LoopStatus loopStatusOf(const QString &path)
{
    LoopStatus status;
    int fd = -1;
    do {
        fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return status;
    loop_info64 info {};
    // Any device other than a loop device refuses the request.
    const int asked = ::ioctl(fd, LOOP_GET_STATUS64, &info);
    struct stat node {};
    const bool known = ::fstat(fd, &node) == 0;
    ::close(fd);
    if (asked != 0)
        return status;
    status.isLoop = true;
    status.attachedReadOnly = (info.lo_flags & LO_FLAGS_READ_ONLY) != 0;
    // The kernel keeps only the start of a long name in the request's answer; sysfs keeps
    // the whole of it.
    QFile backing(QStringLiteral("/sys/dev/block/%1:%2/loop/backing_file").arg(major(node.st_rdev)).arg(minor(node.st_rdev)));
    if (known && backing.open(QIODevice::ReadOnly))
        status.backingFile = QString::fromLocal8Bit(backing.readAll()).trimmed();
    if (status.backingFile.isEmpty())
        status.backingFile = QString::fromLocal8Bit(reinterpret_cast<const char *>(info.lo_file_name)).trimmed();
    return status;
}
