// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/inplace/inplace_backup.h"

#include <cerrno>

#include "platform/native_path.h"

#include <fcntl.h>

IoStatus InPlaceBackup::open(const QString &path, qint64 fileSize)
{
    m_changes.clear();
    m_fd.reset(::open(nativePath(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!m_fd.valid())
        return IoStatus::fromErrno(errno);
    const IoStatus read = WriteAheadJournal::read(
        m_fd.get(), fileSize,
        [this](const WriteAheadJournal::Record &r) {
            if (r.kind == WriteAheadJournal::Kind::Save)
                m_changes = r.changes;
            return true;
        },
        false);
    if (!read)
        return read;
    return m_changes.empty() ? IoStatus::failure(IoStatus::Cause::NothingToUndo) : IoStatus();
}

IoStatus InPlaceBackup::read(const WriteAheadJournal::Change &change, bool after, qint64 from, char *buffer,
                             qint64 length) const
{
    if (from < 0 || length < 0 || from > change.length - length)
        return IoStatus::fromErrno(EINVAL);
    return FdIo::readFull(m_fd.get(), (after ? change.afterAt : change.beforeAt) + from, buffer, length).whole(length);
}
