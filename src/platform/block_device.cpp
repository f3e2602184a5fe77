// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/block_device.h"

#include "platform/native_path.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

QString deviceNumberText(dev_t device)
{
    return QString::number(major(device)) + QLatin1Char(':') + QString::number(minor(device));
}

IoStatus probeBlockDevice(int fd, BlockGeometry *geometry)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return IoStatus::fromErrno(errno);
    if (!S_ISBLK(info.st_mode))
        return IoStatus::fromErrno(ENOTBLK);
    int sectorSize = 0;
    quint64 length = 0;
    if (::ioctl(fd, BLKSSZGET, &sectorSize) != 0 || ::ioctl(fd, BLKGETSIZE64, &length) != 0)
        return IoStatus::fromErrno(errno);
    *geometry = {deviceNumberText(info.st_rdev), sectorSize, length};
    return {};
}

BlockDevice::Opened BlockDevice::open(const QString &path, Access access)
{
    const QByteArray native = nativePath(path);
    IoStatus refusal;
    UniqueFd fd;
    if (access == Access::ReadOnly) {
        refusal = IoStatus::fromErrno(EBADF); // what a write on a descriptor for reading says
        fd.reset(::open(native.constData(), O_RDONLY | O_CLOEXEC));
    } else {
        fd.reset(::open(native.constData(), O_RDWR | O_CLOEXEC));
    }
    if (!fd.valid() && access == Access::ReadWrite && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        refusal = IoStatus::fromErrno(errno);
        fd.reset(::open(native.constData(), O_RDONLY | O_CLOEXEC));
    }
    if (!fd.valid())
        return IoStatus::fromErrno(errno);
    BlockGeometry geometry;
    if (const IoStatus probed = probeBlockDevice(fd.get(), &geometry); !probed)
        return probed;
    int readOnly = 0;
    if (::ioctl(fd.get(), BLKROGET, &readOnly) != 0)
        return IoStatus::fromErrno(errno);
    if (refusal.ok() && readOnly)
        refusal = IoStatus::failure(IoStatus::Cause::KernelReadOnly);

    std::unique_ptr<BlockDevice> device(new BlockDevice);
    device->m_path = path;
    device->m_number = geometry.number;
    device->m_fd = std::move(fd);
    device->m_sectorSize = geometry.sectorSize;
    device->m_length = geometry.length;
    device->m_writeRefusal = refusal;
    device->m_kernelReadOnly = readOnly != 0;
    return device;
}

ReadResult BlockDevice::readAt(quint64 offset, char *buffer, qint64 length) const
{
    return FdIo::readFull(m_fd.get(), qint64(offset), buffer, length);
}

IoStatus BlockDevice::writeAt(quint64 offset, const char *data, qint64 length)
{
    if (!writable())
        return m_writeRefusal;
    const IoStatus written = FdIo::writeFull(m_fd.get(), qint64(offset), data, length);
    if (!written.ok())
        return written;
    // Reported as written only once the device has it.
    if (::fsync(m_fd.get()) != 0)
        return IoStatus::fromErrno(errno);
    return {};
}

void BlockDevice::advise(quint64 offset, quint64 length, bool willNeed) const
{
    // Only a hint: a refusal changes nothing that the reads rely on.
    (void)::posix_fadvise(m_fd.get(), off_t(offset), off_t(length),
                          willNeed ? POSIX_FADV_WILLNEED : POSIX_FADV_DONTNEED);
}

bool BlockDevice::heldByTheSystem(const QString &path)
{
    // On Linux, O_EXCL without O_CREAT asks for exclusive use of a block device. Any error but
    // EBUSY gives false, so false does not prove that the device is free.
    const UniqueFd fd(::open(nativePath(path).constData(), O_RDONLY | O_EXCL | O_CLOEXEC));
    return !fd.valid() && errno == EBUSY;
}
