// SPDX-License-Identifier: GPL-3.0-or-later
// Skip-zero (the scan F2 runs over a document) over a file of 1 GiB of zeros whose last
// byte is not 0, next to the best read
// of the same file in the same run: one thread reading the scan's chunks whole or in
// pieces, and two threads taking the chunks in turn (as many as the search uses). The
// scan's own test is set against memchr, the C library's vectorised scan of memory.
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

#include "bench_reason.h"
#include "bench_reads.h"
#include "bench_timing.h"
#include "core/document/skip_zero.h"
#include "core/document/zero_scan.h"
#include "platform/fd_io.h"

namespace {

constexpr qint64 FileSize = qint64(1) << 30;
constexpr int Rounds = 7;

// Fills the new file fd with FileSize bytes, all 0 but the last; written out, not sparse.
bool fillFile(int fd, const char *path)
{
    std::vector<char> block(8 << 20, 0);
    bool ok = true;
    for (qint64 done = 0; ok && done < FileSize; done += qint64(block.size())) {
        const qint64 n = std::min<qint64>(qint64(block.size()), FileSize - done);
        if (done + n == FileSize)
            block[size_t(n - 1)] = 1;
        ok = FdIo::writeFull(fd, done, block.data(), n).ok();
    }
    if (!ok)
        std::fprintf(stderr, "cannot write %s: %s\n", path, std::strerror(errno));
    if (::close(fd) != 0 && ok) {
        std::fprintf(stderr, "cannot write %s: %s\n", path, std::strerror(errno));
        ok = false;
    }
    return ok;
}

// The file read as a document, as the editor reads its working copy.
class FdDocument : public Document
{
public:
    FdDocument(int fd, qint64 size) : m_fd(fd), m_size(size) {}
    Kind kind() const override { return Kind::File; }
    qint64 size() const override { return m_size; }
    bool isReadOnly() const override { return true; }
    QString path() const override { return {}; }
    QString sourcePath() const override { return {}; }
    QString displayName() const override { return {}; }
    ReadResult read(qint64 offset, char *buffer, qint64 length) const override
    {
        return FdIo::readFull(m_fd, offset, buffer, length);
    }
    IoStatus write(qint64, const char *, qint64) override { return IoStatus::fromErrno(EROFS); }
    SaveResult save(const CopyProgress &) override { return {}; }
    SaveResult saveCopyAs(const QString &, const CopyProgress &) const override { return {}; }
    void close() override {}

private:
    int m_fd;
    qint64 m_size;
};

} // namespace

int main(int argc, char **argv)
{
    const BenchReads::ScratchFile scratch =
        BenchReads::createScratchFile(argc, argv, "/tmp/morvanex-bench-skip-zero-XXXXXX");
    if (scratch.fd < 0)
        return 1;
    const char *path = scratch.path.c_str();
    const int out = scratch.fd;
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
    const FdDocument document(fd, FileSize);

    using Clock = std::chrono::steady_clock;
    std::printf("median of %d rounds over 1 GiB (file in the page cache):\n", Rounds);
    // Pieces of 512 KiB, as the search reads them.
    const double readTime = BenchReads::best(fd, FileSize, BenchReads::readPlans(ZeroScan::FileChunkLength, 512 * 1024),
                                             Rounds);
    if (readTime < 0)
        status = 1;
    std::vector<double> skipTimes;
    for (int round = 0; status == 0 && round < Rounds; ++round) {
        const auto t0 = Clock::now();
        SkipZero scan(document, 0, 0);
        const SkipZero::Step skip = scan.first();
        skipTimes.push_back(seconds(Clock::now() - t0));
        if (skip.kind != SkipZero::Step::Kind::Found || skip.offset != FileSize - 1) {
            std::fprintf(stderr, "wrong result: skip-zero %lld (%s)\n", static_cast<long long>(skip.offset),
                         qPrintable(reasonOf(skip.status)));
            status = 1;
        }
    }

    // The test alone, over a buffer in memory.
    std::vector<double> memchrTimes, memSkipTimes;
    if (status == 0) {
        const qint64 length = 64 << 20;
        std::vector<char> zeros(size_t(length), 0);
        zeros.back() = 1;
        for (int round = 0; round < Rounds; ++round) {
            auto t0 = Clock::now();
            const void *a = std::memchr(zeros.data(), 1, size_t(length));
            auto t1 = Clock::now();
            const qint64 b = ZeroScan::firstNonZero(zeros.data(), length);
            auto t2 = Clock::now();
            if (a != zeros.data() + length - 1 || b != length - 1) {
                std::fprintf(stderr, "wrong result in memory\n");
                status = 1;
                break;
            }
            memchrTimes.push_back(seconds(t1 - t0));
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
    const double skipTime = median(skipTimes);
    const double memchrTime = median(memchrTimes), memSkipTime = median(memSkipTimes);
    std::printf("  %-44s %7.3f s   %6.2f GiB/s\n", "skip-zero", skipTime, gib / skipTime);
    std::printf("  %-44s %7.2f   (target: 1.2 or less)\n", "skip-zero / best read", skipTime / readTime);
    std::printf("the test alone over 64 MiB in memory:\n");
    std::printf("  %-44s %7.4f s   %6.2f GiB/s\n", "memchr for the 1 (baseline)", memchrTime, 0.0625 / memchrTime);
    std::printf("  %-44s %7.4f s   %6.2f GiB/s\n", "skip-zero's test", memSkipTime, 0.0625 / memSkipTime);
    return 0;
}
