// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

#include "core/document/document.h"
#include "core/document/slice_scan.h"
#include "platform/block_device.h"
#include "platform/mount_table.h"

// A raw block device as the document: one sector at a time is held in memory, where the
// edits go, until save() writes it back where it was read from. The whole device is the
// scan space of skip-zero and search. The device stays open while it is the document.
class DeviceDocument : public Document
{
public:
    // Why the document cannot be written.
    enum class ReadOnlyCause {
        None,
        WriteRefused,   // the system refused to open it for writing (writeRefusal says why)
        KernelReadOnly, // the kernel marks the device read-only
        LargeSectors,   // 2048-byte sectors: an optical medium
        Optical,        // an optical drive
    };

    using Opened = ::Opened<DeviceDocument>;

    // Opens the block device at path; name is how the program calls it (its kernel name).
    // A device whose sectors are smaller than 512 bytes, or that holds no whole sector, is
    // refused. sysRoot: where the kernel's device tree is read. No sector is loaded yet.
    static Opened open(const QString &path, const QString &name,
                       const QString &sysRoot = QStringLiteral("/sys"));

    Kind kind() const override { return Kind::Device; }
    // The editable bytes: the sector in memory (none when the last load failed).
    qint64 size() const override { return m_sector.size(); }
    bool isReadOnly() const override { return m_cause != ReadOnlyCause::None; }
    QString path() const override { return m_device->path(); }
    QString sourcePath() const override { return m_device->path(); }
    QString displayName() const override { return m_name; }
    ReadResult read(qint64 offset, char *buffer, qint64 length) const override;
    IoStatus write(qint64 offset, const char *data, qint64 length) override;
    qint64 scanSize() const override { return qint64(m_device->length()); }
    qint64 scanOrigin() const override { return qint64(m_sectorOffset); }
    ChunkReader scanReader() const override;
    int scanUnit() const override { return sectorSize(); }
    void adviseScan(qint64 offset, qint64 length, bool willNeed) const override
    {
        advise(quint64(offset), quint64(length), willNeed);
    }
    // Writes the sector in memory back at sectorOffset() and flushes it.
    SaveResult save(const CopyProgress &progress) override;
    // Writes the sector in memory to a file; the file takes its name once complete.
    SaveResult saveCopyAs(const QString &targetPath, const CopyProgress &progress) const override;
    void close() override {}

    // Reads sector number `sector` into memory; on failure nothing stays in memory.
    IoStatus loadSector(quint64 sector);
    quint64 sectorOffset() const { return m_sectorOffset; }
    quint64 currentSector() const { return m_sectorOffset / quint64(sectorSize()); }

    int sectorSize() const { return m_device->sectorSize(); }
    quint64 length() const { return m_device->length(); }
    // The number of the last whole sector.
    quint64 lastSector() const { return length() / quint64(sectorSize()) - 1; }
    ReadOnlyCause readOnlyCause() const { return m_cause; }
    IoStatus writeRefusal() const { return m_device->writeRefusal(); }

    // Hints for the scans: [offset, offset + length) is read soon, or done with.
    void advise(quint64 offset, quint64 length, bool willNeed) const
    {
        m_device->advise(offset, length, willNeed);
    }

    // A scan of this device in slices: how to read it and its sectors, with the reads
    // announced and let go of as they pass. The caller adds the test, direction and start.
    SliceScan::Setup sliceScanSetup() const
    {
        SliceScan::Setup setup;
        setup.read = scanReader();
        setup.advise = [this](quint64 offset, quint64 length, bool willNeed) { advise(offset, length, willNeed); };
        setup.sectorSize = sectorSize();
        setup.sectorCount = lastSector() + 1;
        return setup;
    }

    // A mounted file system on the device or on one of its partitions.
    std::optional<MountedFileSystem> mountedFileSystem(
        const QString &mountInfo = QStringLiteral("/proc/self/mountinfo")) const;
    // The kernel holds the device (mounted, or part of a volume).
    bool heldByTheSystem() const { return BlockDevice::heldByTheSystem(path()); }

private:
    DeviceDocument() = default;
    QString m_name;
    QString m_sysRoot;
    std::unique_ptr<BlockDevice> m_device;
    ReadOnlyCause m_cause = ReadOnlyCause::None;
    QByteArray m_sector; // sectorBuffer
    quint64 m_sectorOffset = 0;
};
