// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <vector>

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

private:
    UniqueFd m_fd;
    std::vector<WriteAheadJournal::Change> m_changes;
};
