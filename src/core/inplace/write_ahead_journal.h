// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <functional>
#include <vector>

#include "platform/fd_io.h"
#include "platform/io_status.h"

// The write-ahead journal of a file edited in place: every change is appended here before
// the document shows it, and the file itself is written only by Save. A header names the
// size of the file it belongs to; then records, each under a CRC-32C:
//  - Edit: a change (offset, the bytes before, the bytes after), not yet saved;
//  - Save: every changed range with the file's bytes there and the new ones, appended and
//    made durable before Save writes the first byte into the file;
//  - Applied: written once every range of the Save before it is in the file and flushed.
// Edits come first, then at most one Save and its Applied. A record cut short or damaged
// ends what is read (a kill mid-append leaves one at the end).
//
// The bytes stay in the journal: what is read of a record is where its bytes lie, so that
// a journal of gigabytes costs a few bytes of memory per change, never its bytes.
class WriteAheadJournal
{
public:
    enum class Kind : quint32 { Edit = 1, Save = 2, Applied = 3 };
    // A changed range and where, in the journal, its bytes before and after lie.
    struct Change {
        qint64 offset = 0;
        qint64 length = 0;
        qint64 beforeAt = 0;
        qint64 afterAt = 0;
    };
    struct Record {
        Kind kind = Kind::Edit;
        qint64 at = 0;  // where the record begins in the journal
        qint64 end = 0; // where the next one begins
        std::vector<Change> changes; // one for an Edit, every range for a Save, none for Applied
    };
    // A range of the file to be recorded.
    struct Span {
        qint64 offset = 0;
        qint64 length = 0;
    };
    // Fills buffer with length bytes of the range's bytes before or after, from offset on.
    using Bytes = std::function<IoStatus(qint64 offset, char *buffer, qint64 length)>;

    // Visits the records of the journal open as fd, in order; visit returns false to stop.
    // With repair, a journal of another size of file or with no valid header is started
    // afresh and what follows the last whole record is cut away; without, such a journal
    // is refused and nothing is changed.
    static IoStatus read(int fd, qint64 fileSize, const std::function<bool(const Record &)> &visit,
                         bool repair = true);
    // Empties the journal to its header alone for a file of fileSize bytes, made durable.
    static IoStatus restart(int fd, qint64 fileSize);
    // Cuts the journal back to end where the record at `at` began.
    static IoStatus cutAt(int fd, qint64 at);
    // Appends a record of the spans at the journal's end, their bytes streamed from before
    // and after; written, where it lies. A record that cannot be written whole is cut away.
    static IoStatus append(int fd, Kind kind, const std::vector<Span> &spans, const Bytes &before,
                           const Bytes &after, Record *written = nullptr);
    // Copies length bytes from the journal at `at` to out (another file) at to.
    static IoStatus copyBytes(int fd, qint64 at, int out, qint64 to, qint64 length);
    // Writes the one record of the journal open as fd to backupFd as a journal of its own
    // (for the backup of a Save), made durable.
    static IoStatus writeWhole(int fd, const Record &record, int backupFd, qint64 fileSize);
    // Whether the journal open as fd holds a change not saved, without taking it.
    static bool holdsUnsaved(int fd);

    // The size of a record's head and of a change's head within it.
    static constexpr qint64 RecordHead = 4 + 8 + 4;
    static constexpr qint64 ChangeHead = 8 + 8;
};
