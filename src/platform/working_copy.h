#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

#include "platform/io_status.h"

// The working copy of a file document: "<path>.temp" beside the file, made afresh by
// exclusive create (a symbolic link at that path is never followed), filled by a reflink
// clone where the file system supports it and by an in-kernel copy otherwise, and held
// open read-write under an exclusive advisory lock for as long as it is the document, so
// that a second Morvanex refuses to take the same file.
class WorkingCopy
{
public:
    struct Result {
        std::unique_ptr<WorkingCopy> copy; // null on failure or cancel
        IoStatus status;                   // the system's reason, when it failed
        bool cancelled = false;            // the progress callback asked to stop
        bool lockedElsewhere = false;      // another Morvanex holds this file's working copy
        bool sourceFailed = false;         // the file itself could not be read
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

    // What stands at a working copy's path before a file is opened: nothing, a file of
    // a Morvanex that holds it open now, or something else, which may be the leftover of
    // a run that did not end normally or a file of the user's that happens to bear the
    // name (create replaces it, so the user is asked first).
    enum class Existing { Nothing, HeldByAnother, Other };
    static Existing existingAt(const QString &copyPath);

    ~WorkingCopy(); // closes the descriptor; the file stays
    WorkingCopy(const WorkingCopy &) = delete;
    WorkingCopy &operator=(const WorkingCopy &) = delete;

    QString path() const { return m_path; }
    int descriptor() const { return m_fd; }
    // Size of the working copy in bytes, as it was when it was made (the document never grows).
    qint64 size() const { return m_size; }

    // Reads up to length bytes at offset; the count is short only at the end of the file.
    ReadResult read(qint64 offset, char *buffer, qint64 length) const;
    // Writes all of data at offset.
    IoStatus write(qint64 offset, const char *data, qint64 length);

    // Closes the working copy and deletes it from disk, provided its path still names
    // this file (a copy that has since been replaced by another is left alone).
    void discard();

private:
    WorkingCopy(QString path, int fd, qint64 size);
    QString m_path;
    int m_fd = -1;
    qint64 m_size = 0;
};

// Save: the working copy is copied to a new temporary file in the file's folder and
// flushed; then the file becomes backupPath (replacing the previous backup) and the
// temporary file takes the file's name. On failure or cancel the file (or at worst its
// backup) is complete and no temporary file is left. A file that was removed since it was
// opened is written again; having no previous state, it gets no backup.
SaveResult saveWithBackup(const WorkingCopy &copy, const QString &filePath,
                          const QString &backupPath, const CopyProgress &progress = {});

// Save As: the working copy is written to targetPath through a temporary file in the
// target's folder, which replaces targetPath only once it is complete and flushed. The
// working copy itself is refused as a target.
SaveResult saveCopyAs(const WorkingCopy &copy, const QString &targetPath,
                      const CopyProgress &progress = {});
