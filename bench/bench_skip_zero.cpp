// Skip-zero over a file of 1 GiB of zeros whose last byte is not 0, next to a plain scan
// for a non-zero byte over the same file in the same run: the same reads in the same
// chunks, then a byte-by-byte search. A read-only pass shows what the reads alone cost.
//
// Usage: bench_skip_zero [file]   (default: a new file in /tmp; it is deleted at the end)

#include <QString>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

#include "bench_timing.h"
#include "io/zero_scan.h"
#include "platform/fd_io.h"

namespace {

constexpr qint64 FileSize = qint64(1) << 30;
constexpr int Rounds = 7;

// Reads length bytes at offset, looping over short reads; the count read or -1.

bool writeFully(int fd, const char *data, qint64 length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, data, size_t(length));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        length -= n;
    }
    return true;
}

// Fills the new file fd with FileSize bytes, all 0 but the last; written out, not sparse.
bool fillFile(int fd, const char *path)
{
    std::vector<char> block(8 << 20, 0);
    bool ok = true;
    for (qint64 done = 0; ok && done < FileSize; done += qint64(block.size())) {
        const qint64 n = std::min<qint64>(qint64(block.size()), FileSize - done);
        if (done + n == FileSize)
            block[size_t(n - 1)] = 1;
        ok = writeFully(fd, block.data(), n);
    }
    if (!ok)
        std::fprintf(stderr, "cannot write %s: %s\n", path, std::strerror(errno));
    if (::close(fd) != 0 && ok) {
        std::fprintf(stderr, "cannot write %s: %s\n", path, std::strerror(errno));
        ok = false;
    }
    return ok;
}

// The same reads as the scan makes, with the bytes looked at by `look`; returns the
// offset found or -1.
template<typename Look>
qint64 chunkedPass(int fd, char *buffer, Look look)
{
    for (qint64 offset = 0; offset < FileSize; offset += ZeroScan::FileChunkLength) {
        const qint64 n = std::min(ZeroScan::FileChunkLength, FileSize - offset);
        const ReadResult got = FdIo::readFull(fd, offset, buffer, n);
        if (!got.ok())
            return -2;
        const qint64 i = look(buffer, got.count);
        if (i >= 0)
            return offset + i;
    }
    return -1;
}

qint64 plainSearch(const char *data, qint64 length)
{
    for (qint64 i = 0; i < length; ++i) {
        if (data[i] != 0)
            return i;
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    char defaultPath[] = "/tmp/morvanex-bench-skip-zero-XXXXXX";
    const char *path = argc > 1 ? argv[1] : defaultPath;
    const int out = argc > 1 ? ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)
                             : ::mkostemp(defaultPath, O_CLOEXEC);
    if (out < 0) {
        std::fprintf(stderr, "cannot create %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    std::printf("file: %s, %lld bytes of 0 with a last byte of 1, chunks of %lld bytes\n", path,
                static_cast<long long>(FileSize), static_cast<long long>(ZeroScan::FileChunkLength));
    if (!fillFile(out, path)) {
        ::unlink(path);
        return 1;
    }

    int status = 0;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "cannot open %s: %s\n", path, std::strerror(errno));
        ::unlink(path);
        return 1;
    }
    const auto buffer = std::make_unique<char[]>(size_t(ZeroScan::FileChunkLength));
    const ChunkReader reader = [fd](qint64 offset, char *out, qint64 length) {
        return FdIo::readFull(fd, offset, out, length);
    };

    using Clock = std::chrono::steady_clock;
    std::vector<double> readTimes, plainTimes, skipTimes;
    for (int round = 0; round < Rounds; ++round) {
        auto t0 = Clock::now();
        const qint64 readOnly = chunkedPass(fd, buffer.get(), [](const char *, qint64) { return qint64(-1); });
        auto t1 = Clock::now();
        const qint64 plain = chunkedPass(fd, buffer.get(), plainSearch);
        auto t2 = Clock::now();
        const ZeroScan::Result skip = ZeroScan::findNonZero(reader, FileSize, 0, 0);
        auto t3 = Clock::now();
        if (readOnly != -1 || plain != FileSize - 1 || skip.offset != FileSize - 1) {
            std::fprintf(stderr, "wrong result: plain %lld, skip-zero %lld (%s)\n",
                         static_cast<long long>(plain), static_cast<long long>(skip.offset),
                         qPrintable(skip.status.reason()));
            status = 1;
            break;
        }
        readTimes.push_back(seconds(t1 - t0));
        plainTimes.push_back(seconds(t2 - t1));
        skipTimes.push_back(seconds(t3 - t2));
    }

    // The search alone, over a buffer in memory.
    std::vector<double> memPlainTimes, memSkipTimes;
    if (status == 0) {
        const qint64 length = 64 << 20;
        std::vector<char> zeros(size_t(length), 0);
        zeros.back() = 1;
        for (int round = 0; round < Rounds; ++round) {
            auto t0 = Clock::now();
            const qint64 a = plainSearch(zeros.data(), length);
            auto t1 = Clock::now();
            const qint64 b = ZeroScan::firstNonZero(zeros.data(), length);
            auto t2 = Clock::now();
            if (a != length - 1 || b != length - 1) {
                std::fprintf(stderr, "wrong result in memory\n");
                status = 1;
                break;
            }
            memPlainTimes.push_back(seconds(t1 - t0));
            memSkipTimes.push_back(seconds(t2 - t1));
        }
    }

    if (::close(fd) != 0)
        std::fprintf(stderr, "close: %s\n", std::strerror(errno));
    if (::unlink(path) != 0)
        std::fprintf(stderr, "cannot delete %s: %s\n", path, std::strerror(errno));
    if (status != 0)
        return status;

    const double gib = double(FileSize) / double(1 << 30);
    const double readTime = median(readTimes), plainTime = median(plainTimes), skipTime = median(skipTimes);
    const double memPlainTime = median(memPlainTimes), memSkipTime = median(memSkipTimes);
    std::printf("median of %d rounds over 1 GiB (file in the page cache):\n", Rounds);
    std::printf("  reads only (baseline)          %7.3f s  %6.2f GiB/s\n", readTime, gib / readTime);
    std::printf("  plain scan (baseline)          %7.3f s  %6.2f GiB/s\n", plainTime, gib / plainTime);
    std::printf("  skip-zero                      %7.3f s  %6.2f GiB/s\n", skipTime, gib / skipTime);
    std::printf("  skip-zero / plain scan         %7.2f   (target: 1.5 or less)\n", skipTime / plainTime);
    std::printf("  skip-zero / reads only         %7.2f\n", skipTime / readTime);
    std::printf("search alone over 64 MiB in memory:\n");
    std::printf("  byte by byte                   %7.4f s  %6.2f GiB/s\n", memPlainTime, 0.0625 / memPlainTime);
    std::printf("  skip-zero search               %7.4f s  %6.2f GiB/s\n", memSkipTime, 0.0625 / memSkipTime);
    return 0;
}
