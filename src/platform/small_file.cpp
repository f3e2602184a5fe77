// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/small_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/native_path.h"

namespace {

// Opens first and judges afterwards by fstat on the descriptor, so the checks and a later read
// concern the same file even if the name is replaced meanwhile; both the opener and the reader
// below go through it.
IoStatus openChecked(const QString &path, qint64 maximumSize, Links links, UniqueFd *fd, qint64 *size)
{
    // O_NONBLOCK: the open of a named pipe returns at once instead of waiting for a writer.
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0);
    UniqueFd opened(::open(nativePath(path).constData(), flags));
    if (!opened.valid())
        return IoStatus::fromErrno(errno);
    struct stat st {};
    if (::fstat(opened.get(), &st) != 0)
        return IoStatus::fromErrno(errno);
    if (!S_ISREG(st.st_mode))
        return IoStatus::failure(IoStatus::Cause::NotOrdinaryFile);
    // The limit itself still passes: with a maximum of 4096, 4096 bytes are taken and 4097 give
    // EFBIG.
    if (st.st_size > maximumSize)
        return IoStatus::fromErrno(EFBIG);
    *size = qint64(st.st_size);
    if (fd)
        *fd = std::move(opened);
    return {};
}

} // namespace

IoStatus openSmallFile(const QString &path, qint64 maximumSize, UniqueFd *fd, Links links)
{
    qint64 size = 0;
    return openChecked(path, maximumSize, links, fd, &size);
}

IoStatus readSmallFile(const QString &path, qint64 maximumSize, QByteArray *content, Links links)
{
    UniqueFd fd;
    qint64 size = 0;
    if (const IoStatus opened = openChecked(path, maximumSize, links, &fd, &size); !opened)
        return opened;
    content->resize(qsizetype(size));
    const ReadResult read = FdIo::readFull(fd.get(), 0, content->data(), size);
    // *content is already resized here, so after a failure its bytes mean nothing.
    if (!read.ok())
        return read.status;
    // The file may have shrunk since fstat: of 100 bytes expected and 60 read, 60 stay.
    content->truncate(qsizetype(read.count));
    return {};
}

// A followed link whose target is missing also counts as nothing there, while a refused link
// (ELOOP) does not.
bool nothingThere(const IoStatus &status)
{
    return status.error() == ENOENT || status.error() == ENOTDIR;
}
