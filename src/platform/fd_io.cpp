// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fd_io.h"

#include "platform/native_path.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Reads and writes descriptors at explicit offsets, checks that a path still names an open file,
// and replaces whole files by way of a temporary one. UniqueFd closes what it owns through reset,
// which leaves the descriptor open when handed the one it already holds. The path checks all rest
// on sameFile, which compares a path with a descriptor. replaceWhole builds on writeFull and ends
// in syncFolderOf, and its steps must keep their order: write, flush, close, rename, flush the
// folder.
void UniqueFd::reset(int fd)
{
    if (m_fd >= 0 && m_fd != fd)
        ::close(m_fd); // nothing that must reach the disk is closed this way
    m_fd = fd;
}

bool sameFile(const QByteArray &path, int fd)
{
    struct stat named {};
    struct stat open {};
    // Both numbers are needed: an inode number is unique only within its own file system.
    return ::lstat(path.constData(), &named) == 0 && ::fstat(fd, &open) == 0
        && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

void unlinkIfSame(const QByteArray &path, int fd)
{
    if (sameFile(path, fd))
        ::unlink(path.constData()); // best effort: the file is being abandoned anyway
}

IoStatus stillNamed(int fd, const QString &path, IoStatus::Cause gone)
{
    struct stat open {};
    // With a negative fd fstat is not called and errno would be left from something earlier, so
    // EBADF is given instead.
    if (fd < 0 || ::fstat(fd, &open) != 0)
        return IoStatus::fromErrno(fd < 0 ? EBADF : errno);
    // A file deleted while open has no links left; one renamed away still has a link but fails
    // sameFile.
    if (open.st_nlink > 0 && sameFile(nativePath(path), fd))
        return {};
    return IoStatus::failure(gone, path);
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
        // With length 100 and a first read of 60, the next asks for 40 bytes at offset + 60.
        const ssize_t n = ::pread(fd, buffer + result.count, size_t(length - result.count),
                                  off_t(offset + result.count));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.status = IoStatus::fromErrno(errno);
            // Bytes already read are not reported: a failed read has count 0.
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
        // Going on after a write of 0 bytes could loop without end.
        if (n == 0)
            return IoStatus::fromErrno(ENOSPC);
        total += n;
    }
    return {};
}

IoStatus replaceWhole(const QString &path, const QByteArray &data, mode_t mode)
{
    const QByteArray target = nativePath(path);
    // Placed beside the target because rename works only within one file system; mkostemp writes
    // the name it chose over the X's in this buffer.
    QByteArray temporary = target + ".XXXXXX";
    UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid())
        return IoStatus::fromErrno(errno);
    // Takes the error by value, so that errno is saved before unlink can change it.
    auto fail = [&](int error) {
        ::unlink(temporary.constData());
        return IoStatus::fromErrno(error);
    };
    if (::fchmod(fd.get(), mode) != 0)
        return fail(errno);
    const IoStatus written = FdIo::writeFull(fd.get(), 0, data.constData(), data.size());
    if (!written.ok()) {
        ::unlink(temporary.constData());
        return written;
    }
    // Flushed before the rename, or after a power loss the target's name could stand for a file
    // whose data never arrived.
    if (::fsync(fd.get()) != 0)
        return fail(errno);
    // Released first so that the destructor does not close the same number again; close is checked
    // because it can report a late write error.
    if (::close(fd.release()) != 0)
        return fail(errno);
    if (::rename(temporary.constData(), target.constData()) != 0)
        return fail(errno);
    // The rename itself reaches the disk with the folder.
    return syncFolderOf(path);
}

IoStatus syncFolderOf(const QString &path)
{
    const UniqueFd dir(::open(nativePath(absoluteFolderOf(path)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid() && ::fsync(dir.get()) != 0 && errno != EINVAL)
        return IoStatus::fromErrno(errno);
    return {};
}

} // namespace FdIo
