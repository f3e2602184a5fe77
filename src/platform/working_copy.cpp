#include "platform/working_copy.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 CopyChunk = 64LL * 1024 * 1024;

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// Closes a descriptor on scope exit unless released.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    int release() { const int fd = m_fd; m_fd = -1; return fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// Copies size bytes from the start of `from` to the start of `to`: a reflink clone where
// the file system offers one, the kernel's own copy otherwise, plain reads and writes as
// the last resort. Offsets are explicit, so neither descriptor's position matters.
bool copyContents(int from, int to, qint64 size, const CopyProgress &progress, QString *error,
                  bool *cancelled)
{
    *cancelled = false;
    if (size == 0)
        return true;
    if (::ioctl(to, FICLONE, from) == 0) {
        if (progress)
            progress(size, size);
        return true;
    }

    // Only the stretches that hold data are copied; holes stay holes, so a sparse disk
    // image copies as fast as its data allows.
    if (::ftruncate(to, size) != 0) {
        *error = reason(errno);
        return false;
    }
    bool kernelCopy = true;
    QByteArray buffer;
    qint64 at = 0;
    while (at < size) {
        off_t dataStart = ::lseek(from, at, SEEK_DATA);
        if (dataStart < 0) {
            if (errno == ENXIO)
                break; // nothing but a hole up to the end
            dataStart = at; // the file system cannot tell holes: copy everything
        }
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
                    if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) {
                        kernelCopy = false;
                        continue;
                    }
                    *error = reason(errno);
                    return false;
                }
                if (n == 0) {
                    *error = QStringLiteral("the file became shorter while it was copied");
                    return false;
                }
            } else {
                if (buffer.isEmpty())
                    buffer.resize(8 * 1024 * 1024);
                const ssize_t n = ::pread(from, buffer.data(),
                                          size_t(std::min<qint64>(chunk, buffer.size())), in);
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    *error = reason(errno);
                    return false;
                }
                if (n == 0) {
                    *error = QStringLiteral("the file became shorter while it was copied");
                    return false;
                }
                ssize_t written = 0;
                while (written < n) {
                    const ssize_t w = ::pwrite(to, buffer.constData() + written,
                                               size_t(n - written), out + written);
                    if (w < 0) {
                        if (errno == EINTR)
                            continue;
                        *error = reason(errno);
                        return false;
                    }
                    written += w;
                }
                in += n;
                out += n;
            }
            if (progress && !progress(qint64(in), size)) {
                *cancelled = true;
                return false;
            }
        }
        at = dataEnd;
    }
    if (progress && !progress(size, size)) {
        *cancelled = true;
        return false;
    }
    return true;
}

