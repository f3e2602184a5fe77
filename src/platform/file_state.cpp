#include "platform/file_state.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace {

FileState stateOf(const struct stat &st)
{
    FileState state;
    state.device = quint64(st.st_dev);
    state.inode = quint64(st.st_ino);
    state.size = qint64(st.st_size);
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

DiskChange changeOnDisk(const QString &path, const FileState &recorded)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? DiskChange::Missing : DiskChange::Changed;
    if (!recorded.known)
        return DiskChange::Unchanged; // nothing to compare with
    return stateOf(st) == recorded ? DiskChange::Unchanged : DiskChange::Changed;
}

bool namesFile(const QString &path, const FileState &recorded)
{
    struct stat st {};
    return recorded.known && ::stat(QFile::encodeName(path).constData(), &st) == 0
        && quint64(st.st_dev) == recorded.device && quint64(st.st_ino) == recorded.inode;
}
