#include "platform/io_status.h"

#include <cerrno>
#include <cstring>

IoStatus IoStatus::fromErrno(int error)
{
    if (error == 0)
        error = EIO; // a failure must never read as success
    return IoStatus(error, QString::fromLocal8Bit(std::strerror(error)));
}

IoStatus IoStatus::failure(int error, const QString &reason)
{
    return IoStatus(error == 0 ? EIO : error, reason);
}
