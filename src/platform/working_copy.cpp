#include "platform/working_copy.h"

#include "platform/fd_io.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Bytes handed to the kernel's copy at a time; the progress is reported after each.
constexpr qint64 CopyChunk = 16LL * 1024 * 1024;
// The buffer of the plain read-and-write copy, used where the kernel cannot copy.
constexpr qint64 BufferLength = 4LL * 1024 * 1024;

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

QByteArray nativeFolderOf(const QString &path)
{
    return nativePath(QFileInfo(path).absolutePath());
}

IoStatus heldElsewhere()
{
    return IoStatus::failure(EWOULDBLOCK, QStringLiteral("It is open in another Morvanex"));
}

// True when path (not following a symbolic link) names the file open as fd.
bool sameFile(const QByteArray &path, int fd)
{
    struct stat named {};
    struct stat open {};
    return ::lstat(path.constData(), &named) == 0 && ::fstat(fd, &open) == 0
        && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Removes path only when it still names the file open as fd, so that a file someone
// else has put there meanwhile is never removed.
void unlinkIfSame(const QByteArray &path, int fd)
{
    if (sameFile(path, fd))
        ::unlink(path.constData()); // best effort: the file is being abandoned anyway
}

// Copies size bytes from the start of `from` to the start of `to`, which is empty: a
// reflink clone where the file system offers one, the kernel's own copy otherwise, plain
// reads and writes as the last resort. Offsets are explicit, so neither descriptor's
// position matters.
IoStatus copyContents(int from, int to, qint64 size, const CopyProgress &progress,
                      bool *cancelled)
{
    *cancelled = false;
    auto report = [&](qint64 done) {
        if (progress && !progress(done, size)) {
            *cancelled = true;
            return false;
        }
        return true;
    };
    const IoStatus shorter = IoStatus::failure(EIO, QStringLiteral("The file became shorter while it was copied"));
    if (size == 0)
        return {};
    if (::ioctl(to, FICLONE, from) == 0) {
        report(size);
        return {};
    }

    // Only the stretches that hold data are copied; holes stay holes, so a sparse disk
    // image copies as fast as its data allows.
    if (::ftruncate(to, size) != 0)
        return IoStatus::fromErrno(errno);
    bool kernelCopy = true;
    std::vector<char> buffer;
    qint64 at = 0;
    while (at < size) {
        off_t dataStart = ::lseek(from, at, SEEK_DATA);
        if (dataStart < 0) {
            if (errno == ENXIO)
                break; // nothing but a hole up to the end
            dataStart = at; // the file system cannot tell holes: copy everything
        }
        if (dataStart >= size)
            break;
        off_t dataEnd = ::lseek(from, dataStart, SEEK_HOLE);
        if (dataEnd < 0 || dataEnd > size)
            dataEnd = size;
        loff_t in = dataStart;
        loff_t out = dataStart;
        while (in < dataEnd) {
            const qint64 chunk = std::min(CopyChunk, qint64(dataEnd) - qint64(in));
            if (kernelCopy) {
                const ssize_t n = ::copy_file_range(from, &in, to, &out, size_t(chunk), 0);
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    if (errno == EXDEV || errno == ENOSYS || errno == EINVAL
                        || errno == EOPNOTSUPP) {
                        kernelCopy = false;
                        continue;
                    }
                    return IoStatus::fromErrno(errno);
                }
                if (n == 0)
                    return shorter;
            } else {
                if (buffer.empty())
                    buffer.resize(size_t(BufferLength));
                const ReadResult got = FdIo::readFull(from, in, buffer.data(),
                                                      std::min<qint64>(chunk, BufferLength));
                if (!got.ok())
                    return got.status;
                if (got.count == 0)
                    return shorter;
                const IoStatus written = FdIo::writeFull(to, out, buffer.data(), got.count);
                if (!written.ok())
                    return written;
                in += got.count;
                out += got.count;
            }
            if (!report(qint64(in)))
                return {};
        }
        at = dataEnd;
    }
    report(size);
    return {};
}

// Removes a leftover working copy of an earlier run. A copy that another process holds
// locked belongs to a running Morvanex and stays.
IoStatus removeLeftover(const QByteArray &path, bool *lockedElsewhere)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return errno == ENOENT ? IoStatus() : IoStatus::fromErrno(errno);
    if (S_ISDIR(st.st_mode))
        return IoStatus::fromErrno(EISDIR);
    if (S_ISREG(st.st_mode)) {
        UniqueFd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
        if (fd.get() < 0) {
            // Whether a running Morvanex holds it cannot be told: leave it alone.
            return IoStatus::fromErrno(errno);
        }
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            *lockedElsewhere = err == EWOULDBLOCK;
            return *lockedElsewhere ? heldElsewhere() : IoStatus::fromErrno(err);
        }
    }
    // A symbolic link is removed itself, never followed.
    if (::unlink(path.constData()) != 0 && errno != ENOENT)
        return IoStatus::fromErrno(errno);
    return {};
}

} // namespace

