// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/extended_attributes.h"

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>
#include <vector>

namespace {

// Asks for a list or a value, growing the buffer while it changes under us.
template <typename Get>
bool fetch(std::vector<char> &buffer, Get get, int *error)
{
    // Each round asks for the size with a null buffer, then fetches into a buffer of that size. If
    // the data grew between the two calls the second fails with ERANGE and the round is repeated,
    // eight times at most, so a file that keeps changing cannot hold the caller here.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t needed = get(nullptr, 0);
        if (needed < 0) {
            *error = errno;
            return false;
        }
        buffer.resize(size_t(needed));
        const ssize_t got = get(buffer.data(), buffer.size());
        if (got >= 0) {
            // The data may have shrunk since the size was asked, so the buffer is cut to what
            // really arrived.
            buffer.resize(size_t(got));
            return true;
        }
        if (errno != ERANGE) {
            *error = errno;
            return false;
        }
    }
    *error = ERANGE;
    return false;
}

// Consulted only for setting an attribute on the target; a failure to read one from the source is
// returned by copyExtendedAttributes.
bool mayBeSkipped(int error)
{
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EACCES;
}

} // namespace

IoStatus copyExtendedAttributes(int from, int to)
{
    std::vector<char> names;
    int err = 0;
    if (!fetch(names, [from](char *b, size_t n) { return ::flistxattr(from, b, n); }, &err)) {
        if (err == ENOTSUP || err == EOPNOTSUPP)
            return {}; // the file system keeps none
        return IoStatus::fromErrno(err);
    }
    std::vector<char> value;
    // The list is names back to back, each ended by a zero byte: "user.a" and "user.b" take 14
    // bytes, and at goes 0, 7, 14.
    for (size_t at = 0; at < names.size();) {
        const char *name = names.data() + at;
        // Advanced before the value is fetched, so that the continue below moves on to the next
        // name.
        at += std::strlen(name) + 1;
        if (!fetch(value, [from, name](char *b, size_t n) { return ::fgetxattr(from, name, b, n); },
                   &err)) {
            if (err == ENODATA)
                continue; // removed meanwhile
            return IoStatus::fromErrno(err);
        }
        if (::fsetxattr(to, name, value.data(), value.size(), 0) != 0 && !mayBeSkipped(errno))
            return IoStatus::fromErrno(errno);
    }
    return {};
}

namespace {
constexpr char HistoryAttribute[] = "user.morvanex.history";
} // namespace

std::optional<QByteArray> historyTagOf(int fd)
{
    char value[256];
    const ssize_t length = ::fgetxattr(fd, HistoryAttribute, value, sizeof value);
    if (length < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP))
        return std::nullopt;
    // An attribute that is missing or cannot be read gives an empty tag; nullopt is kept for a
    // file system without attributes.
    return length > 0 ? QByteArray(value, int(length)) : QByteArray();
}

bool keepHistoryTagOn(int fd, const QByteArray &tag)
{
    if (::fsetxattr(fd, HistoryAttribute, tag.constData(), size_t(tag.size()), 0) == 0)
        return true;
    // The new tag was not stored, so an older one has to go too; the result is false whether or
    // not there was one to remove.
    if (::fremovexattr(fd, HistoryAttribute) != 0) {
        // None was kept (ENODATA), or the file system keeps no attributes at all.
    }
    return false;
}
