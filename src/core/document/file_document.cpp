// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document/file_document.h"

#include <algorithm>
#include <cerrno>

#include "platform/native_path.h"
#include "platform/sparse_file.h"

#include <fcntl.h>

namespace {

// What a write or a save gets before the working copy is complete (the commands wait for
// it first, so the user never sees this).
IoStatus stillCopying()
{
    return IoStatus::failure(IoStatus::Cause::CopyIncomplete);
}

} // namespace

FileDocument::FileDocument(std::unique_ptr<WorkingCopy> copy, QString sourcePath)
    : m_copy(std::move(copy))
    , m_sourcePath(std::move(sourcePath))
{
}

FileDocument::Opened FileDocument::open(const QString &sourcePath, const QString &copyPath,
                                        const CopyProgress &progress, const Document *current)
{
    const auto *held = dynamic_cast<const FileDocument *>(current);
    return opened(WorkingCopy::create(sourcePath, copyPath, progress,
                                      held ? held->m_copy.get() : nullptr),
                  sourcePath, copyPath);
}

FileDocument::Opened FileDocument::whileCopying(const QString &sourcePath, std::unique_ptr<BackgroundCopy> copy)
{
    UniqueFd source(::open(nativePath(sourcePath).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!source.valid())
        return IoStatus::fromErrno(errno); // the file's own failure; the copy stops as it goes
    std::unique_ptr<FileDocument> document(new FileDocument(nullptr, sourcePath));
    document->m_pendingSize = std::max<qint64>(copy->total(), 0);
    document->m_pendingPath = copy->copyPath();
    document->m_pending = std::move(copy);
    document->m_source = std::move(source);
    return document;
}

WorkingCopy::Result FileDocument::completeCopy()
{
    if (m_copy || !m_pending)
        return {};
    WorkingCopy::Result made = m_pending->take();
    m_pending.reset();
    m_source.reset();
    m_copy = std::move(made.object);
    return made;
}

FileDocument::Opened FileDocument::recover(const QString &sourcePath, const QString &copyPath)
{
    return opened(WorkingCopy::adopt(sourcePath, copyPath), sourcePath, copyPath);
}

FileDocument::Opened FileDocument::opened(WorkingCopy::Result made, const QString &sourcePath,
                                          const QString &copyPath)
{
    using Cause = IoStatus::Cause;
    if (made)
        return std::unique_ptr<FileDocument>(new FileDocument(std::move(made.object), sourcePath));
    const Cause cause = made.status.cause();
    // The file's own failures and a lock held elsewhere speak for themselves; any other
    // names the copy that could not be made.
    if (made.sourceFailed || cause == Cause::Cancelled || cause == Cause::HeldByMorvanex
        || cause == Cause::HeldByAnotherProgram)
        return made.status;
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
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString FileDocument::displayName() const
{
    return fileNameOf(m_sourcePath);
}

ReadResult FileDocument::read(qint64 offset, char *buffer, qint64 length) const
{
    if (m_copy)
        return m_copy->read(offset, buffer, length);
    // The file's bytes up to the length the copy takes, however it has grown since.
    if (offset < 0 || length < 0)
        return {0, IoStatus::fromErrno(EINVAL)};
    return FdIo::readFull(m_source.get(), offset, buffer, std::clamp<qint64>(m_pendingSize - offset, 0, length));
}

IoStatus FileDocument::write(qint64 offset, const char *data, qint64 length)
{
    // The working copy would grow under a write past its end; the document never does.
    if (offset < 0 || length < 0 || offset > size() || length > size() - offset)
        return IoStatus::fromErrno(EINVAL);
    if (!m_copy)
        return stillCopying();
    return m_copy->write(offset, data, length);
}

DataFinder FileDocument::scanDataFinder() const
{
    if (!m_copy)
        return {};
    return [fd = m_copy->descriptor(), size = size()](qint64 offset) { return nextDataOffset(fd, offset, size); };
}

SaveResult FileDocument::save(const CopyProgress &progress)
{
    if (!m_copy)
        return {stillCopying()};
    return saveWithBackup(*m_copy, m_sourcePath, backupPath(), progress);
}

SaveResult FileDocument::saveCopyAs(const QString &targetPath, const CopyProgress &progress) const
{
    if (!m_copy)
        return {stillCopying()};
    return ::saveCopyAs(*m_copy, targetPath, progress);
}

void FileDocument::close()
{
    if (m_copy)
        m_copy->discard();
    m_pending.reset(); // a copy still being made stops, and nothing of it is left
    m_source.reset();
}
