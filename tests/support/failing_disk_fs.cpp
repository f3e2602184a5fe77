// SPDX-License-Identifier: GPL-3.0-or-later
// A FUSE file system with one file, "disk", whose bytes are those of a backing file except
// that every read touching one of the chosen byte ranges fails with EIO, as a failing disk
// does. A loop device over "disk" is then a real block device with bad sectors.
//
//   morvanex_failing_fs BACKING FROM-TO[,FROM-TO...] MOUNTPOINT [FUSE OPTIONS]
//
// It returns once the file system is mounted and serves it in the background until it is
// unmounted. Reads go to the file system directly (no cache in between), so each read fails
// or succeeds by its own bytes alone.
#define FUSE_USE_VERSION 31

#include <fuse.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

int backing = -1;
off_t backingSize = 0;
std::vector<std::pair<off_t, off_t>> badRanges; // [from, to)

const char *const DiskPath = "/disk";

int getAttributes(const char *path, struct stat *info, fuse_file_info *)
{
    std::memset(info, 0, sizeof *info);
    if (std::strcmp(path, "/") == 0) {
        info->st_mode = S_IFDIR | 0755;
        info->st_nlink = 2;
        return 0;
    }
    if (std::strcmp(path, DiskPath) != 0)
        return -ENOENT;
    info->st_mode = S_IFREG | 0644;
    info->st_nlink = 1;
    info->st_size = backingSize;
    return 0;
}

int readFolder(const char *path, void *buffer, fuse_fill_dir_t fill, off_t, fuse_file_info *, fuse_readdir_flags)
{
    if (std::strcmp(path, "/") != 0)
        return -ENOENT;
    fill(buffer, ".", nullptr, 0, fuse_fill_dir_flags(0));
    fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags(0));
    fill(buffer, DiskPath + 1, nullptr, 0, fuse_fill_dir_flags(0));
    return 0;
}

int openFile(const char *path, fuse_file_info *file)
{
    if (std::strcmp(path, DiskPath) != 0)
        return -ENOENT;
    file->direct_io = 1;
    return 0;
}

int readFile(const char *, char *buffer, size_t size, off_t offset, fuse_file_info *)
{
    for (const auto &[from, to] : badRanges) {
        if (offset < to && offset + off_t(size) > from)
            return -EIO;
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(backing, buffer + done, size - done, offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -errno;
        if (n == 0)
            break;
        done += size_t(n);
    }
    return int(done);
}

int writeFile(const char *, const char *buffer, size_t size, off_t offset, fuse_file_info *)
{
    const ssize_t n = ::pwrite(backing, buffer, size, offset);
    return n < 0 ? -errno : int(n);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s BACKING FROM-TO[,FROM-TO...] MOUNTPOINT [FUSE OPTIONS]\n", argv[0]);
        return 2;
    }
    backing = ::open(argv[1], O_RDWR | O_CLOEXEC);
    if (backing < 0) {
        std::perror(argv[1]);
        return 1;
    }
    struct stat info {};
    if (::fstat(backing, &info) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    backingSize = info.st_size;
    const std::string ranges = argv[2];
    for (size_t at = 0; at < ranges.size();) {
        size_t comma = ranges.find(',', at);
        if (comma == std::string::npos)
            comma = ranges.size();
        const std::string range = ranges.substr(at, comma - at);
        const size_t dash = range.find('-');
        if (dash == std::string::npos) {
            std::fprintf(stderr, "not a range: %s\n", range.c_str());
            return 2;
        }
        badRanges.emplace_back(off_t(std::stoll(range.substr(0, dash), nullptr, 0)),
                               off_t(std::stoll(range.substr(dash + 1), nullptr, 0)));
        at = comma + 1;
    }

    fuse_operations operations {};
    operations.getattr = getAttributes;
    operations.readdir = readFolder;
    operations.open = openFile;
    operations.read = readFile;
    operations.write = writeFile;

    // fuse_main mounts, then goes into the background and serves until it is unmounted.
    std::vector<char *> arguments{argv[0], argv[3]};
    for (int i = 4; i < argc; ++i)
        arguments.push_back(argv[i]);
    return fuse_main(int(arguments.size()), arguments.data(), &operations, nullptr);
}
