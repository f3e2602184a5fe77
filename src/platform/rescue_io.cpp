// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/rescue_io.h"

#include "platform/block_device.h"
#include "platform/mount_table.h"
#include "platform/native_path.h"

#include <QList>
#include <climits>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// Opens a block device for reading, prepares and flushes the files a copy of it goes to, and tells
// whether a target lies on the disk being read. The reader's number is what imageTargetRefusal
// takes as deviceNumber; that check changes nothing on disk, while openImage may create, empty or
// resize the target, so the check has to come first. The functions return failures as an IoStatus
// or an Opened made from one, except the check, which answers with a TargetRefusal. Sizes and
// numbers are read once, when the device is opened.
DirectDeviceReader::Opened DirectDeviceReader::open(const QString &path)
{
    const QByteArray native = nativePath(path);
    UniqueFd fd(::open(native.constData(), O_RDONLY | O_DIRECT | O_CLOEXEC));
    // A device that refuses direct reads is read through the cache.
    if (!fd.valid() && errno == EINVAL)
        fd.reset(::open(native.constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return IoStatus::fromErrno(errno);
    BlockGeometry geometry;
    if (const IoStatus probed = probeBlockDevice(fd.get(), &geometry); !probed)
        return probed;
    std::unique_ptr<DirectDeviceReader> reader(new DirectDeviceReader);
    reader->m_path = path;
    reader->m_number = geometry.number;
    reader->m_fd = std::move(fd);
    // A geometry without a sector size falls back to 512, so callers can divide and align by the
    // value.
    reader->m_sectorSize = geometry.sectorSize > 0 ? geometry.sectorSize : 512;
    reader->m_length = qint64(geometry.length);
    return reader;
}

// The size is rounded up to a whole number of alignment units, as aligned_alloc expects: 5000
// bytes become 8192. data() is null when the allocation fails.
RescueBuffer::RescueBuffer(qint64 length)
    : m_data(static_cast<char *>(std::aligned_alloc(Alignment, size_t((length + qint64(Alignment) - 1)
                                                                      / qint64(Alignment) * qint64(Alignment)))))
{
}

// Memory from aligned_alloc must go back through free; unique_ptr's default delete would not match
// it.
void RescueBuffer::Free::operator()(char *p) const
{
    std::free(p);
}

namespace RescueFiles {

Opened<UniqueFd> openImage(const QString &path, qint64 length, bool afresh)
{
    // O_NOFOLLOW makes the open fail when the last part of path is a symbolic link, so the image
    // is not written through one.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (afresh ? O_TRUNC : 0);
    auto fd = std::make_unique<UniqueFd>(::open(nativePath(path).constData(), flags, 0644));
    if (!fd->valid())
        return IoStatus::fromErrno(errno);
    struct stat info {};
    if (::fstat(fd->get(), &info) != 0)
        return IoStatus::fromErrno(errno);
    if (!S_ISREG(info.st_mode))
        return IoStatus::failure(IoStatus::Cause::NotOrdinaryFile);
    // A resumed image that already has the right size is left alone; a shorter one is extended and
    // a longer one cut.
    if (info.st_size != length && ::ftruncate(fd->get(), length) != 0)
        return IoStatus::fromErrno(errno);
    return Opened<UniqueFd>(std::move(fd));
}

IoStatus syncData(int fd)
{
    if (::fdatasync(fd) != 0)
        return IoStatus::fromErrno(errno);
    return {};
}

IoStatus replaceDurably(const QString &path, const QByteArray &data)
{
    // A map is for other tools to read too.
    return FdIo::replaceWhole(path, data, 0644);
}

IoStatus readWhole(const QString &path, QByteArray *data)
{
    const UniqueFd fd(::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return IoStatus::fromErrno(errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return IoStatus::fromErrno(errno);
    if (!S_ISREG(info.st_mode))
        return IoStatus::failure(IoStatus::Cause::NotOrdinaryFile);
    // The reported size is only an upper bound: a sysfs attribute typically claims a page of 4096
    // bytes and holds a few, such as "8:0". The buffer is cut below to what was really read, which
    // wholeDiskNumber relies on.
    data->resize(qsizetype(info.st_size));
    const ReadResult got = FdIo::readFull(fd.get(), 0, data->data(), data->size());
    if (!got.ok())
        return got.status;
    data->truncate(qsizetype(got.count));
    return {};
}

} // namespace RescueFiles

namespace {

// The number of the whole disk that the device numbered `number` belongs to (itself when it
// is a whole disk).
QString wholeDiskNumber(const QString &number, const QString &sysRoot)
{
    const QByteArray link = nativePath(sysRoot + QStringLiteral("/dev/block/") + number);
    char resolved[PATH_MAX];
    if (!::realpath(link.constData(), resolved))
        return number;
    const QByteArray folder(resolved);
    // Only a partition's folder has this entry. For 8:1 the link leads to a folder like
    // block/sda/sda1, whose parent's dev file gives 8:0. If any step fails, the number comes back
    // unchanged.
    if (::access((folder + "/partition").constData(), F_OK) != 0)
        return number;
    QByteArray parent;
    if (RescueFiles::readWhole(pathFromNative(folder.left(folder.lastIndexOf('/')) + "/dev"), &parent).ok())
        return QString::fromLatin1(parent.trimmed());
    return number;
}

// The device a mounted file system names as its source (a FUSE file system has a number of
// its own, so the folder's own device does not tell): that of the mount holding folder.
QString mountSourceNumber(const QByteArray &folder, const QString &mountInfo)
{
    QByteArray bestPoint;
    QByteArray bestSource;
    for (const MountEntry &mount : readMountTable(mountInfo)) {
        const QByteArray point = nativePath(mount.mountPoint);
        // The slash test keeps /mnt/a from holding /mnt/ab.
        const bool holds = folder == point || point == "/"
            || (folder.startsWith(point) && folder.size() > point.size() && folder[point.size()] == '/');
        // The longest mount point wins, being the closest to the folder. On equal length the later
        // line wins, since a later mount on the same point covers the earlier one.
        if (holds && point.size() >= bestPoint.size()) {
            bestPoint = point;
            bestSource = nativePath(mount.source);
        }
    }
    struct stat info {};
    // Sources that are not block devices, such as "tmpfs", give an empty number, which the caller
    // takes as nothing to compare.
    if (!bestSource.startsWith("/dev/") || ::stat(bestSource.constData(), &info) != 0 || !S_ISBLK(info.st_mode))
        return {};
    return deviceNumberText(info.st_rdev);
}

} // namespace

namespace RescueFiles {

TargetRefusal imageTargetRefusal(const QString &deviceNumber, const QString &targetPath, const QString &sysRoot,
                                 const QString &mountInfo)
{
    const QString disk = wholeDiskNumber(deviceNumber, sysRoot);
    struct stat info {};
    // stat follows links, so a link to a device node counts as that device. When reading 8:1 of
    // disk 8:0, a target of 8:1 gives TheDevice and 8:2 gives SameDisk; equality is tested first
    // because the device is also on its own disk.
    if (::stat(nativePath(targetPath).constData(), &info) == 0 && S_ISBLK(info.st_mode)) {
        const QString number = deviceNumberText(info.st_rdev);
        if (number == deviceNumber)
            return TargetRefusal::TheDevice;
        if (wholeDiskNumber(number, sysRoot) == disk)
            return TargetRefusal::SameDisk;
        return TargetRefusal::None;
    }
    // The target may not exist yet, so its folder is asked instead. Links are resolved because
    // mountSourceNumber compares the folder with mount points as text.
    const QByteArray folder = nativePath(canonicalPath(absoluteFolderOf(targetPath)));
    if (::stat(folder.constData(), &info) == 0 && wholeDiskNumber(deviceNumberText(info.st_dev), sysRoot) == disk)
        return TargetRefusal::OnTheDisk;
    const QString source = mountSourceNumber(folder, mountInfo);
    if (!source.isEmpty() && wholeDiskNumber(source, sysRoot) == disk)
        return TargetRefusal::OnTheDisk;
    return TargetRefusal::None;
}

} // namespace RescueFiles
