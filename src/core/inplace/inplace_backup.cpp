// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/inplace/inplace_backup.h"

#include <algorithm>
#include <cerrno>

#include "platform/native_path.h"

#include <fcntl.h>

// The changes gathered here are what changedSince and writeBack later walk, reading their bytes
// through m_fd, so this call must succeed before either is used.
IoStatus InPlaceBackup::open(const QString &path, qint64 fileSize)
{
    m_changes.clear();
    // A symbolic link at path makes the open fail, and O_NONBLOCK keeps a FIFO there from hanging
    // it.
    m_fd.reset(::open(nativePath(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!m_fd.valid())
        return IoStatus::fromErrno(errno);
    const IoStatus read = WriteAheadJournal::read(
        m_fd.get(), fileSize,
        [this](const WriteAheadJournal::Record &r) {
            // Each Save record replaces the one before, so the last one read wins.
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
    // Subtracting avoids the overflow that from + length could have: for a change of 10 bytes and
    // a length of 4, from may be at most 6.
    if (from < 0 || length < 0 || from > change.length - length)
        return IoStatus::fromErrno(EINVAL);
    return FdIo::readFull(m_fd.get(), (after ? change.afterAt : change.beforeAt) + from, buffer, length).whole(length);
}

namespace {
// The backup is read a piece at a time: a Save of gigabytes is checked and restored in
// little memory.
constexpr qint64 Piece = 1 << 20;
} // namespace

qint64 InPlaceBackup::changedSince(const Document &document, IoStatus *status) const
{
    QByteArray kept;
    QByteArray now;
    for (const WriteAheadJournal::Change &c : m_changes) {
        for (qint64 done = 0; done < c.length; done += Piece) {
            const qint64 n = std::min(Piece, c.length - done);
            kept.resize(n);
            now.resize(n);
            // *status is set only here, so the caller must pass it in as success to tell this -1
            // from a full match.
            if (const IoStatus read = this->read(c, true, done, kept.data(), n); !read) {
                *status = read;
                return -1;
            }
            const ReadResult got = document.read(c.offset + done, now.data(), n);
            // A failed or short document read counts as a difference. One at byte 1500000 of a
            // range starting at 4096 gives 4096 + 1048576 = 1052672.
            if (!got.ok() || got.count != n || now != kept)
                return c.offset + done;
        }
    }
    return -1;
}

IoStatus InPlaceBackup::writeBack(const std::function<IoStatus(qint64, const QByteArray &)> &write) const
{
    QByteArray before;
    for (const WriteAheadJournal::Change &c : m_changes) {
        for (qint64 done = 0; done < c.length; done += Piece) {
            const qint64 n = std::min(Piece, c.length - done);
            before.resize(n);
            IoStatus written = read(c, false, done, before.data(), n);
            if (written)
                written = write(c.offset + done, before);
            // Pieces already passed to write stay written; nothing here takes them back.
            if (!written)
                return written;
        }
    }
    return {};
}
