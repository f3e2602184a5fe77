#pragma once

#include <memory>

#include "io/document.h"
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
    // Takes the working copy that a run which did not end normally left at copyPath as the
    // document, as it stands: its unsaved changes are the document's.
    static Opened recover(const QString &sourcePath, const QString &copyPath);

    static QString workingCopyPathOf(const QString &sourcePath);
    static QString backupPathOf(const QString &sourcePath);
    // The part of a path after its last separator; the whole path when it has none.
    static QString fileNameOf(const QString &path);

    Kind kind() const override { return Kind::File; }
    qint64 size() const override { return m_copy->size(); }
    bool isReadOnly() const override { return false; }
    QString path() const override { return m_copy->path(); }
    QString sourcePath() const override { return m_sourcePath; }
    QString displayName() const override;
    ReadResult read(qint64 offset, char *buffer, qint64 length) const override;
    IoStatus write(qint64 offset, const char *data, qint64 length) override;
    DataFinder scanDataFinder() const override;
    SaveResult save(const CopyProgress &progress) override;
    SaveResult saveCopyAs(const QString &targetPath, const CopyProgress &progress) const override;
    QString historyPath() const override { return WorkingCopy::journalPathOf(m_copy->path()); }
    void close() override;

    QString workingCopyPath() const { return m_copy->path(); }
    // Whether the working copy lies beside the file (and not in the cache folder).
    bool workingCopyBesideFile() const { return m_copy->path() == workingCopyPathOf(m_sourcePath); }
    // Whether path names the working copy itself.
    bool isWorkingCopy(const QString &path) const { return m_copy->isAt(path); }
    // The file as it was opened or last saved, for telling another program's change.
    FileState sourceState() const { return m_copy->sourceState(); }
    QString backupPath() const { return backupPathOf(m_sourcePath); }

private:
    FileDocument(std::unique_ptr<WorkingCopy> copy, QString sourcePath);
    static Opened opened(WorkingCopy::Result made, const QString &sourcePath, const QString &copyPath);
    std::unique_ptr<WorkingCopy> m_copy;
    QString m_sourcePath;
};