// Removes a leftover working copy of an earlier run. A copy that another process holds
// locked belongs to a running Morvanex and stays.
bool removeLeftover(const QByteArray &path, bool *lockedElsewhere, QString *error)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) {
        if (errno == ENOENT)
            return true;
        *error = reason(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        *error = QStringLiteral("a folder of that name is in the way");
        return false;
    }
    if (S_ISREG(st.st_mode)) {
        Fd fd(::open(path.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        if (fd.get() >= 0 && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            *lockedElsewhere = true;
            *error = QStringLiteral("the file is open in another Morvanex");
            return false;
        }
    }
    // A symbolic link is removed itself, never followed.
    if (::unlink(path.constData()) != 0 && errno != ENOENT) {
        *error = reason(errno);
        return false;
    }
    return true;
}

} // namespace

WorkingCopy::WorkingCopy(QString path, int fd, qint64 size)
    : m_path(std::move(path))
    , m_fd(fd)
    , m_size(size)
{
}

WorkingCopy::~WorkingCopy()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

WorkingCopy::Result WorkingCopy::create(const QString &sourcePath, const QString &copyPath,
                                        const CopyProgress &progress)
{
    Result result;
    const QByteArray source = nativePath(sourcePath);
    const QByteArray target = nativePath(copyPath);

    Fd in(::open(source.constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        result.error = reason(errno);
        return result;
    }
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) {
        result.error = reason(errno);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.error = QStringLiteral("it is not an ordinary file");
        return result;
    }

    if (!removeLeftover(target, &result.lockedElsewhere, &result.error))
        return result;

    Fd out(::open(target.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0) {
        result.error = reason(errno);
        return result;
    }
    if (::flock(out.get(), LOCK_EX | LOCK_NB) != 0) {
        result.error = reason(errno);
        ::unlink(target.constData());
        return result;
    }

    bool cancelled = false;
    if (!copyContents(in.get(), out.get(), st.st_size, progress, &result.error, &cancelled)) {
        result.cancelled = cancelled;
        if (cancelled)
            result.error.clear();
        ::unlink(target.constData());
        return result;
    }
    struct stat copied {};
    if (::fstat(out.get(), &copied) != 0 || copied.st_size != st.st_size) {
        result.error = copied.st_size != st.st_size
            ? QStringLiteral("the copy is incomplete") : reason(errno);
        ::unlink(target.constData());
        return result;
    }
    result.copy.reset(new WorkingCopy(copyPath, out.release(), st.st_size));
    return result;
}

qint64 WorkingCopy::readAt(qint64 offset, char *buffer, qint64 length, QString *error) const
{
    qint64 total = 0;
    while (total < length) {
        const ssize_t n = ::pread(m_fd, buffer + total, size_t(length - total), offset + total);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (error)
                *error = reason(errno);
            return -1;
        }
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

QByteArray WorkingCopy::readAt(qint64 offset, qint64 length) const
{
    QByteArray bytes(length, Qt::Uninitialized);
    const qint64 got = readAt(offset, bytes.data(), length);
    bytes.resize(std::max<qint64>(0, got));
    return bytes;
}

bool WorkingCopy::writeAt(qint64 offset, const char *data, qint64 length, QString *error)
{
    qint64 total = 0;
    while (total < length) {
        const ssize_t n = ::pwrite(m_fd, data + total, size_t(length - total), offset + total);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (error)
                *error = reason(errno);
            return false;
        }
        total += n;
    }
    return true;
}

void WorkingCopy::discard()
{
    if (m_fd < 0)
        return;
    ::unlink(nativePath(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}

namespace {

// Writes the working copy into a new temporary file in targetPath's folder, flushed, with
// the permissions of the file it will replace (or the user's default for a new file).
// Returns the temporary path, empty on failure.
QByteArray writeTemporary(const WorkingCopy &copy, const QString &targetPath, QString *error,
                          const CopyProgress &progress)
{
    const QFileInfo info(targetPath);
    QByteArray pattern = nativePath(info.absolutePath() + QStringLiteral("/.")
                                    + info.fileName() + QStringLiteral(".save-XXXXXX"));
    Fd out(::mkostemp(pattern.data(), O_CLOEXEC));
    if (out.get() < 0) {
        *error = reason(errno);
        return {};
    }
    auto fail = [&](const QString &why) {
        *error = why;
        ::unlink(pattern.constData());
        return QByteArray();
    };
    struct stat target {};
    if (::stat(nativePath(targetPath).constData(), &target) == 0) {
        if (::fchmod(out.get(), target.st_mode & 07777) != 0)
            return fail(reason(errno));
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(out.get(), 0666 & ~mask) != 0)
            return fail(reason(errno));
    }
    bool cancelled = false;
    QString why;
    if (!copyContents(copy.descriptor(), out.get(), copy.size(), progress, &why, &cancelled))
        return fail(cancelled ? QStringLiteral("cancelled") : why);
    if (::fsync(out.get()) != 0)
        return fail(reason(errno));
    if (::close(out.release()) != 0)
        return fail(reason(errno));
    return pattern;
}

void syncFolder(const QString &path)
{
    Fd dir(::open(nativePath(QFileInfo(path).absolutePath()).constData(),
                  O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

} // namespace

bool saveWithBackup(const WorkingCopy &copy, const QString &filePath, const QString &backupPath,
                    QString *error, const CopyProgress &progress)
{
    QString why;
    const QByteArray temporary = writeTemporary(copy, filePath, &why, progress);
    if (temporary.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    const QByteArray file = nativePath(filePath);
    const QByteArray backup = nativePath(backupPath);
    auto fail = [&](int err) {
        if (error)
            *error = reason(err);
        ::unlink(temporary.constData());
        return false;
    };
    if (::unlink(backup.constData()) != 0 && errno != ENOENT)
        return fail(errno);
    bool hadFile = true;
    if (::rename(file.constData(), backup.constData()) != 0) {
        if (errno != ENOENT)
            return fail(errno);
        hadFile = false; // the file was removed meanwhile: the save creates it again
    }
    if (::rename(temporary.constData(), file.constData()) != 0) {
        const int err = errno;
        if (hadFile)
            ::rename(backup.constData(), file.constData());
        return fail(err);
    }
    syncFolder(filePath);
    return true;
}

bool saveCopyAs(const WorkingCopy &copy, const QString &targetPath, QString *error,
                const CopyProgress &progress)
{
    QString why;
    const QByteArray temporary = writeTemporary(copy, targetPath, &why, progress);
    if (temporary.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    if (::rename(temporary.constData(), nativePath(targetPath).constData()) != 0) {
        if (error)
            *error = reason(errno);
        ::unlink(temporary.constData());
        return false;
    }
    syncFolder(targetPath);
    return true;
}
