/*
 * Presents a file as a document whose bytes live in a working copy. open and recover obtain that
 * copy in different ways, but both pass the result through opened, which returns either a document
 * owning the copy or the reason for the failure. Reads and edits then go to the copy, and the
 * source path comes into play again when save is called.
 */
#include "io/file_document.h"

#include <algorithm>
#include <cerrno>

#include "platform/sparse_file.h"

FileDocument::FileDocument(std::unique_ptr<WorkingCopy> copy, QString sourcePath)
    : m_copy(std::move(copy))
    , m_sourcePath(std::move(sourcePath))
{
}

FileDocument::Opened FileDocument::open(const QString &sourcePath, const QString &copyPath,
                                        const CopyProgress &progress, const Document *current)
{
    // Null both when no document is open and when the current one is of another kind; create then
    // gets no held copy.
    const auto *held = dynamic_cast<const FileDocument *>(current);
    return opened(WorkingCopy::create(sourcePath, copyPath, progress,
                                      held ? held->m_copy.get() : nullptr),
                  sourcePath, copyPath);
}

FileDocument::Opened FileDocument::recover(const QString &sourcePath, const QString &copyPath)
{
    return opened(WorkingCopy::adopt(sourcePath, copyPath), sourcePath, copyPath);
}

FileDocument::Opened FileDocument::opened(WorkingCopy::Result made, const QString &sourcePath,
                                          const QString &copyPath)
{
    using Cause = IoStatus::Cause;
    // The constructor is private, so std::make_unique could not call it.
    if (made)
        return std::unique_ptr<FileDocument>(new FileDocument(std::move(made.object), sourcePath));
    const Cause cause = made.status.cause();
    // The file's own failures and a lock held elsewhere speak for themselves; any other
    // names the copy that could not be made.
    if (made.sourceFailed || cause == Cause::Cancelled || cause == Cause::HeldByMorvanex
        || cause == Cause::HeldByAnotherProgram)
        return made.status;
    // The original status is nested, so the underlying reason is kept beside the copy's path.
    return IoStatus::failure(Cause::CopyNotMade, copyPath, made.status);
}

QString FileDocument::workingCopyPathOf(const QString &sourcePath)
{
    return sourcePath + QStringLiteral(".temp");
}

QString FileDocument::backupPathOf(const QString &sourcePath)
{
    return sourcePath + QStringLiteral(".bak");
}

QString FileDocument::fileNameOf(const QString &path)
{
    // "/a/b.txt" gives "b.txt"; a path that ends in a slash gives an empty name.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString FileDocument::displayName() const
{
    return fileNameOf(m_sourcePath);
}

ReadResult FileDocument::read(qint64 offset, char *buffer, qint64 length) const
{
    return m_copy->read(offset, buffer, length);
}

// The last test subtracts because offset + length could overflow. With a size of 100, 4 bytes at
// offset 96 pass and 5 fail with EINVAL.
IoStatus FileDocument::write(qint64 offset, const char *data, qint64 length)
{
    // The working copy would grow under a write past its end; the document never does.
    if (offset < 0 || length < 0 || offset > size() || length > size() - offset)
        return IoStatus::fromErrno(EINVAL);
    return m_copy->write(offset, data, length);
}

DataFinder FileDocument::scanDataFinder() const
{
    // The finder captures the descriptor and the present size, not the document, so it must not be
    // used once the copy is closed.
    return [fd = m_copy->descriptor(), size = size()](qint64 offset) { return nextDataOffset(fd, offset, size); };
}

SaveResult FileDocument::save(const CopyProgress &progress)
{
    return saveWithBackup(*m_copy, m_sourcePath, backupPath(), progress);
}

SaveResult FileDocument::saveCopyAs(const QString &targetPath, const CopyProgress &progress) const
{
    // The :: is needed because the member's own name hides the free function.
    return ::saveCopyAs(*m_copy, targetPath, progress);
}

void FileDocument::close()
{
    m_copy->discard();
}
