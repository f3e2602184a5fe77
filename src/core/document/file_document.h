// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "core/document/document.h"
#include "platform/background_copy.h"
#include "platform/fd_io.h"
#include "platform/working_copy.h"

// A file document: the file's bytes through its working copy "<path>.temp". Every edit
// goes to the working copy at once; Save makes the file the backup "<path>.bak" and
// writes the working copy in its place.
class FileDocument : public Document
{
public:
    // Makes the working copy of sourcePath and opens it as a document. `current`, the
    // document open now, stays untouched when this fails; when it is the same file, the new
    // copy is built beside the held one and takes its name only once complete.
    // A failure of the working copy alone says which copy could not be made.
    using Opened = ::Opened<FileDocument>;
    // copyPath: where the working copy is made (workingCopyPathOf(sourcePath) beside the
    // file, or a path in the user's cache folder when that folder cannot be written).
    static Opened open(const QString &sourcePath, const QString &copyPath,
                       const CopyProgress &progress, const Document *current);
    // The document of sourcePath while its working copy is still being made by `copy`
    // (which has begun copying): pages are read from the file itself, whose bytes are the
    // same, and nothing is written until completeCopy() has taken the finished copy. The
    // file is opened for reading here; a failure is reported as a failed copy.
    static Opened whileCopying(const QString &sourcePath, std::unique_ptr<BackgroundCopy> copy);
    // Takes the working copy that a run which did not end normally left at copyPath as the
    // document, as it stands: its unsaved changes are the document's.
    static Opened recover(const QString &sourcePath, const QString &copyPath);

    static QString workingCopyPathOf(const QString &sourcePath);
    static QString backupPathOf(const QString &sourcePath);
    // The part of a path after its last separator; the whole path when it has none.
    static QString fileNameOf(const QString &path);

    Kind kind() const override { return Kind::File; }
    qint64 size() const override { return m_copy ? m_copy->size() : m_pendingSize; }
    bool isReadOnly() const override { return false; }
    QString path() const override { return m_copy ? m_copy->path() : m_pendingPath; }
    QString sourcePath() const override { return m_sourcePath; }
    QString displayName() const override;
    ReadResult read(qint64 offset, char *buffer, qint64 length) const override;
    IoStatus write(qint64 offset, const char *data, qint64 length) override;
    DataFinder scanDataFinder() const override;
    SaveResult save(const CopyProgress &progress) override;
    SaveResult saveCopyAs(const QString &targetPath, const CopyProgress &progress) const override;
    // While the copy is made, the history is kept in memory; it moves to disk with the copy.
    QString historyPath() const override { return m_copy ? WorkingCopy::journalPathOf(m_copy->path()) : QString(); }
    IoStatus stillInPlace() const override { return m_copy ? m_copy->stillInPlace() : IoStatus(); }
    std::optional<QByteArray> historyTag() const override
    {
        return m_copy ? m_copy->historyTag() : std::optional<QByteArray>(QByteArray());
    }
    bool keepHistoryTag(const QByteArray &tag) override { return m_copy && m_copy->keepHistoryTag(tag); }
    void close() override;

    // The working copy is still being made (nothing can be written yet).
    bool copyPending() const { return !m_copy; }
    // The copy being made has ended, well or not: completeCopy() takes its outcome.
    bool copyFinished() const { return m_copy || !m_pending || m_pending->isFinished(); }
    // Waits for the copy being made (see BackgroundCopy::wait); true once it has ended.
    bool waitForCopy(const CopyProgress &progress) { return m_copy || !m_pending || m_pending->wait(progress); }
    // Takes the ended copy as the document's working copy; its failure is returned (the
    // document then holds no copy and should be closed). ok when there was nothing to take.
    WorkingCopy::Result completeCopy();

    QString workingCopyPath() const { return path(); }
    // Whether the working copy lies beside the file (and not in the cache folder).
    bool workingCopyBesideFile() const { return path() == workingCopyPathOf(m_sourcePath); }
    // Whether path names the working copy itself.
    bool isWorkingCopy(const QString &path) const { return m_copy && m_copy->isAt(path); }
    // The file as it was opened or last saved, for telling another program's change (not
    // known while the copy is made).
    FileState sourceState() const { return m_copy ? m_copy->sourceState() : FileState(); }
    QString backupPath() const { return backupPathOf(m_sourcePath); }

    // The document of a working copy that has been made at copyPath, or the failure to make
    // it as the user reads it.
    static Opened opened(WorkingCopy::Result made, const QString &sourcePath, const QString &copyPath);

private:
    FileDocument(std::unique_ptr<WorkingCopy> copy, QString sourcePath);
    std::unique_ptr<WorkingCopy> m_copy; // null while it is being made
    QString m_sourcePath;
    // While the copy is made: the copy, where it goes, the file open for reading, the
    // bytes it copies.
    std::unique_ptr<BackgroundCopy> m_pending;
    QString m_pendingPath;
    UniqueFd m_source;
    qint64 m_pendingSize = 0;
};
