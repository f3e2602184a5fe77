// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

#include "core/document/document.h"
#include "core/inplace/write_ahead_journal.h"
#include "platform/fd_io.h"

// The backup of the last in-place Save ("<file>.bak.journal"): the ranges it changed, with
// the bytes each held before and after. Writing each range's bytes before back restores
// the file as it was; they are read from the backup a piece at a time, never held whole.
class InPlaceBackup
{
public:
    // Opens the backup at path, made for a file of fileSize bytes; a backup of another
    // file's size, a damaged one or one with no Save in it is refused.
    IoStatus open(const QString &path, qint64 fileSize);
    const std::vector<WriteAheadJournal::Change> &changes() const { return m_changes; }
    // length bytes of a change's bytes before (or after) from `from` within the change.
    IoStatus read(const WriteAheadJournal::Change &change, bool after, qint64 from, char *buffer,
                  qint64 length) const;
    // Where document no longer holds what the Save wrote (the start of the first piece of
    // a range that differs); -1 when all of it holds. The backup's own read failure is
    // *status.
    qint64 changedSince(const Document &document, IoStatus *status) const;
    // Writes each range's bytes before back through write, a piece at a time; the first
    // failure (of the backup's read or of the write) ends it.
    IoStatus writeBack(const std::function<IoStatus(qint64 offset, const QByteArray &bytes)> &write) const;

private:
    UniqueFd m_fd;
    std::vector<WriteAheadJournal::Change> m_changes;
};
