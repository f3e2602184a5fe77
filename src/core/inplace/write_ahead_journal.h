// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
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
// A record cut short or damaged ends what is read (a kill mid-append leaves one at the end).
class WriteAheadJournal
{
public:
    enum class Kind : quint32 { Edit = 1, Save = 2, Applied = 3 };
    struct Change {
        qint64 offset = 0;
        QByteArray before;
        QByteArray after;
    };
    struct Record {
        Kind kind = Kind::Edit;
        std::vector<Change> changes; // one for an Edit, every range for a Save, none for Applied
    };

    // Reads the records of the journal open as fd. With repair, a journal of another size
    // of file or with no valid header is started afresh and what follows the last whole
    // record is cut away; without, such a journal is refused and nothing is changed.
    static IoStatus read(int fd, qint64 fileSize, std::vector<Record> *records, bool repair = true);
    // Empties the journal to its header alone for a file of fileSize bytes, made durable.
    static IoStatus restart(int fd, qint64 fileSize);
    // Appends a record at the journal's end.
    static IoStatus append(int fd, const Record &record);
    // Writes a whole journal of the one record to fd (for the backup of a Save).
    static IoStatus writeWhole(int fd, qint64 fileSize, const Record &record);
    // Whether the journal open as fd holds a change not saved, without taking it.
    static bool holdsUnsaved(int fd);
};