WorkingCopy::WorkingCopy(QString path, int fd, qint64 size)
    : m_path(std::move(path))
    , m_fd(fd)
    , m_size(size)
{
}

WorkingCopy::Existing WorkingCopy::existingAt(const QString &copyPath)
{
    const QByteArray path = nativePath(copyPath);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return errno == ENOENT ? Existing::Nothing : Existing::Other;
    if (S_ISREG(st.st_mode)) {
        UniqueFd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
        if (fd.get() >= 0 && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            return Existing::HeldByAnother;
    }
    return Existing::Other;
}

WorkingCopy::~WorkingCopy()
{
    if (m_fd >= 0)
        ::close(m_fd); // every write went through pwrite, whose results were checked
}

WorkingCopy::Result WorkingCopy::create(const QString &sourcePath, const QString &copyPath,
                                        const CopyProgress &progress,
                                        const WorkingCopy *replacing)
{
    Result result;
    const QByteArray source = nativePath(sourcePath);
    const QByteArray target = nativePath(copyPath);

    // Non-blocking, so that a named pipe given as the file cannot hang the open.
    UniqueFd in(::open(source.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    if (in.get() < 0 || ::fstat(in.get(), &st) != 0) {
        result.sourceFailed = true;
        result.status = IoStatus::fromErrno(errno);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.sourceFailed = true;
        result.status = IoStatus::failure(EINVAL, QStringLiteral("It is not an ordinary file"));
        return result;
    }

    const bool inPlace = replacing && replacing->m_fd >= 0 && sameFile(target, replacing->m_fd);
    QByteArray building; // where the copy is made
    UniqueFd out;
    if (inPlace) {
        building = nativeFolderOf(copyPath) + "/.morvanex-open-XXXXXX";
        out.reset(::mkostemp(building.data(), O_CLOEXEC));
    } else {
        result.status = removeLeftover(target, &result.lockedElsewhere);
        if (!result.status.ok())
            return result;
        building = target;
        out.reset(::open(target.constData(),
                         O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
    }
    if (out.get() < 0) {
        result.status = IoStatus::fromErrno(errno);
        return result;
    }
    if (::flock(out.get(), LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        result.lockedElsewhere = err == EWOULDBLOCK;
        if (result.lockedElsewhere) {
            // Another Morvanex is looking at the new file as a leftover of its own; the
            // path is its now.
            result.status = heldElsewhere();
            return result;
        }
        result.status = IoStatus::fromErrno(err);
        unlinkIfSame(building, out.get());
        return result;
    }

    result.status = copyContents(in.get(), out.get(), st.st_size, progress, &result.cancelled);
    if (!result.status.ok() || result.cancelled) {
        unlinkIfSame(building, out.get());
        return result;
    }
    struct stat copied {};
    if (::fstat(out.get(), &copied) != 0) {
        result.status = IoStatus::fromErrno(errno);
        unlinkIfSame(building, out.get());
        return result;
    }
    if (copied.st_size != st.st_size) {
        result.status = IoStatus::failure(EIO, QStringLiteral("The copy is incomplete"));
        unlinkIfSame(building, out.get());
        return result;
    }

    if (inPlace) {
        if (::rename(building.constData(), target.constData()) != 0) {
            result.status = IoStatus::fromErrno(errno);
            unlinkIfSame(building, out.get());
            return result;
        }
    } else if (!sameFile(target, out.get())) {
        // Another program removed or replaced the new copy while it was being made.
        result.lockedElsewhere = true;
        result.status = heldElsewhere();
        return result;
    }
    result.copy.reset(new WorkingCopy(copyPath, out.release(), st.st_size));
    return result;
}

ReadResult WorkingCopy::read(qint64 offset, char *buffer, qint64 length) const
{
    return FdIo::readFull(m_fd, offset, buffer, length);
}

IoStatus WorkingCopy::write(qint64 offset, const char *data, qint64 length)
{
    return FdIo::writeFull(m_fd, offset, data, length);
}

void WorkingCopy::discard()
{
    if (m_fd < 0)
        return;
    unlinkIfSame(nativePath(m_path), m_fd);
    ::close(m_fd); // the file is gone; nothing of it is kept
    m_fd = -1;
}

namespace {

// Writes the working copy into a new temporary file in targetPath's folder, flushed, with
// the owner and permissions of the file it will replace (the user's defaults for a new
// file). Returns the temporary path; empty on failure or cancel, with nothing left behind.
QByteArray writeTemporary(const WorkingCopy &copy, const QString &targetPath, SaveResult *result,
                          const CopyProgress &progress)
{
    QByteArray temporary = nativeFolderOf(targetPath) + "/.morvanex-save-XXXXXX";
    UniqueFd out(::mkostemp(temporary.data(), O_CLOEXEC));
    if (out.get() < 0) {
        result->status = IoStatus::fromErrno(errno);
        return {};
    }
    auto fail = [&](const IoStatus &why) {
        result->status = why;
        ::unlink(temporary.constData());
        return QByteArray();
    };
    struct stat target {};
    if (::stat(nativePath(targetPath).constData(), &target) == 0) {
        // Only root may give a file away; anyone else keeps the file as their own.
        if ((target.st_uid != ::geteuid() || target.st_gid != ::getegid())
            && ::fchown(out.get(), target.st_uid, target.st_gid) != 0 && errno != EPERM)
            return fail(IoStatus::fromErrno(errno));
        if (::fchmod(out.get(), target.st_mode & 07777) != 0)
            return fail(IoStatus::fromErrno(errno));
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(out.get(), 0666 & ~mask) != 0)
            return fail(IoStatus::fromErrno(errno));
    }
    const IoStatus copied = copyContents(copy.descriptor(), out.get(), copy.size(), progress,
                                         &result->cancelled);
    if (!copied.ok() || result->cancelled)
        return fail(copied);
    if (::fsync(out.get()) != 0)
        return fail(IoStatus::fromErrno(errno));
    if (::close(out.release()) != 0)
        return fail(IoStatus::fromErrno(errno));
    return temporary;
}

// Makes the renames in a folder durable. The files themselves were flushed before; a
// file system that cannot flush a folder (some refuse with EINVAL) still has them.
void syncFolder(const QString &path)
{
    UniqueFd dir(::open(nativeFolderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0 && ::fsync(dir.get()) != 0) {
        // Nothing to undo: the renames are done, only their flush could not be forced.
    }
}

} // namespace

SaveResult saveWithBackup(const WorkingCopy &copy, const QString &filePath,
                          const QString &backupPath, const CopyProgress &progress)
{
    SaveResult result;
    const QByteArray temporary = writeTemporary(copy, filePath, &result, progress);
    if (temporary.isEmpty())
        return result;
    const QByteArray file = nativePath(filePath);
    const QByteArray backup = nativePath(backupPath);

    // The rename replaces the previous backup in one step, so until the file has become
    // the backup the previous one stays.
    bool hadFile = true;
    if (::rename(file.constData(), backup.constData()) != 0) {
        if (errno != ENOENT) {
            result.status = IoStatus::fromErrno(errno);
            ::unlink(temporary.constData());
            return result;
        }
        hadFile = false; // the file was removed meanwhile: the save makes it again
    }
    if (::rename(temporary.constData(), file.constData()) != 0) {
        result.status = IoStatus::fromErrno(errno);
        if (hadFile && ::rename(backup.constData(), file.constData()) != 0) {
            // The file stays complete under the backup's name.
        }
        ::unlink(temporary.constData());
        return result;
    }
    if (!hadFile && ::unlink(backup.constData()) != 0 && errno != ENOENT) {
        // A backup older than the removed file could not be removed; the save is done.
    }
    syncFolder(filePath);
    return result;
}

SaveResult saveCopyAs(const WorkingCopy &copy, const QString &targetPath,
                      const CopyProgress &progress)
{
    SaveResult result;
    const QByteArray target = nativePath(targetPath);
    struct stat existing {};
    if (::stat(target.constData(), &existing) == 0) {
        struct stat own {};
        if (S_ISDIR(existing.st_mode)) {
            result.status = IoStatus::fromErrno(EISDIR);
            return result;
        }
        if (::fstat(copy.descriptor(), &own) == 0 && own.st_dev == existing.st_dev
            && own.st_ino == existing.st_ino) {
            result.status = IoStatus::failure(
                EINVAL, QStringLiteral("It is the working copy of the open document"));
            return result;
        }
    }
    const QByteArray temporary = writeTemporary(copy, targetPath, &result, progress);
    if (temporary.isEmpty())
        return result;
    if (::rename(temporary.constData(), target.constData()) != 0) {
        result.status = IoStatus::fromErrno(errno);
        ::unlink(temporary.constData());
        return result;
    }
    syncFolder(targetPath);
    return result;
}
