// SPDX-License-Identifier: GPL-3.0-or-later
// Scan for Partitions over a 4 GiB image (bytes that are no file system, with an ext4
// superblock, a FAT boot sector and a GPT header copy planted in it), next to `cat` of the
// same file to /dev/null in the same run. Both read the file from the page cache once it
// has been read once; the scan's target is at most 1.5 times cat's time.
//
// Usage: bench_partition_scan [file]   (default: a new file in /tmp; it is deleted at the end)

#include <QString>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <vector>

#include "bench_reads.h"
#include "bench_timing.h"
#include "core/structures/disk_structures.h"
#include "core/structures/partition_scan.h"
#include "platform/fd_io.h"

namespace {

constexpr qint64 FileSize = qint64(4) << 30;
constexpr int Rounds = 3;

// Pseudo-random bytes with three structures planted: an ext superblock (1 GiB + 1 KiB),
// a FAT boot sector (2 GiB) and a GPT header (3 GiB).
bool fillFile(int fd)
{
    std::vector<char> block(8 << 20);
    std::mt19937_64 random(42);
    for (size_t i = 0; i + 8 <= block.size(); i += 8) {
        const quint64 v = random();
        std::memcpy(block.data() + i, &v, 8);
    }
    for (qint64 done = 0; done < FileSize; done += qint64(block.size())) {
        std::vector<char> chunk = block;
        if (done == qint64(1) << 30) {
            char *sb = chunk.data() + 1024;
            std::memset(sb, 0, 1024);
            sb[0] = 1;                       // s_inodes_count
            sb[4] = 8;                       // s_blocks_count_lo
            sb[32] = 0x20;                   // s_blocks_per_group
            sb[56] = char(0x53), sb[57] = char(0xEF);
        }
        if (done == qint64(2) << 30) {
            char *bs = chunk.data();
            std::memset(bs, 0, 512);
            bs[0] = char(0xEB), bs[1] = 0x3C, bs[2] = char(0x90);
            bs[11] = 0, bs[12] = 2, bs[13] = 4, bs[14] = 1, bs[16] = 2, bs[20] = 0x40; // 16384 sectors
            bs[510] = 0x55, bs[511] = char(0xAA);
        }
        if (done == qint64(3) << 30)
            std::memcpy(chunk.data(), "EFI PART", 8);
        if (!FdIo::writeFull(fd, done, chunk.data(), qint64(chunk.size())).ok())
            return false;
    }
    return ::fsync(fd) == 0;
}

double catSeconds(const char *path)
{
    const std::string command = std::string("cat '") + path + "' > /dev/null";
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        return -1;
    return seconds(std::chrono::steady_clock::now() - t0);
}

} // namespace

int main(int argc, char **argv)
{
    const BenchReads::ScratchFile scratch =
        BenchReads::createScratchFile(argc, argv, "/tmp/morvanex-bench-partition-scan-XXXXXX");
    if (scratch.fd < 0)
        return 1;
    const char *path = scratch.path.c_str();
    const int out = scratch.fd;
    std::printf("file: %s, %lld bytes\n", path, static_cast<long long>(FileSize));
    const bool filled = fillFile(out);
    if (::close(out) != 0 || !filled) {
        std::fprintf(stderr, "cannot write %s: %s\n", path, std::strerror(errno));
        ::unlink(path);
        return 1;
    }
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "cannot open %s: %s\n", path, std::strerror(errno));
        ::unlink(path);
        return 1;
    }
    const ChunkReader read = BenchReads::fdReader(fd);

    int status = 0;
    catSeconds(path); // into the page cache
    std::vector<double> catTimes, scanTimes;
    for (int round = 0; round < Rounds && status == 0; ++round) {
        const double c = catSeconds(path);
        if (c < 0) {
            std::fprintf(stderr, "cat failed\n");
            status = 1;
            break;
        }
        catTimes.push_back(c);
        const auto t0 = std::chrono::steady_clock::now();
        const Structures::DiskMap map = Structures::readDisk(read, FileSize);
        const PartitionScan::Result result = PartitionScan::scan(read, FileSize, map, {});
        scanTimes.push_back(seconds(std::chrono::steady_clock::now() - t0));
        if (!result.status.ok() || result.hits.size() != 3) {
            std::fprintf(stderr, "wrong result: %lld hits\n", static_cast<long long>(result.hits.size()));
            status = 1;
        }
    }
    if (status == 0) {
        const double c = median(catTimes);
        const double s = median(scanTimes);
        std::printf("median of %d rounds (file in the page cache):\n", Rounds);
        std::printf("  cat > /dev/null        %7.3f s  %7.0f MiB/s\n", c, double(FileSize) / c / (1 << 20));
        std::printf("  Scan for Partitions    %7.3f s  %7.0f MiB/s\n", s, double(FileSize) / s / (1 << 20));
        std::printf("  scan / cat             %7.2f  (target: at most 1.50)\n", s / c);
    }
    ::close(fd);
    ::unlink(path);
    return status;
}
