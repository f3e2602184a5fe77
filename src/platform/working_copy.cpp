// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/working_copy.h"

#include "platform/extended_attributes.h"
#include "platform/fd_io.h"
#include "platform/file_trust.h"
#include "platform/lock_holder.h"
#include "platform/native_path.h"
#include "platform/save_leftovers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/statfs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Bytes handed to the kernel's copy at a time; the progress is reported after each.
constexpr qint64 CopyChunk = 16LL * 1024 * 1024;
// The buffer of the plain read-and-write copy, used where the kernel cannot copy.
constexpr qint64 BufferLength = 4LL * 1024 * 1024;

// Another program holds the lock of the file open as fd.
IoStatus heldElsewhere(int fd)
{
    return IoStatus::failure(heldElsewhereCause(fd));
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
    const IoStatus shorter = IoStatus::failure(IoStatus::Cause::FileBecameShorter);
    if (!report(0) || size == 0)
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
IoStatus removeLeftover(const QByteArray &path)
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
        // Another user's file is never taken for a leftover of ours.
        const IoStatus trusted = trustOfOpen(fd.get());
        if (!trusted.ok())
            return trusted;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            return err == EWOULDBLOCK ? heldElsewhere(fd.get()) : IoStatus::fromErrno(err);
        }
    }
    // A symbolic link is removed itself, never followed.
    if (::unlink(path.constData()) != 0 && errno != ENOENT)
        return IoStatus::fromErrno(errno);
    return {};
}

// Gives the complete copy made at `building` the working copy's name. A copy made afresh
// never replaces what another program put there meanwhile (false with EEXIST); one that
// replaces the held copy of the same file does.
bool putInPlace(const QByteArray &building, const QByteArray &target, bool replacing)
{
    if (replacing)
        return ::rename(building.constData(), target.constData()) == 0;
    if (::renameat2(AT_FDCWD, building.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    // A file system that cannot refuse to replace: the name was free a moment ago.
    return ::rename(building.constData(), target.constData()) == 0;
}

bool sameInode(int fd, const struct stat &st)
{
    struct stat open {};
    return ::fstat(fd, &open) == 0 && open.st_dev == st.st_dev && open.st_ino == st.st_ino;
}

// Whether the file open as fd lies on one of the kernel's own file systems (/proc, /sys
// and the like): it looks like an ordinary file, but its size says nothing of what a read
// gives, and it can be neither copied nor saved.
bool isKernelFile(int fd)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case PSTOREFS_MAGIC:
        return true;
    default:
        return false;
    }
}

