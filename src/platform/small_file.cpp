// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/small_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/native_path.h"

IoStatus openSmallFile(const QString &path, qint64 maximumSize, UniqueFd *fd)
{
    // O_NONBLOCK: the open of a named pipe returns at once instead of waiting for a writer.
    UniqueFd opened(::open(nativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!opened.valid())
        return IoStatus::fromErrno(errno);
    struct stat st {};
    if (::fstat(opened.get(), &st) != 0)
        return IoStatus::fromErrno(errno);
    if (!S_ISREG(st.st_mode))
        return IoStatus::failure(IoStatus::Cause::NotOrdinaryFile);
    if (st.st_size > maximumSize)
        return IoStatus::fromErrno(EFBIG);
    if (fd)
        *fd = std::move(opened);
    return {};
}

bool nothingThere(const IoStatus &status)
{
    return status.error() == ENOENT || status.error() == ENOTDIR;
}
