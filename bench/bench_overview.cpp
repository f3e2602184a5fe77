// SPDX-License-Identifier: GPL-3.0-or-later
// The overview strip's look at a whole file (what each slice holds) over 1 GiB of mixed
// data (text, random bytes, a table of numbers, zeros written out), in the file cache,
// next to one thread reading the same file in pieces of the same length in the same run.
//
// Usage: bench_overview [file]   (default: a new file in /tmp; it is deleted at the end)

#include <QtEndian>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "bench_reads.h"
#include "bench_timing.h"
#include "core/overview/overview_scan.h"

namespace {

constexpr qint64 FileSize = qint64(1) << 30;
constexpr qint64 Block = 8 << 20;
constexpr int Rounds = 5;

// Block number b of the file: text, random, numbers and zeros in turn.
void fillBlock(std::vector<char> &block, qint64 b)
{
    switch (b % 4) {
    case 0: {
        static const char words[] = "Lorem ipsum dolor sit amet, consectetur adipiscing elit.\n";
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = words[i % (sizeof words - 1)];
        break;
    }
    case 1: {
        quint64 x = 0x9e3779b97f4a7c15ULL * quint64(b + 1);
        for (std::size_t i = 0; i + 8 <= block.size(); i += 8) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            std::memcpy(block.data() + i, &x, 8);
        }
        break;
    }
    case 2:
        for (std::size_t i = 0; i + 4 <= block.size(); i += 4)
            qToLittleEndian<quint32>(quint32(i / 4), block.data() + i);
        break;
    default:
        std::fill(block.begin(), block.end(), '\0');
    }
}

} // namespace

int main(int argc, char **argv)
{
    const BenchReads::ScratchFile scratch =
        BenchReads::createScratchFile(argc, argv, "/tmp/morvanex-bench-overview-XXXXXX");
    if (scratch.fd < 0)
        return 1;
    const char *path = scratch.path.c_str();
    const int out = scratch.fd;
    std::vector<char> block(Block);
    bool written = true;
    for (qint64 b = 0; written && b * Block < FileSize; ++b) {
        fillBlock(block, b);
        written = ::pwrite(out, block.data(), block.size(), off_t(b * Block)) == ssize_t(block.size());
    }
    ::close(out);
    const int fd = written ? ::open(path, O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        std::fprintf(stderr, "cannot write %s: %s\n", path, std::strerror(errno));
        ::unlink(path);
        return 1;
    }
    std::printf("file: %s, %lld bytes of text, random bytes, numbers and zeros, slices of %lld bytes\n", path,
                static_cast<long long>(FileSize), static_cast<long long>(OverviewScan::sliceLength(FileSize)));

    const qint64 piece = std::min<qint64>(1 << 20, OverviewScan::sliceLength(FileSize));
    BenchReads::pass(fd, FileSize, {"warm the cache", 1, FileSize, 1 << 20}); // in the file cache
    const double read = BenchReads::best(fd, FileSize, {{"read, 1 thread, pieces of a slice (baseline)", 1, FileSize, piece}}, Rounds);

    CostTimer timer;
    qint64 counts[5] = {};
    for (int round = 0; round < Rounds; ++round) {
        std::atomic<bool> stop{false};
        std::fill(std::begin(counts), std::end(counts), 0);
        timer.start();
        OverviewScan::scan(fd, FileSize, stop, [&](qint64, SliceClass what) { ++counts[int(what)]; });
        timer.stop();
    }
    const Cost look = timer.median();
    std::printf("  %-44s %7.3f s   %6.2f GiB/s   processor %6.3f s\n", "overview look", look.wall,
                double(FileSize) / double(1 << 30) / look.wall, look.processor);
    std::printf("  slices: %lld zeros, %lld text, %lld binary, %lld dense, %lld unknown\n",
                static_cast<long long>(counts[1]), static_cast<long long>(counts[2]), static_cast<long long>(counts[3]),
                static_cast<long long>(counts[4]), static_cast<long long>(counts[0]));
    std::printf("look / read: %.2fx (goal: at most 1.3x)\n", look.wall / read);
    ::close(fd);
    ::unlink(path);
    return read > 0 ? 0 : 1;
}
