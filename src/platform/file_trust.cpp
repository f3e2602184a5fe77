// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_trust.h"

#include "platform/native_path.h"

#include <cerrno>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Not in every version of linux/magic.h.
constexpr unsigned long ExfatMagic = 0x2011BAB0;
constexpr unsigned long NtfsMagic = 0x7366746E; // ntfs3
constexpr unsigned long NtfsOldMagic = 0x5346544E;
constexpr unsigned long FuseMagic = 0x65735546;

// The file systems that show one fixed mode for every file, whatever was asked.
bool keepsModes(const struct statfs &fs)
{
    switch (static_cast<unsigned long>(fs.f_type)) {
    case MSDOS_SUPER_MAGIC:
    case ExfatMagic:
    case NtfsMagic:
    case NtfsOldMagic:
    case FuseMagic:
        return false;
    // A file system not listed is taken to keep modes, so trustOf goes on to check its permission
    // bits.
    default:
        return true;
    }
}

} // namespace

bool modesKeptOn(int fd)
{
    struct statfs fs {};
    // When the file system cannot be asked, modes count as kept, which leaves the stricter check
    // in force.
    return ::fstatfs(fd, &fs) != 0 || keepsModes(fs);
}

bool modesKeptAt(const QString &path)
{
    struct statfs fs {};
    return ::statfs(nativePath(path).constData(), &fs) != 0 || keepsModes(fs);
}

// The owner is checked first, so another user's file is reported as such whatever its mode. For
// the user's own file, mode 0664 has the group write bit (0020) and is refused, while 0644 passes.
IoStatus trustOf(const struct stat &st, bool modesKept)
{
    if (st.st_uid != ::geteuid())
        return IoStatus::failure(IoStatus::Cause::OwnedByAnotherUser, userNameOf(unsigned(st.st_uid)));
    // A symbolic link's own mode means nothing: it is never followed.
    if (modesKept && !S_ISLNK(st.st_mode) && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return IoStatus::failure(IoStatus::Cause::WritableByOthers);
    return {};
}

IoStatus trustOfOpen(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return IoStatus::fromErrno(errno);
    // Mode and file system are both asked of the descriptor, so they describe the same file even
    // if its path changes meanwhile.
    return trustOf(st, modesKeptOn(fd));
}

QString userNameOf(unsigned uid)
{
    long length = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no figure to suggest.
    std::vector<char> buffer(size_t(length > 0 ? length : 16384));
    struct passwd entry {};
    struct passwd *found = nullptr;
    // An unknown uid is no error to getpwuid_r: it returns 0 and leaves found null. The name
    // points into buffer, so it is copied out before returning.
    if (::getpwuid_r(uid_t(uid), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}
