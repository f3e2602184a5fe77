// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fd_io.h"

#include <cerrno>
#include <unistd.h>

void UniqueFd::reset(int fd)
{
    if (m_fd >= 0 && m_fd != fd)
        ::close(m_fd); // nothing that must reach the disk is closed this way
    m_fd = fd;
}

namespace FdIo {

ReadResult readFull(int fd, qint64 offset, char *buffer, qint64 length)
{
    ReadResult result;
    if (offset < 0 || length < 0) {
        result.status = IoStatus::fromErrno(EINVAL);
        return result;
    }
    while (result.count < length) {
        const ssize_t n = ::pread(fd, buffer + result.count, size_t(length - result.count),
                                  off_t(offset + result.count));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.status = IoStatus::fromErrno(errno);
            result.count = 0;
            return result;
        }
        if (n == 0)
            break;
        result.count += n;
    }
    return result;
}

IoStatus writeFull(int fd, qint64 offset, const char *data, qint64 length)
{
    if (offset < 0 || length < 0)
        return IoStatus::fromErrno(EINVAL);
    qint64 total = 0;
    while (total < length) {
        const ssize_t n = ::pwrite(fd, data + total, size_t(length - total), off_t(offset + total));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return IoStatus::fromErrno(errno);
        }
        if (n == 0)
            return IoStatus::fromErrno(ENOSPC);
        total += n;
    }
    return {};
}

} // namespace FdIo
