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
    struct Opened {
        std::unique_ptr<FileDocument> document; // null on failure or cancel
        IoStatus status;                        // why it failed
        bool cancelled = false;
        bool lockedElsewhere = false; // another Morvanex holds this file's working copy
        bool sourceFailed = false;    // the file itself could not be read
    };
    static Opened open(const QString &sourcePath, const CopyProgress &progress,
                       const Document *current);

    static QString workingCopyPathOf(const QString &sourcePath);
    static QString backupPathOf(const QString &sourcePath);
    // The part of a path after its last separator; the whole path when it has none.
    static QString fileNameOf(const QString &path);

    qint64 size() const override { return m_copy->size(); }
    bool isReadOnly() const override { return false; }
    QString path() const override { return m_copy->path(); }
    QString sourcePath() const override { return m_sourcePath; }
    QString displayName() const override;
    ReadResult read(qint64 offset, char *buffer, qint64 length) const override;
    IoStatus write(qint64 offset, const char *data, qint64 length) override;
    SaveResult save(const CopyProgress &progress) override;
    SaveResult saveCopyAs(const QString &targetPath, const CopyProgress &progress) const override;
    void close() override;

    QString workingCopyPath() const { return m_copy->path(); }
    QString backupPath() const { return backupPathOf(m_sourcePath); }

private:
    FileDocument(std::unique_ptr<WorkingCopy> copy, QString sourcePath);
    std::unique_ptr<WorkingCopy> m_copy;
    QString m_sourcePath;
};
