// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

#include "core/document/document.h"
#include "platform/block_device.h"
#include "platform/fd_io.h"
#include "platform/io_status.h"

// The second document of a compare: a file or a block device opened for reading alone, so
// that nothing the user does to the compare can change it. A device is read whole, the
// file as it stands (no working copy is made).
class ComparedCopy
{
public:
    using Opened = ::Opened<ComparedCopy>;
    // A block device path opens as the device (name: how the program calls it), any other
    // path as a file.
    static Opened open(const QString &path, const QString &name = {});

    bool isDevice() const { return m_device != nullptr; }
    qint64 size() const { return m_size; }
    // What a read failure names: a device's sector.
    int unit() const { return m_device ? m_device->sectorSize() : 1; }
    QString path() const { return m_path; }
    QString displayName() const { return m_name; }

    ReadResult read(qint64 offset, char *buffer, qint64 length) const;
    // read() as a ChunkReader; the reader must not outlive this.
    ChunkReader reader() const;

private:
    ComparedCopy() = default;
    QString m_path;
    QString m_name;
    qint64 m_size = 0;
    UniqueFd m_file;
    std::unique_ptr<BlockDevice> m_device;
};
