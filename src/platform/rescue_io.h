// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

#include "platform/fd_io.h"
#include "platform/io_status.h"

// A block device read past the system's cache (O_DIRECT) where it allows: every read then
// asks the disk itself, so that one bad sector fails only the reads that cover it, and a
// copy of the device does not push everything else out of memory. Reads must start and end
// on sector boundaries, into a buffer aligned to RescueBuffer's alignment.
class DirectDeviceReader
{
public:
    using Opened = ::Opened<DirectDeviceReader>;
    static Opened open(const QString &path);

    QString path() const { return m_path; }
    // The kernel's number of the device, "major:minor".
    QString number() const { return m_number; }
    int sectorSize() const { return m_sectorSize; }
    qint64 length() const { return m_length; }
    ReadResult readAt(qint64 offset, char *buffer, qint64 length) const
    {
        return FdIo::readFull(m_fd.get(), offset, buffer, length);
    }

private:
    DirectDeviceReader() = default;
    QString m_path;
    QString m_number;
    UniqueFd m_fd;
    int m_sectorSize = 512;
    qint64 m_length = 0;
};

// A buffer aligned as direct reads need.
class RescueBuffer
{
public:
    static constexpr size_t Alignment = 4096;
    explicit RescueBuffer(qint64 length);
    char *data() const { return m_data.get(); }

private:
    struct Free {
        void operator()(char *p) const;
    };
    std::unique_ptr<char, Free> m_data;
};

namespace RescueFiles {

// The image file at path, opened for writing: created when missing, emptied first when
// afresh (otherwise its bytes stay, for a copy that goes on), and sized to length bytes
// (the bytes not yet written read as zeros, and take no room where the file system allows).
Opened<UniqueFd> openImage(const QString &path, qint64 length, bool afresh);
// The image's bytes written so far reach the disk.
IoStatus syncData(int fd);
// Replaces the file at path with data so that a crash or a power loss leaves either the old
// file or the new one whole: written to a temporary file beside it, flushed, renamed over
// it, and the folder flushed.
IoStatus replaceDurably(const QString &path, const QByteArray &data);
// The whole file at path, or why not.
IoStatus readWhole(const QString &path, QByteArray *data);

// Why an image of the device numbered deviceNumber ("major:minor") may not be written at
// targetPath: it names the device itself, another device of the same disk, or a file on a
// file system that lives on that disk (the copy would write over what it reads).
enum class TargetRefusal { None, TheDevice, SameDisk, OnTheDisk };
TargetRefusal imageTargetRefusal(const QString &deviceNumber, const QString &targetPath,
                                 const QString &sysRoot = QStringLiteral("/sys"),
                                 const QString &mountInfo = QStringLiteral("/proc/self/mountinfo"));

} // namespace RescueFiles
