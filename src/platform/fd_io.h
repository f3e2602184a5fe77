// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <sys/types.h>

#include "platform/io_status.h"

// Checked descriptor I/O: the one place where the program reads and writes descriptors.
// Both calls go on over interrupted calls (EINTR) and short transfers, and report the
// system's reason on failure.

// Owns a descriptor and closes it when it goes out of scope, unless released.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd &&other) noexcept : m_fd(other.release()) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closes the descriptor held (if any) and takes fd. A close whose result matters (one
    // after writes that must reach the disk) is done by the caller through release().
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

// True when path (not following a symbolic link) names the file open as fd.
bool sameFile(const QByteArray &path, int fd);
// Removes path only when it still names the file open as fd, so that a file someone
// else has put there meanwhile is never removed.
void unlinkIfSame(const QByteArray &path, int fd);
// ok while the file open as fd still stands at path; otherwise gone (with path), or the
// system's reason.
IoStatus stillNamed(int fd, const QString &path, IoStatus::Cause gone);

namespace FdIo {

// Reads up to length bytes at offset; the count is short only at the end of the file.
ReadResult readFull(int fd, qint64 offset, char *buffer, qint64 length);

// Writes all length bytes at offset. A write that makes no progress fails with ENOSPC.
IoStatus writeFull(int fd, qint64 offset, const char *data, qint64 length);

// Replaces the file at path with data so that a crash or a power loss leaves either the old
// file or the new one whole: written to a temporary file beside it (of the given mode),
// flushed, renamed over it, and the folder flushed. On a failure the old file stays.
IoStatus replaceWhole(const QString &path, const QByteArray &data, mode_t mode = 0600);

// Makes the renames in the folder that holds path durable. A file system that cannot flush
// a folder (some refuse with EINVAL) counts as done: it still has them.
IoStatus syncFolderOf(const QString &path);

} // namespace FdIo
