// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

#include "platform/fd_io.h"
#include "platform/io_status.h"

// What the kernel says of the block device open as fd.
struct BlockGeometry {
    QString number;     // "major:minor"
    int sectorSize = 0; // logical; 0 when the kernel gives none
    quint64 length = 0;
};
// ENOTBLK for anything but a block device, or the system's reason.
IoStatus probeBlockDevice(int fd, BlockGeometry *geometry);
// A device's number as the kernel writes it, "major:minor".
QString deviceNumberText(dev_t device);

// A raw block device (/dev/sda, /dev/loop0, /dev/sr0), open for reading and, where the
// system allows it, for writing. Its logical sector size and length are the kernel's.
// Every failure keeps the system's reason.
class BlockDevice
{
public:
    using Opened = ::Opened<BlockDevice>;

    // Opens the device at path for reading and writing; when writing is refused
    // (permission, a read-only medium or device) it opens for reading only and
    // writeRefusal() says why. ReadOnly: for reading alone, whatever it would allow (a
    // copy that is only looked at).
    enum class Access { ReadWrite, ReadOnly };
    static Opened open(const QString &path, Access access = Access::ReadWrite);

    QString path() const { return m_path; }
    // The kernel's number of the device, "major:minor".
    QString number() const { return m_number; }
    int sectorSize() const { return m_sectorSize; }
    quint64 length() const { return m_length; }

    // Why the device is open for reading only; ok when it is open for writing: the system's
    // refusal of the open for writing, or the kernel marking the device read-only.
    IoStatus writeRefusal() const { return m_writeRefusal; }
    bool writable() const { return m_writeRefusal.ok(); }
    // The kernel marks the device read-only (rather than refusing this user).
    bool kernelReadOnly() const { return m_kernelReadOnly; }

    // Reads up to length bytes at offset; short only at the end of the device.
    ReadResult readAt(quint64 offset, char *buffer, qint64 length) const;
    // Writes all of data at offset and flushes it to the device.
    IoStatus writeAt(quint64 offset, const char *data, qint64 length);
    // Hints that [offset, offset + length) is read soon (willNeed) or done with.
    void advise(quint64 offset, quint64 length, bool willNeed) const;

    // Whether the kernel holds the device at path for a mounted file system or a volume
    // (an exclusive open is refused as busy).
    static bool heldByTheSystem(const QString &path);

private:
    BlockDevice() = default;
    QString m_path;
    QString m_number;
    UniqueFd m_fd;
    int m_sectorSize = 0;
    quint64 m_length = 0;
    IoStatus m_writeRefusal;
    bool m_kernelReadOnly = false;
};