// Opens the file of a document for reading; only an ordinary file is taken. Its type is
// looked at before it is opened, since opening something else fails for reasons of its
// own (a socket: "No such device or address") or acts on it (a device, a named pipe); the
// open itself does not wait, and the type is looked at again on what was opened.
bool openSource(const QByteArray &source, UniqueFd *in, struct stat *st, WorkingCopy::Result *result)
{
    auto refuse = [result](const IoStatus &why) {
        result->sourceFailed = true;
        result->status = why;
        return false;
    };
    const IoStatus notOrdinary = IoStatus::failure(IoStatus::Cause::NotOrdinaryFile);
    if (::stat(source.constData(), st) != 0)
        return refuse(IoStatus::fromErrno(errno));
    if (!S_ISREG(st->st_mode))
        return refuse(notOrdinary);
    in->reset(::open(source.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (in->get() < 0 || ::fstat(in->get(), st) != 0)
        return refuse(IoStatus::fromErrno(errno));
    if (!S_ISREG(st->st_mode) || isKernelFile(in->get()))
        return refuse(notOrdinary);
    return true;
}

// Takes the lock of the file itself, so that no second Morvanex takes it under another
// name. A file system that keeps no locks leaves the file unlocked; the working copy's
// lock still guards its own name.
bool lockSource(int fd, WorkingCopy::Result *result)
{
    result->status = lockOrRefuse(fd);
    return result->status.ok();
}

// What tells another program's write to the file open as fd while it is copied: its
// inode, size and modification and change times to the nanosecond, before and after.
struct CopyStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
    struct timespec changed {};
    bool known = false;

    bool same(const CopyStamp &o) const
    {
        return known && o.known && device == o.device && inode == o.inode && size == o.size
            && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec
            && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

CopyStamp stampOf(int fd)
{
    CopyStamp stamp;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return stamp;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim;
    stamp.changed = st.st_ctim;
    stamp.known = true;
    return stamp;
}

// Hears every write to the file open as fd from the moment it is made, whatever the
// file system's clock: two writes within one tick of it leave the times as they were.
// Where the system gives no watch (too many in use), the times alone tell.
class WriteWatch
{
public:
    explicit WriteWatch(int fd) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (!m_fd.valid())
            return;
        const QByteArray name = "/proc/self/fd/" + QByteArray::number(fd);
        if (::inotify_add_watch(m_fd.get(), name.constData(), IN_MODIFY) < 0)
            m_fd.reset();
    }
    // Closing a watch waits for the kernel to let go of it, which may take milliseconds:
    // that is done on a thread of its own, so that the copy is not held up.
    ~WriteWatch()
    {
        if (!m_fd.valid())
            return;
        try {
            std::thread([fd = m_fd.get()] {
                if (::close(fd) != 0) {
                    // Nothing was written through it.
                }
            }).detach();
            m_fd.release();
        } catch (const std::system_error &) {
            // m_fd closes it here.
        }
    }
    WriteWatch(const WriteWatch &) = delete;
    WriteWatch &operator=(const WriteWatch &) = delete;

    // Whether anyone wrote the file since the watch began.
    bool heardWrite() const
    {
        if (!m_fd.valid())
            return false;
        alignas(struct inotify_event) char events[4096];
        const ssize_t n = ::read(m_fd.get(), events, sizeof events);
        return n > 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

private:
    UniqueFd m_fd;
};

// A file that another program writes during every one of this many copies is not copied.
constexpr int CopyAttempts = 3;

// Whether the files open as a and b hold exactly the same bytes.
bool sameContents(int a, int b)
{
    struct stat sa {};
    struct stat sb {};
    if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0 || sa.st_size != sb.st_size)
        return false;
    constexpr qint64 Step = 1024 * 1024;
    std::vector<char> x(Step), y(Step);
    for (qint64 at = 0; at < sa.st_size; at += Step) {
        const qint64 want = std::min<qint64>(Step, sa.st_size - at);
        const ReadResult gotA = FdIo::readFull(a, at, x.data(), want);
        const ReadResult gotB = FdIo::readFull(b, at, y.data(), want);
        if (!gotA.ok() || !gotB.ok() || gotA.count != want || gotB.count != want
            || std::memcmp(x.data(), y.data(), size_t(want)) != 0)
            return false;
    }
    return true;
}

} // namespace

WorkingCopy::WorkingCopy(QString path, int fd, qint64 size, int sourceFd)
    : m_path(std::move(path))
    , m_fd(fd)
    , m_size(size)
    , m_sourceFd(sourceFd)
    , m_sourceState(fileStateOf(sourceFd))
{
}

IoStatus WorkingCopy::checkSource(const QString &sourcePath)
{
    UniqueFd in;
    struct stat st {};
    Result result;
    openSource(nativePath(sourcePath), &in, &st, &result);
    return result.status;
}

WorkingCopy::Existing WorkingCopy::existingAt(const QString &sourcePath, const QString &copyPath)
{
    Existing existing;
    // A log of the edits beside the copy that is not the user's own is never replayed.
    struct stat logSt {};
    if (::lstat(nativePath(journalPathOf(copyPath)).constData(), &logSt) == 0) {
        const IoStatus trusted = trustOf(logSt, modesKeptAt(journalPathOf(copyPath)));
        if (!trusted.ok()) {
            existing.plantedPath = journalPathOf(copyPath);
            existing.plantedWhy = trusted;
        }
    }
    auto planted = [&](const IoStatus &why) {
        existing.kind = Existing::Kind::Planted;
        existing.plantedPath = copyPath;
        existing.plantedWhy = why;
        return existing;
    };
    const QByteArray path = nativePath(copyPath);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) {
        if (errno != ENOENT)
            existing.kind = Existing::Kind::Other;
        else if (!existing.plantedPath.isEmpty())
            existing.kind = Existing::Kind::Planted;
        return existing;
    }
    if (const IoStatus trusted = trustOf(st, modesKeptAt(copyPath)); !trusted.ok())
        return planted(trusted);
    existing.kind = Existing::Kind::Other;
    if (!S_ISREG(st.st_mode))
        return existing;
    UniqueFd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0)
        return existing;
    // Looked at again on what was opened: another file may have taken the name meanwhile.
    if (const IoStatus trusted = trustOfOpen(fd.get()); !trusted.ok())
        return planted(trusted);
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            existing.kind = Existing::Kind::HeldByAnother;
        return existing;
    }
    existing.kind = Existing::Kind::Leftover;
    existing.lastChanged = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000
                                                          + st.st_mtim.tv_nsec / 1000000);
    UniqueFd source(::open(nativePath(sourcePath).constData(),
                           O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    const int sourceError = source.valid() ? 0 : errno;
    existing.sameAsFile = source.valid() && sameContents(fd.get(), source.get());
    const FileState kept = keptStateOn(fd.get());
    if (!source.valid())
        existing.fileSince = sourceError == ENOENT ? DiskChange::Missing : DiskChange::Unknown;
    else if (!kept.known)
        existing.fileSince = DiskChange::Unknown;
    else
        existing.fileSince = sameVersion(kept, fileStateOf(source.get())) ? DiskChange::Unchanged
                                                                            : DiskChange::Changed;
    return existing;
}

QString WorkingCopy::cachePathFor(const QString &sourcePath)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
        + QStringLiteral("/working-copies");
    if (!QDir().mkpath(folder) || ::chmod(nativePath(folder).constData(), 0700) != 0)
        return QString();
    const QString fileName = sourcePath.mid(sourcePath.lastIndexOf(QLatin1Char('/')) + 1);
    const QByteArray key = QCryptographicHash::hash(nativePath(absoluteFolderOf(sourcePath) + QLatin1Char('/') + fileName),
                                                    QCryptographicHash::Sha1)
                               .toHex()
                               .left(16);
    // The file's own name, cut to what a name in the folder may hold, says what it is of.
    const QByteArray name = nativePath(fileName).left(200);
    return folder + QLatin1Char('/') + QString::fromLatin1(key) + QLatin1Char('-') + pathFromNative(name)
        + QStringLiteral(".temp");
}

