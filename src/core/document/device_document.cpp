// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document/device_document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

#include "platform/block_device_list.h"

DeviceDocument::Opened DeviceDocument::open(const QString &path, const QString &name,
                                            const QString &sysRoot)
{
    BlockDevice::Opened device = BlockDevice::open(path);
    if (!device)
        return device.status;
    const int sectorSize = device.object->sectorSize();
    if (sectorSize < 512)
        return IoStatus::failure(IoStatus::Cause::SectorsTooSmall);
    if (device.object->length() < quint64(sectorSize))
        return IoStatus::failure(IoStatus::Cause::NoWholeSector);

    std::unique_ptr<DeviceDocument> document(new DeviceDocument);
    document->m_name = name;
    document->m_sysRoot = sysRoot;
    document->m_device = std::move(device.object);
    // The kernel's own name of the device tells an optical drive, whatever the program
    // calls it.
    const QString kernelName = QFileInfo(QFile::symLinkTarget(
        sysRoot + QStringLiteral("/dev/block/") + document->m_device->number())).fileName();
    const bool optical = QRegularExpression(QStringLiteral("^sr[0-9]+$")).match(kernelName).hasMatch();
    const BlockDevice &device_ = *document->m_device;
    if (!device_.writable())
        document->m_cause = device_.kernelReadOnly() ? ReadOnlyCause::KernelReadOnly : ReadOnlyCause::WriteRefused;
    else if (sectorSize == 2048)
        document->m_cause = ReadOnlyCause::LargeSectors;
    else if (optical)
        document->m_cause = ReadOnlyCause::Optical;
    return document;
}

IoStatus DeviceDocument::loadSector(quint64 sector)
{
    m_sector.clear();
    m_sectorOffset = sector * quint64(sectorSize());
    if (sector > lastSector())
        return IoStatus::fromErrno(EINVAL);
    QByteArray bytes(sectorSize(), '\0');
    const ReadResult got = m_device->readAt(m_sectorOffset, bytes.data(), bytes.size());
    if (!got.ok())
        return got.status;
    if (got.count != bytes.size())
        return IoStatus::failure(IoStatus::Cause::DeviceEndedBeforeSector);
    m_sector = bytes;
    return {};
}

ReadResult DeviceDocument::read(qint64 offset, char *buffer, qint64 length) const
{
    ReadResult result;
    if (offset < 0 || length < 0) {
        result.status = IoStatus::fromErrno(EINVAL);
        return result;
    }
    result.count = std::max<qint64>(0, std::min<qint64>(length, size() - offset));
    if (result.count > 0)
        std::memcpy(buffer, m_sector.constData() + offset, size_t(result.count));
    return result;
}

IoStatus DeviceDocument::write(qint64 offset, const char *data, qint64 length)
{
    if (isReadOnly())
        return IoStatus::fromErrno(EROFS);
    if (offset < 0 || length < 0 || offset > size() - length)
        return IoStatus::fromErrno(EINVAL);
    std::memcpy(m_sector.data() + offset, data, size_t(length));
    return {};
}

ChunkReader DeviceDocument::scanReader() const
{
    return [this](qint64 offset, char *buffer, qint64 length) {
        return m_device->readAt(quint64(offset), buffer, length);
    };
}

SaveResult DeviceDocument::save(const CopyProgress &)
{
    SaveResult result;
    if (isReadOnly())
        result.status = m_device->writable() ? IoStatus::fromErrno(EROFS) : m_device->writeRefusal();
    else if (m_sector.size() != sectorSize())
        result.status = IoStatus::failure(IoStatus::Cause::NoSectorInMemory);
    else
        result.status = m_device->writeAt(m_sectorOffset, m_sector.constData(), m_sector.size());
    return result;
}

SaveResult DeviceDocument::saveCopyAs(const QString &targetPath, const CopyProgress &) const
{
    SaveResult result;
    QSaveFile file(targetPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_sector) != m_sector.size() || !file.commit())
        result.status = IoStatus::worded(file.errorString());
    return result;
}

std::optional<MountedFileSystem> DeviceDocument::mountedFileSystem(const QString &mountInfo) const
{
    // The device itself, and the partitions the kernel lists under it.
    QStringList numbers{m_device->number()};
    const QDir folder(m_sysRoot + QStringLiteral("/dev/block/") + m_device->number());
    for (const QString &sub : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString part = folder.filePath(sub);
        if (QFileInfo::exists(part + QStringLiteral("/partition")))
            numbers << deviceTreeAttribute(part + QStringLiteral("/dev"));
    }
    return findMount(numbers, mountInfo);
}
