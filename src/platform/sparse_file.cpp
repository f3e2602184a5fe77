// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sparse_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

qint64 nextDataOffset(int fd, qint64 offset, qint64 end)
{
    if (offset >= end)
        return end;
    const off_t data = ::lseek(fd, off_t(offset), SEEK_DATA);
    if (data >= 0)
        return std::min<qint64>(data, end);
    // ENXIO: nothing but a hole up to the end of the file. Any other error (a file
    // system without holes, a descriptor that cannot seek): assume data everywhere.
    return errno == ENXIO ? end : offset;
}
