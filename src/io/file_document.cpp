#include "io/file_document.h"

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
    return IoStatus::failure(EAGAIN, QStringLiteral("The working copy is still being made"));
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
                  sourcePath);
}

FileDocument::Opened FileDocument::whileCopying(const QString &sourcePath, std::unique_ptr<BackgroundCopy> copy)
{
    Opened opened;
    UniqueFd source(::open(nativePath(sourcePath).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!source.valid()) {
        opened.status = IoStatus::fromErrno(errno);
        opened.sourceFailed = true;
        return opened; // the copy stops as it goes
    }
    opened.document.reset(new FileDocument(nullptr, sourcePath));
    opened.document->m_pendingSize = std::max<qint64>(copy->total(), 0);
    opened.document->m_pendingPath = copy->copyPath();
    opened.document->m_pending = std::move(copy);
    opened.document->m_source = std::move(source);
    return opened;
}

WorkingCopy::Result FileDocument::completeCopy()
{
    if (m_copy || !m_pending)
        return {};
    WorkingCopy::Result made = m_pending->take();
    m_pending.reset();
    m_source.reset();
    m_copy = std::move(made.copy);
    return made;
}

FileDocument::Opened FileDocument::recover(const QString &sourcePath, const QString &copyPath)
{
    return opened(WorkingCopy::adopt(sourcePath, copyPath), sourcePath);
}

FileDocument::Opened FileDocument::opened(WorkingCopy::Result made, const QString &sourcePath)
{
    Opened opened;
    opened.status = made.status;
    opened.cancelled = made.cancelled;
    opened.lockedElsewhere = made.lockedElsewhere;
    opened.sourceFailed = made.sourceFailed;
    if (made.copy)
        opened.document.reset(new FileDocument(std::move(made.copy), sourcePath));
    return opened;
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
        return {stillCopying(), false};
    return saveWithBackup(*m_copy, m_sourcePath, backupPath(), progress);
}

SaveResult FileDocument::saveCopyAs(const QString &targetPath, const CopyProgress &progress) const
{
    if (!m_copy)
        return {stillCopying(), false};
    return ::saveCopyAs(*m_copy, targetPath, progress);
}

void FileDocument::close()
{
    if (m_copy)
        m_copy->discard();
    m_pending.reset(); // a copy still being made stops, and nothing of it is left
    m_source.reset();
}
