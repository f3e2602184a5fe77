// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/compare/compared_copy.h"

#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/native_path.h"

// Opens a path for reading and reads it at given offsets, as a block device or as a file. open()
// chooses by the kind of the path and fills either m_device or m_file, and read() goes by whether
// m_device is set. The size is taken once here, so a file that shrinks later gives short reads.
ComparedCopy::Opened ComparedCopy::open(const QString &path, const QString &name)
{
    std::unique_ptr<ComparedCopy> copy(new ComparedCopy);
    copy->m_path = path;
    copy->m_name = name.isEmpty() ? QFileInfo(path).fileName() : name;
    struct stat info {};
    // A failed stat is not reported here; the open below meets the path again and gives the error.
    if (::stat(nativePath(path).constData(), &info) == 0 && S_ISBLK(info.st_mode)) {
        BlockDevice::Opened device = BlockDevice::open(path, BlockDevice::Access::ReadOnly);
        if (!device.object)
            return device.status;
        copy->m_size = qint64(device.object->length());
        copy->m_device = std::move(device.object);
        return copy;
    }
    copy->m_file.reset(::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!copy->m_file.valid())
        return IoStatus::fromErrno(errno);
    if (::fstat(copy->m_file.get(), &info) != 0)
        return IoStatus::fromErrno(errno);
    // A directory can be opened with O_RDONLY, so it has to be turned away here.
    if (S_ISDIR(info.st_mode))
        return IoStatus::fromErrno(EISDIR);
    copy->m_size = qint64(info.st_size);
    return copy;
}

ReadResult ComparedCopy::read(qint64 offset, char *buffer, qint64 length) const
{
    if (m_device)
        return m_device->readAt(quint64(offset), buffer, length);
    return FdIo::readFull(m_file.get(), offset, buffer, length);
}

ChunkReader ComparedCopy::reader() const
{
    return [this](qint64 offset, char *buffer, qint64 length) { return read(offset, buffer, length); };
}
