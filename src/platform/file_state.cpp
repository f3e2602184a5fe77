// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_state.h"

#include <QList>

#include "platform/native_path.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

// Holds device, inode, size and modification time as decimal numbers with single spaces between
// them; keepStateOn and keptStateOn must agree on that order.
constexpr char StateAttribute[] = "user.morvanex.file-state";

FileState stateOf(const struct stat &st)
{
    FileState state;
    state.device = quint64(st.st_dev);
    state.inode = quint64(st.st_ino);
    state.size = qint64(st.st_size);
    // Seconds are widened to 64 bits before multiplying: 1 s and 5 ns become 1000000005.
    state.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    state.known = true;
    return state;
}

} // namespace

FileState fileStateOf(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {};
    return stateOf(st);
}

bool sameVersion(const FileState &a, const FileState &b)
{
    // Two states that are not known never match here, although operator== finds two default states
    // equal.
    return a.known && b.known && a.inode == b.inode && a.size == b.size && a.modifiedNs == b.modifiedNs;
}

void keepStateOn(int fd, const FileState &state)
{
    const QByteArray value = QByteArray::number(state.device) + ' ' + QByteArray::number(state.inode) + ' '
        + QByteArray::number(state.size) + ' ' + QByteArray::number(state.modifiedNs);
    // A state that is not known is never written; it falls through to the removal, so passing one
    // clears what was kept.
    if (state.known && ::fsetxattr(fd, StateAttribute, value.constData(), size_t(value.size()), 0) == 0)
        return;
    // A state that could not be kept replaces none: an older one would be stale.
    if (::fremovexattr(fd, StateAttribute) != 0) {
        // Nothing kept (ENODATA), or no attributes on this file system at all.
    }
}

FileState keptStateOn(int fd)
{
    // Four numbers of at most 20 characters and three spaces make 83, so every value keepStateOn
    // writes fits.
    char value[128];
    const ssize_t length = ::fgetxattr(fd, StateAttribute, value, sizeof value);
    if (length <= 0)
        return {};
    const QList<QByteArray> fields = QByteArray(value, length).split(' ');
    if (fields.size() != 4)
        return {};
    FileState state;
    bool ok[4] = {};
    state.device = fields[0].toULongLong(&ok[0]);
    state.inode = fields[1].toULongLong(&ok[1]);
    state.size = fields[2].toLongLong(&ok[2]);
    state.modifiedNs = fields[3].toLongLong(&ok[3]);
    // One field that does not parse discards the whole state, and the caller gets a default one
    // instead of a half-filled one.
    state.known = ok[0] && ok[1] && ok[2] && ok[3];
    return state.known ? state : FileState();
}

DiskChange changeOnDisk(const QString &path, const FileState &recorded)
{
    struct stat st {};
    // Looked at before recorded.known, so a missing file is reported as Missing even with nothing
    // to compare. Any other stat failure counts as Changed.
    if (::stat(nativePath(path).constData(), &st) != 0)
        return errno == ENOENT ? DiskChange::Missing : DiskChange::Changed;
    if (!recorded.known)
        return DiskChange::Unknown;
    // Compares the device as well, unlike sameVersion.
    return stateOf(st) == recorded ? DiskChange::Unchanged : DiskChange::Changed;
}

bool namesFile(const QString &path, const FileState &recorded)
{
    struct stat st {};
    // Size and time are left out, so a file edited since still counts as the same file.
    return recorded.known && ::stat(nativePath(path).constData(), &st) == 0
        && quint64(st.st_dev) == recorded.device && quint64(st.st_ino) == recorded.inode;
}
