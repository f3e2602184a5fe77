// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QString>
#include <QtGlobal>
#include <functional>

#include "platform/io_status.h"

// Reads up to length bytes at offset into buffer; the count is short only at the end of
// the data. The scans (skip-zero, search) read through one of these, so that they run
// the same over a file, a device or bytes in memory.
using ChunkReader = std::function<ReadResult(qint64 offset, char *buffer, qint64 length)>;

// The first offset at or after the given one that may hold a byte other than 0: the
// offset itself when it lies in data or when nothing is known, the end of a hole of a
// sparse file (which reads as zeros without being stored) otherwise. The scans jump over
// what lies before it.
using DataFinder = std::function<qint64(qint64 offset)>;

// An open document: the one way every command reads and writes its bytes. Errors come
// back as IoStatus with the system's reason; the windows make the sentences.
//
// Two byte spaces:
//  - The editable bytes, offsets 0 to size() - 1: what the page shows and what typing,
//    Copy and Paste address (read, write). For a file these are the whole file (its
//    working copy); for a device, the one sector held in memory (`sectorBuffer`), whose
//    edits stay there until save() writes the sector back.
//  - The scan space, offsets 0 to scanSize() - 1: what skip-zero and search run over
//    (scanReader). For a file it is the same as the editable bytes; for a device it is the
//    whole device, in which the editable sector starts at scanOrigin(). A scan from the
//    caret starts at scanOrigin() + the caret's offset; a byte found at scan offset x lies
//    in the editable bytes when x - scanOrigin() is in [0, size()), and otherwise in
//    another sector, which the device's own paging loads first.
//
// A device document (one sector of a block device in memory, the device read and written
// through platform/fd_io) implements the same interface: read and write copy from and into
// the sector buffer, isReadOnly is the device's write protection, scanReader reads the
// device, save writes the sector back and saveCopyAs writes the sector to a file.
class Document
{
public:
    virtual ~Document() = default;

    // What the document stands for: a file (through its working copy) or a block device.
    enum class Kind { File, Device };
    virtual Kind kind() const = 0;

    // Bytes in the editable space; the document never grows or shrinks.
    virtual qint64 size() const = 0;
    // True when nothing may be written: typing, Paste and Replace change nothing.
    virtual bool isReadOnly() const = 0;
    // True when Save overwrites what the document was opened from for good (a device's
    // sector); false when the previous content stays as a backup (a file's).
    virtual bool saveIsFinal() const { return kind() == Kind::Device; }
    // The path named in the messages about a failed read or write of the editable bytes
    // (the working copy of a file, the device path of a device).
    virtual QString path() const = 0;
    // What the document was opened from and Save writes to (the file, the device path).
    virtual QString sourcePath() const = 0;
    // The short name in the question about unsaved changes (the file's name, the device's).
    virtual QString displayName() const = 0;

    // Reads up to length bytes of the editable space at offset.
    virtual ReadResult read(qint64 offset, char *buffer, qint64 length) const = 0;
    // Writes length bytes over the editable space at offset. A read-only document and a
    // range outside the document fail, leaving every byte as it was.
    virtual IoStatus write(qint64 offset, const char *data, qint64 length) = 0;

    // The scan space; see above.
    virtual qint64 scanSize() const { return size(); }
    virtual qint64 scanOrigin() const { return 0; }
    virtual ChunkReader scanReader() const;
    // Where data lies in the scan space; empty when the document cannot tell.
    virtual DataFinder scanDataFinder() const { return {}; }
    // What a scan of the scan space beyond the editable bytes reads whole and names when a
    // read fails: a device's sector.
    virtual int scanUnit() const { return 1; }
    // Hints for a scan: [offset, offset + length) of the scan space is read soon (willNeed)
    // or is done with, so that the system fetches it meanwhile or lets it go.
    virtual void adviseScan(qint64 offset, qint64 length, bool willNeed) const
    {
        Q_UNUSED(offset) Q_UNUSED(length) Q_UNUSED(willNeed)
    }

    // Save: the edits reach what the document was opened from. Save As: the editable bytes
    // go to targetPath. Both may take long; progress reports and may cancel.
    virtual SaveResult save(const CopyProgress &progress) = 0;
    virtual SaveResult saveCopyAs(const QString &targetPath, const CopyProgress &progress) const = 0;

    // Where the history of the edits (Undo's log) is kept beside the editable bytes, so that
    // it outlives a crash with them; empty: it is kept in memory (a device's sector).
    // ok while what the edits are written to still stands where it is kept (a file's
    // working copy at its name); why not once another program has removed it.
    virtual IoStatus stillInPlace() const { return {}; }
    virtual QString historyPath() const { return {}; }
    // The tag that ties the history at historyPath to these bytes (empty when none is
    // kept; nullopt where none can be kept at all, as on a file system without extended
    // attributes), and keeping a new one (false when it cannot be kept).
    virtual std::optional<QByteArray> historyTag() const { return QByteArray(); }
    virtual bool keepHistoryTag(const QByteArray &tag)
    {
        Q_UNUSED(tag)
        return false;
    }

    // Ends the document: a file's working copy is deleted; a device is left as it is.
    virtual void close() = 0;

    // read() as a ChunkReader; the reader must not outlive the document.
    ChunkReader reader() const;
};