WorkingCopy::Result WorkingCopy::adopt(const QString &sourcePath, const QString &copyPath)
{
    Result result;
    UniqueFd in;
    struct stat st {};
    if (!openSource(nativePath(sourcePath), &in, &st, &result) || !lockSource(in.get(), &result))
        return result;
    UniqueFd fd(::open(nativePath(copyPath).constData(),
                       O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat copied {};
    if (fd.get() < 0 || ::fstat(fd.get(), &copied) != 0) {
        result.status = IoStatus::fromErrno(errno);
        return result;
    }
    if (!S_ISREG(copied.st_mode)) {
        result.status = IoStatus::failure(IoStatus::Cause::NotOrdinaryFile);
        return result;
    }
    // Only the user's own leftover, which no one else may write, becomes the document.
    if (const IoStatus trusted = trustOf(copied, modesKeptOn(fd.get())); !trusted.ok()) {
        result.status = trusted;
        return result;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        result.status = err == EWOULDBLOCK ? heldElsewhere(fd.get()) : IoStatus::fromErrno(err);
        return result;
    }
    const FileState kept = keptStateOn(fd.get());
    const int sourceFd = in.release();
    result.object.reset(new WorkingCopy(copyPath, fd.release(), copied.st_size, sourceFd));
    WorkingCopy &copy = *result.object;
    if (!kept.known)
        copy.m_sourceState = FileState(); // Save cannot tell another program's change: it asks
    else if (!sameVersion(kept, copy.m_sourceState))
        copy.m_sourceState = kept; // changed since: Save asks
    else
        keepStateOn(copy.m_fd, copy.m_sourceState);
    removeSaveLeftovers(sourcePath);
    return result;
}

QString WorkingCopy::journalPathOf(const QString &copyPath)
{
    return copyPath + QStringLiteral(".undo");
}

void WorkingCopy::removeJournal(const QString &copyPath)
{
    const QByteArray name = nativePath(journalPathOf(copyPath));
    struct stat st {};
    // A symbolic link is removed itself, never followed; anything but a file stays.
    // Best effort: a log that stays is read again only with a working copy of its size, and
    // Undo writes nothing it cannot find in the document.
    if (::lstat(name.constData(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
        ::unlink(name.constData());
}

WorkingCopy::~WorkingCopy()
{
    if (m_fd >= 0)
        ::close(m_fd); // every write went through pwrite, whose results were checked
    if (m_sourceFd >= 0)
        ::close(m_sourceFd); // only read, and held for its lock
}

bool WorkingCopy::isAt(const QString &path) const
{
    struct stat named {};
    return m_fd >= 0 && ::stat(nativePath(path).constData(), &named) == 0 && sameInode(m_fd, named);
}

IoStatus WorkingCopy::stillInPlace() const
{
    return stillNamed(m_fd, m_path, IoStatus::Cause::WorkingCopyRemoved);
}

WorkingCopy::Result WorkingCopy::create(const QString &sourcePath, const QString &copyPath,
                                        const CopyProgress &progress,
                                        const WorkingCopy *replacing)
{
    Result result;
    const QByteArray source = nativePath(sourcePath);
    const QByteArray target = nativePath(copyPath);

    UniqueFd in;
    struct stat st {};
    if (!openSource(source, &in, &st, &result))
        return result;
    // The same file opened again keeps the lock the held copy has on it.
    UniqueFd sourceLock;
    if (replacing && replacing->m_sourceFd >= 0 && sameInode(replacing->m_sourceFd, st))
        sourceLock.reset(::fcntl(replacing->m_sourceFd, F_DUPFD_CLOEXEC, 0));
    else if (!lockSource(in.get(), &result))
        return result;

    const bool inPlace = replacing && replacing->m_fd >= 0 && sameFile(target, replacing->m_fd);
    removeOpenLeftovers(copyPath);
    if (!inPlace) {
        result.status = removeLeftover(target);
        if (!result.status.ok())
            return result;
    }
    // The copy is made under a name of its own and takes the working copy's name only once
    // it is complete: a run killed meanwhile leaves no half-made copy that the next start
    // would take for unsaved changes (the next open removes what it left).
    QByteArray building = openTemporaryTemplate(copyPath);
    UniqueFd out(::mkostemp(building.data(), O_CLOEXEC));
    if (out.get() < 0) {
        result.status = IoStatus::fromErrno(errno);
        return result;
    }
    if (::flock(out.get(), LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK) {
            // Another Morvanex is looking at the new file as a leftover of its own; the
            // path is its now.
            result.status = heldElsewhere(out.get());
            return result;
        }
        result.status = IoStatus::fromErrno(err);
        unlinkIfSame(building, out.get());
        return result;
    }

    // The file's state is taken before the copy and compared after it: a write of another
    // program meanwhile (to bytes already copied, say) would otherwise be lost without a
    // word, since the copy would then count as the file's version. The copy is made again
    // from the start until none comes between.
    bool cancelled = false;
    FileState copiedState;
    for (int attempt = 1;; ++attempt) {
        const WriteWatch watch(in.get());
        const CopyStamp before = stampOf(in.get());
        copiedState = fileStateOf(in.get());
        if (::fstat(in.get(), &st) != 0) {
            result.status = IoStatus::fromErrno(errno);
            break;
        }
        result.status = copyContents(in.get(), out.get(), st.st_size, progress, &cancelled);
        if (cancelled)
            break;
        const bool shortened = result.status.cause() == IoStatus::Cause::FileBecameShorter;
        if (!result.status.ok() && !shortened)
            break;
        if (!shortened && !watch.heardWrite() && stampOf(in.get()).same(before))
            break;
        if (attempt == CopyAttempts) {
            result.status = IoStatus::failure(IoStatus::Cause::FileKeptChanging);
            result.sourceFailed = true;
            break;
        }
        if (::ftruncate(out.get(), 0) != 0) {
            result.status = IoStatus::fromErrno(errno);
            break;
        }
        result.status = {};
    }
    if (cancelled)
        result.status = IoStatus::failure(IoStatus::Cause::Cancelled);
    if (!result.status.ok()) {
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
        result.status = IoStatus::failure(IoStatus::Cause::CopyIncomplete);
        unlinkIfSame(building, out.get());
        return result;
    }

    if (!putInPlace(building, target, inPlace)) {
        const int err = errno;
        result.status = IoStatus::fromErrno(err);
        if (err == EEXIST) // another program put a file at the working copy's name meanwhile
            result.status = IoStatus::failure(IoStatus::Cause::HeldByAnotherProgram);
        unlinkIfSame(building, out.get());
        return result;
    }
    if (!sameFile(target, out.get())) {
        // Another program removed or replaced the new copy while it was being made.
        result.status = IoStatus::failure(IoStatus::Cause::HeldByAnotherProgram);
        return result;
    }
    const int sourceFd = sourceLock.valid() ? sourceLock.release() : in.release();
    result.object.reset(new WorkingCopy(copyPath, out.release(), st.st_size, sourceFd));
    // The version copied, not whatever the file may have become since the check.
    result.object->m_sourceState = copiedState;
    keepStateOn(result.object->m_fd, result.object->m_sourceState);
    removeSaveLeftovers(sourcePath);
    removeJournal(copyPath); // a fresh copy has no history
    return result;
}

std::optional<QByteArray> WorkingCopy::historyTag() const
{
    return historyTagOf(m_fd);
}

bool WorkingCopy::keepHistoryTag(const QByteArray &tag)
{
    return keepHistoryTagOn(m_fd, tag);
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
    if (sameFile(nativePath(m_path), m_fd))
        removeJournal(m_path); // the history goes with the copy, not with one that replaced it
    unlinkIfSame(nativePath(m_path), m_fd);
    ::close(m_fd); // the file is gone; nothing of it is kept
    m_fd = -1;
    if (m_sourceFd >= 0)
        ::close(m_sourceFd); // only read, and held for its lock: the file is free again
    m_sourceFd = -1;
}


// What the Save functions change in the working copy: the file it holds and its state.
struct SaveAccess {
    static int sourceFd(const WorkingCopy &copy) { return copy.m_sourceFd; }
    // The file at the document's path is now the one open as fd (the working copy takes
    // it over, with the lock it carries).
    static void tookOver(WorkingCopy &copy, int fd)
    {
        if (copy.m_sourceFd >= 0 && copy.m_sourceFd != fd)
            ::close(copy.m_sourceFd); // only read, and held for its lock
        copy.m_sourceFd = fd;
        copy.m_sourceState = fileStateOf(fd);
        keepStateOn(copy.m_fd, copy.m_sourceState);
    }
};

namespace {

// Gives the new file the owner, permissions and extended attributes of the file it will
// replace (the user's defaults for a new file).
IoStatus takeAttributes(int out, const QString &targetPath)
{
    UniqueFd existing(::open(nativePath(targetPath).constData(),
                             O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat target {};
    if (existing.valid() && ::fstat(existing.get(), &target) == 0 && S_ISREG(target.st_mode)) {
        // Only root may give a file away; anyone else keeps the file as their own.
        if ((target.st_uid != ::geteuid() || target.st_gid != ::getegid())
            && ::fchown(out, target.st_uid, target.st_gid) != 0 && errno != EPERM)
            return IoStatus::fromErrno(errno);
        if (::fchmod(out, target.st_mode & 07777) != 0)
            return IoStatus::fromErrno(errno);
        return copyExtendedAttributes(existing.get(), out);
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(out, 0666 & ~mask) != 0)
        return IoStatus::fromErrno(errno);
    return {};
}

// Writes the bytes of a save into the temporary file open as out; *cancelled when the
// user's Cancel stopped it.
using Fill = std::function<IoStatus(int out, bool *cancelled)>;

// Writes what fill gives into a new temporary file made from the template, flushed, with
// the attributes of the file at attributesOf. The temporary file stays open in *out under
// an exclusive lock, so that no one takes it for a leftover while it is in use. Returns
// its path; empty on failure or cancel, with nothing left behind.
QByteArray writeTemporaryWith(const Fill &fill, QByteArray temporary, const QString &attributesOf, UniqueFd *out,
                              SaveResult *result)
{
    out->reset(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!out->valid()) {
        result->status = IoStatus::fromErrno(errno);
        return {};
    }
    auto fail = [&](const IoStatus &why) {
        result->status = why;
        ::unlink(temporary.constData());
        out->reset();
        return QByteArray();
    };
    if (::flock(out->get(), LOCK_EX | LOCK_NB) != 0)
        return fail(IoStatus::fromErrno(errno));
    const IoStatus attributes = takeAttributes(out->get(), attributesOf);
    if (!attributes.ok())
        return fail(attributes);
    bool cancelled = false;
    const IoStatus copied = fill(out->get(), &cancelled);
    if (cancelled)
        return fail(IoStatus::failure(IoStatus::Cause::Cancelled));
    if (!copied.ok())
        return fail(copied);
    if (::fsync(out->get()) != 0)
        return fail(IoStatus::fromErrno(errno));
    return temporary;
}

// The same of `size` bytes of the file open as from.
QByteArray writeTemporary(int from, qint64 size, QByteArray temporary, const QString &attributesOf,
                          UniqueFd *out, SaveResult *result, const CopyProgress &progress)
{
    return writeTemporaryWith([&](int to, bool *cancelled) { return copyContents(from, to, size, progress, cancelled); },
                              std::move(temporary), attributesOf, out, result);
}

// Makes the renames in a folder durable (the files themselves were flushed before).
void syncFolder(const QString &path)
{
    if (!FdIo::syncFolderOf(path).ok()) {
        // Nothing to undo: the renames are done, only their flush could not be forced.
    }
}

// Gives the file a second name beside it, from which it becomes the backup; empty (with
// errno set) when the file system refuses.
QByteArray linkForBackup(const QByteArray &file, const QString &filePath)
{
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = backupLinkPrefix(filePath);
        for (int i = 0; i < 6; ++i)
            name += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)];
        if (::link(file.constData(), name.constData()) == 0)
            return name;
        if (errno != EEXIST)
            return {};
    }
    errno = EEXIST;
    return {};
}

// The errors of link() that mean the file system gives this file no second name.
bool noHardLinks(int error)
{
    return error == EPERM || error == EMLINK || error == EXDEV || error == ENOTSUP
        || error == EOPNOTSUPP || error == ENOSYS;
}

const IoStatus stopped = IoStatus::failure(IoStatus::Cause::StoppedAfterBackup);

// The previous backup, held while the new one takes its name, so that the rename only
// drops a name. Otherwise the rename frees a large backup's blocks inside the Save, and
// the folder's flush after it waits until they are free (and, where the file system
// discards freed blocks, until the disk has been told). O_PATH reads nothing and opens
// no device: the reference alone keeps the file. Invalid when there is no backup.
UniqueFd holdPreviousBackup(const QByteArray &backup)
{
    return UniqueFd(::open(backup.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
}

// Lets the previous backup go once the new file is durably in place: the last reference
// frees its blocks, on a thread of its own so that the Save does not wait for it. Without
// a thread to be had, it is freed here.
void releaseInBackground(UniqueFd held)
{
    if (!held.valid())
        return;
    try {
        std::thread release([fd = held.get()] {
            if (::close(fd) != 0) {
                // Nothing was written through it: the blocks are freed all the same.
            }
        });
        held.release();
        release.detach();
    } catch (const std::system_error &) {
        // held closes it on the way out.
    }
}

// Save of a file with more names than one: a copy of the file as it is becomes the
// backup, then the working copy is written into the file itself, which keeps its inode
// and so every name.
SaveResult saveInPlace(WorkingCopy &copy, const QString &filePath, const QString &backupPath,
                       const CopyProgress &progress, SaveStop stop)
{
    SaveResult result;
    UniqueFd current(::open(nativePath(filePath).constData(),
                            O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    if (!current.valid() || ::fstat(current.get(), &st) != 0) {
        result.status = IoStatus::fromErrno(errno);
        return result;
    }
    UniqueFd backupOut;
    const QByteArray temporary = writeTemporary(current.get(), st.st_size,
                                                saveTemporaryTemplate(filePath), filePath,
                                                &backupOut, &result, progress);
    if (temporary.isEmpty())
        return result;
    UniqueFd previousBackup = holdPreviousBackup(nativePath(backupPath));
    if (::rename(temporary.constData(), nativePath(backupPath).constData()) != 0) {
        result.status = IoStatus::fromErrno(errno);
        ::unlink(temporary.constData());
        return result;
    }
    syncFolder(backupPath);
    if (stop == SaveStop::AfterBackup) {
        result.status = stopped;
        return result;
    }
    // From here the file changes: the backup holds it whole, and the writing runs to its
    // end (a cancel now would leave the file half old, half new).
    const CopyProgress toTheEnd = [&progress](qint64 done, qint64 total) {
        if (progress)
            progress(done, total);
        return true;
    };
    bool cancelled = false;
    if (::ftruncate(current.get(), 0) != 0) {
        result.status = IoStatus::fromErrno(errno);
        return result;
    }
    result.status = copyContents(copy.descriptor(), current.get(), copy.size(), toTheEnd, &cancelled);
    if (result.status.ok() && ::fsync(current.get()) != 0)
        result.status = IoStatus::fromErrno(errno);
    if (!result.status.ok())
        return result;
    const int held = SaveAccess::sourceFd(copy);
    SaveAccess::tookOver(copy, held >= 0 && sameInode(held, st) ? held : current.release());
    releaseInBackground(std::move(previousBackup));
    return result;
}

} // namespace

SaveResult saveWithBackup(WorkingCopy &copy, const QString &filePath, const QString &backupPath,
                          const CopyProgress &progress, SaveStop stop)
{
    removeSaveLeftovers(filePath);
    SaveResult result;
    const QByteArray file = nativePath(filePath);
    const QByteArray backup = nativePath(backupPath);
    struct stat st {};
    const bool hadFile = ::stat(file.constData(), &st) == 0;
    // A Save killed after the backup was made leaves the backup as a second name of the
    // file; that name is the backup's, not one that must keep seeing the file.
    struct stat backupSt {};
    const bool backupIsFile = hadFile && ::stat(backup.constData(), &backupSt) == 0
        && backupSt.st_dev == st.st_dev && backupSt.st_ino == st.st_ino;
    if (hadFile && S_ISREG(st.st_mode) && st.st_nlink - (backupIsFile ? 1 : 0) > 1)
        return saveInPlace(copy, filePath, backupPath, progress, stop);

    UniqueFd out;
    const QByteArray temporary = writeTemporary(copy.descriptor(), copy.size(),
                                                saveTemporaryTemplate(filePath), filePath, &out,
                                                &result, progress);
    if (temporary.isEmpty())
        return result;
    auto fail = [&](int error) {
        result.status = IoStatus::fromErrno(error);
        ::unlink(temporary.constData());
        return result;
    };

    UniqueFd previousBackup = holdPreviousBackup(backup);
    bool renamedToBackup = false;
    if (hadFile) {
        const QByteArray link = linkForBackup(file, filePath);
        if (!link.isEmpty()) {
            // The rename replaces the previous backup in one step, so until the file has a
            // backup, the previous one stays.
            if (::rename(link.constData(), backup.constData()) != 0) {
                const int err = errno;
                ::unlink(link.constData());
                return fail(err);
            }
            // A backup that already was a name of the file leaves the link where it was.
            ::unlink(link.constData());
        } else if (noHardLinks(errno)) {
            if (::rename(file.constData(), backup.constData()) != 0)
                return fail(errno);
            renamedToBackup = true;
        } else {
            return fail(errno);
        }
    }
    if (stop == SaveStop::AfterBackup) {
        result.status = stopped;
        return result; // everything stays as a kill would leave it
    }
    if (::rename(temporary.constData(), file.constData()) != 0) {
        const int err = errno;
        if (renamedToBackup && ::rename(backup.constData(), file.constData()) != 0) {
            // The file stays complete under the backup's name.
        }
        return fail(err);
    }
    if (!hadFile && ::unlink(backup.constData()) != 0 && errno != ENOENT) {
        // A backup older than the removed file could not be removed; the save is done.
    }
    syncFolder(filePath);
    SaveAccess::tookOver(copy, out.release());
    releaseInBackground(std::move(previousBackup));
    return result;
}

namespace {

// A temporary file written whole takes the target's name (a file replaced there goes as a
// backup does), and the rename is made durable.
void renameIntoPlace(const QByteArray &temporary, const QString &targetPath, SaveResult *result)
{
    const QByteArray target = nativePath(targetPath);
    UniqueFd replaced = holdPreviousBackup(target);
    if (::rename(temporary.constData(), target.constData()) != 0) {
        result->status = IoStatus::fromErrno(errno);
        ::unlink(temporary.constData());
        return;
    }
    syncFolder(targetPath);
    releaseInBackground(std::move(replaced));
}

// Why Save As may not write over what stands at targetPath: a folder, or the file isOwn
// says holds the document's own bytes (its working copy); ok otherwise.
IoStatus saveAsRefusal(const QString &targetPath, const std::function<bool(const struct stat &)> &isOwn)
{
    struct stat existing {};
    if (::stat(nativePath(targetPath).constData(), &existing) != 0)
        return {};
    if (S_ISDIR(existing.st_mode))
        return IoStatus::fromErrno(EISDIR);
    if (isOwn(existing))
        return IoStatus::failure(IoStatus::Cause::IsWorkingCopy);
    return {};
}

} // namespace

SaveResult saveCopyAs(const WorkingCopy &copy, const QString &targetPath,
                      const CopyProgress &progress)
{
    SaveResult result;
    result.status = saveAsRefusal(targetPath, [&](const struct stat &) { return copy.isAt(targetPath); });
    if (!result.status.ok())
        return result;
    UniqueFd out;
    const QByteArray temporary = writeTemporary(copy.descriptor(), copy.size(),
                                                saveTemporaryTemplate(targetPath), targetPath,
                                                &out, &result, progress);
    if (!temporary.isEmpty())
        renameIntoPlace(temporary, targetPath, &result);
    return result;
}

SaveResult saveBytesAs(const QString &targetPath, qint64 length, const RangeRead &read,
                       const CopyProgress &progress, const QString &refusedPath)
{
    SaveResult result;
    result.status = saveAsRefusal(targetPath, [&](const struct stat &existing) {
        struct stat refused {};
        return !refusedPath.isEmpty() && ::stat(nativePath(refusedPath).constData(), &refused) == 0
            && refused.st_dev == existing.st_dev && refused.st_ino == existing.st_ino;
    });
    if (!result.status.ok())
        return result;
    const auto fill = [&](int out, bool *cancelled) {
        constexpr qint64 Piece = 1 << 20;
        std::vector<char> buffer(size_t(std::min<qint64>(std::max<qint64>(length, 1), Piece)));
        for (qint64 done = 0; done < length;) {
            const qint64 n = std::min<qint64>(qint64(buffer.size()), length - done);
            if (const IoStatus got = read(done, buffer.data(), n).whole(n); !got.ok())
                return got;
            if (const IoStatus written = FdIo::writeFull(out, done, buffer.data(), n); !written.ok())
                return written;
            done += n;
            if (progress && !progress(done, length)) {
                *cancelled = true;
                return IoStatus();
            }
        }
        return IoStatus();
    };
    UniqueFd out;
    const QByteArray temporary = writeTemporaryWith(fill, saveTemporaryTemplate(targetPath), targetPath, &out, &result);
    if (!temporary.isEmpty())
        renameIntoPlace(temporary, targetPath, &result);
    return result;
}
