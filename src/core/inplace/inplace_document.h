// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>
#include <shared_mutex>
#include <vector>

#include "core/document/document.h"
#include "core/inplace/change_overlay.h"
#include "core/inplace/write_ahead_journal.h"
#include "platform/fd_io.h"
#include "platform/file_state.h"

// A file edited in place, with no working copy: the file is opened read-write under the
// lock a working copy takes, every change goes first to the write-ahead journal
// "<path>.journal" (or one in the cache folder when the file's folder cannot be written)
// and then into a change overlay in memory, which every read lays over the file's bytes;
// the file itself is written only by Save, in time proportional to the change.
//
// Save: the changed ranges, with the file's bytes there, are appended to the journal and
// made durable; the ranges are written into the file and the file flushed; the journal
// is marked applied; the old bytes become the backup "<path>.bak.journal"; the journal is
// emptied. A Save cut short at any step (a kill, a power loss) is finished at the next
// open, or undone where it cannot be finished, so the file is never left half-changed.
class InPlaceDocument : public Document
{
public:
    // What the open found of a Save that did not end.
    enum class SaveFound {
        None,
        Finished, // the file now holds the Save's bytes
        Undone,   // the Save could not be finished; the file holds its old bytes
    };
    // What becomes of changes not saved that the journal holds.
    enum class Unsaved { Keep, Discard };

    using Opened = ::Opened<InPlaceDocument>;
    // The steps of Save, in order, each passing a stop point (see StopPoint) once done; a
    // range written passes once per range.
    enum class SaveStep { JournalDurable, RangeWritten, FileFlushed, MarkedApplied, BackupKept, JournalEmptied };

    static Opened open(const QString &path, const QString &journalPath, Unsaved unsaved = Unsaved::Keep);

    static QString journalPathOf(const QString &path) { return path + QStringLiteral(".journal"); }
    static QString backupPathOf(const QString &path) { return path + QStringLiteral(".bak.journal"); }
    // Files from this size up open in place unless the user asks for a working copy.
    static constexpr qint64 InPlaceFrom = 2LL << 30;
    // Whether the open offers a file of size bytes in place, its folder having room bytes
    // free (-1: not known): from InPlaceFrom up, or when its working copy would not fit.
    // A file under 64 MiB whose copy does not fit is told so plainly instead: its copy
    // fails for a few bytes, and the disk is better given room than the file edited
    // without a copy.
    static bool offeredInPlace(qint64 size, qint64 room)
    {
        constexpr qint64 SmallestOfferedForRoom = 64LL << 20;
        return size >= InPlaceFrom || (room >= 0 && size >= room && size >= SmallestOfferedForRoom);
    }
    // Whether the journal at journalPath holds changes a run that did not end left there.
    static bool journalHoldsChanges(const QString &journalPath);

    ~InPlaceDocument() override;

    Kind kind() const override { return Kind::File; }
    qint64 size() const override { return m_size; }
    bool isReadOnly() const override { return false; }
    QString path() const override { return m_path; }
    QString sourcePath() const override { return m_path; }
    QString displayName() const override;
    ReadResult read(qint64 offset, char *buffer, qint64 length) const override;
    IoStatus write(qint64 offset, const char *data, qint64 length) override;
    DataFinder scanDataFinder() const override;
    SaveResult save(const CopyProgress &progress) override;
    SaveResult saveCopyAs(const QString &targetPath, const CopyProgress &progress) const override;
    QString historyPath() const override { return m_journalPath + QStringLiteral(".undo"); }
    // The journal still stands at its name (another program may have removed it).
    IoStatus stillInPlace() const override;
    std::optional<QByteArray> historyTag() const override;
    bool keepHistoryTag(const QByteArray &tag) override;
    void close() override;

    QString journalPath() const { return m_journalPath; }
    // Beside the file with its journal; beside the journal when that is in the cache folder.
    QString backupPath() const
    {
        return m_journalPath == journalPathOf(m_path) ? backupPathOf(m_path) : m_journalPath + QStringLiteral(".bak");
    }
    // The file as it was opened or last saved, for telling another program's change.
    FileState sourceState() const { return m_state; }
    // What the open did with a Save cut short, and why it was undone rather than finished.
    SaveFound saveFound() const { return m_saveFound; }
    IoStatus undoneBecause() const { return m_undoneBecause; }
    // How many changes not saved the open took from the journal.
    qint64 changesRecovered() const { return m_recovered; }
    // The ranges changed and not saved.
    qsizetype changedRanges() const;

private:
    InPlaceDocument(QString path, QString journalPath, UniqueFd file, UniqueFd journal, qint64 size);
    IoStatus takeUp(Unsaved unsaved);
    // Writes each range's bytes after (or before) from the journal into the file.
    IoStatus writeChanges(const WriteAheadJournal::Record &save, bool after);
    // Whether the document holds the change's bytes before where it would be taken up.
    bool holdsBefore(const WriteAheadJournal::Change &change) const;
    IoStatus finishSave(const WriteAheadJournal::Record &save);

    QString m_path;
    QString m_journalPath;
    UniqueFd m_file;
    UniqueFd m_journal;
    qint64 m_size = 0;
    FileState m_state;
    mutable std::shared_mutex m_guard; // the overlay: scans read it on threads of their own
    ChangeOverlay m_overlay;
    SaveFound m_saveFound = SaveFound::None;
    IoStatus m_undoneBecause;
    qint64 m_recovered = 0;
};
