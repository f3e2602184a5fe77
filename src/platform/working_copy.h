// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

#include "platform/file_state.h"
#include "platform/io_status.h"

// The working copy of a file document: "<path>.temp" beside the file, made afresh by
// exclusive create (a symbolic link at that path is never followed), filled by a reflink
// clone where the file system supports it and by an in-kernel copy otherwise, and held
// open read-write under an exclusive advisory lock for as long as it is the document, so
// that a second Morvanex refuses to take the same file. The file itself is held under the
// same lock, so that a second name of it (a hard link) is refused as well. The state the
// file had when the copy was made (or last saved) is kept on the copy, so that after a
// crash a change another program made to the file meanwhile still shows.
class WorkingCopy
{
public:
    // The copy, or why there is none (the progress callback's cancel among the causes).
    struct Result : Opened<WorkingCopy> {
        using Opened::Opened;
        // Which file the failure is about: the file itself, not its working copy.
        bool sourceFailed = false;
    };

    // Makes the working copy of sourcePath at copyPath. A leftover working copy of a run
    // that did not end normally is replaced; one that another process holds locked is not
    // touched. On failure or cancel nothing is left at copyPath.
    //
    // replacing: the working copy the caller holds now. When copyPath names that very
    // file (the same file is opened again), the new copy is built beside it and takes its
    // name only once it is complete, so that a failure or a cancel leaves the held copy
    // as it was. The caller then closes the held copy without discarding it.
    static Result create(const QString &sourcePath, const QString &copyPath,
                         const CopyProgress &progress = {},
                         const WorkingCopy *replacing = nullptr);

    // Takes the working copy that a run which did not end normally left at copyPath, as it
    // stands, as the working copy of sourcePath (its unsaved changes become the document).
    // Its source state is the one kept on it when the file has changed since, so that Save
    // sees the change; not known when none was kept.
    static Result adopt(const QString &sourcePath, const QString &copyPath);

    // Whether sourcePath names an ordinary file this user may read; why not, when not (the
    // reason create gives).
    static IoStatus checkSource(const QString &sourcePath);

    // What stands at a working copy's path before a file is opened.
    struct Existing {
        enum class Kind {
            Nothing,
            HeldByAnother, // the working copy of a program that runs now
            Leftover,      // an ordinary file that no program holds: changes not saved
            Other,         // a link, a folder, something that cannot be read
            // Another user's file, or one that others may write, at the copy's name (or,
            // with nothing there, at its log's): it is never taken up nor written into.
            Planted,
        };
        Kind kind = Kind::Nothing;
        QDateTime lastChanged;   // of a leftover
        bool sameAsFile = false; // a leftover that holds exactly the bytes of the file
        // Of a leftover: the file against the state it had when the leftover was made
        // (Unknown when the leftover keeps none).
        DiskChange fileSince = DiskChange::Unchanged;
        // The file of another user (or that others may write) at the copy's name or at its
        // log's, and why it is not taken up (empty when there is none). Beside a Leftover it
        // is the log: the leftover may be recovered, its history is not.
        QString plantedPath;
        IoStatus plantedWhy;
    };
    static Existing existingAt(const QString &sourcePath, const QString &copyPath);

    // Where the working copy of sourcePath is made when its own folder cannot be written:
    // in the user's cache folder, private to the user, under a name of its own for every
    // path. The folder is made when missing; empty when that fails.
    static QString cachePathFor(const QString &sourcePath);

    // The log of the edits made to the working copy at copyPath (Undo's history), which lives
    // and goes with it: a fresh copy removes a log left there, discard() removes it too.
    static QString journalPathOf(const QString &copyPath);
    static void removeJournal(const QString &copyPath);

    ~WorkingCopy(); // closes the descriptor; the file stays
    WorkingCopy(const WorkingCopy &) = delete;
    WorkingCopy &operator=(const WorkingCopy &) = delete;

    QString path() const { return m_path; }
    int descriptor() const { return m_fd; }
    // Size of the working copy in bytes, as it was when it was made (the document never grows).
    qint64 size() const { return m_size; }
    // The file as it was when it was opened or last saved (for an adopted copy, when the
    // run that left it did): another program's change since shows against it.
    FileState sourceState() const { return m_sourceState; }
    // True when path names this working copy (through links too).
    bool isAt(const QString &path) const;
    // ok while the working copy still bears its name; WorkingCopyRemoved (detail: its path)
    // once another program has removed it or put another file in its place. What it holds
    // can still be read, but an edit written to it would be kept nowhere.
    IoStatus stillInPlace() const;

    // The tag of the history kept beside the copy, held in an extended attribute of the
    // copy itself (empty when none is held); keepHistoryTag is false where the file
    // system keeps no such attributes.
    // nullopt: the file system keeps no extended attributes at all.
    std::optional<QByteArray> historyTag() const;
    bool keepHistoryTag(const QByteArray &tag);

    // Reads up to length bytes at offset; the count is short only at the end of the file.
    ReadResult read(qint64 offset, char *buffer, qint64 length) const;
    // Writes all of data at offset.
    IoStatus write(qint64 offset, const char *data, qint64 length);

    // Closes the working copy and deletes it from disk, provided its path still names
    // this file (a copy that has since been replaced by another is left alone); the file
    // is free for another program to take.
    void discard();

private:
    WorkingCopy(QString path, int fd, qint64 size, int sourceFd);
    friend struct SaveAccess;
    QString m_path;
    int m_fd = -1;
    qint64 m_size = 0;
    int m_sourceFd = -1; // the file, held under the lock; -1 when it could not be locked
    FileState m_sourceState;
};

// Where a test stops a Save, as a kill at that moment would: right after the backup was made.
enum class SaveStop { Never, AfterBackup };

// Save: the working copy is copied to a new temporary file in the file's folder, with the
// file's owner, permissions and extended attributes, and flushed; the backup becomes a
// second name of the file (replacing the previous backup), and the temporary file takes
// the file's name in one step, so that the name always holds a whole file. Where the file
// system has no hard links, the file is renamed to the backup first. A file with more
// than one name is copied to the backup and then written in place, so that every name
// keeps seeing it. On failure or cancel the file (or at worst its backup) is complete and
// no temporary file is left. A file that was removed since it was opened is written
// again; having no previous state, it gets no backup. What killed Saves of the same file
// left in its folder goes first. The working copy records the file's new state.
SaveResult saveWithBackup(WorkingCopy &copy, const QString &filePath, const QString &backupPath,
                          const CopyProgress &progress = {}, SaveStop stop = SaveStop::Never);

// Save As: the working copy is written to targetPath through a temporary file in the
// target's folder, which replaces targetPath only once it is complete and flushed. The
// working copy itself is refused as a target.
SaveResult saveCopyAs(const WorkingCopy &copy, const QString &targetPath,
                      const CopyProgress &progress = {});

// Reads up to length bytes at offset (0 to the length saved) into buffer.
using RangeRead = std::function<ReadResult(qint64 offset, char *buffer, qint64 length)>;

// Save Selection As: length bytes that read gives are written to targetPath the way Save
// As writes (a temporary file in the target's folder, flushed, that replaces targetPath
// once complete). refusedPath (the working copy) is refused as a target. A read that
// fails or ends early fails the save and leaves targetPath as it was.
SaveResult saveBytesAs(const QString &targetPath, qint64 length, const RangeRead &read,
                       const CopyProgress &progress = {}, const QString &refusedPath = {});
