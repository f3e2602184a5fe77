// SPDX-License-Identifier: GPL-3.0-or-later
// Find and Replace All over large files, each figure next to the best read of the same
// file in the same run (files in the page cache): one thread reading the search's chunks
// whole or in pieces, and two threads, as many as the search uses, taking the chunks in
// turn. Beside the wall-clock ratio stands the ratio of the processor time all threads
// used, which other programs loading the machine do not sway:
//   - a 4-byte pattern at the far end of 1 GiB of random bytes, forward and backward,
//     Match Case on and off;
//   - a pattern beginning with 00 at the end of a 1 GiB disk-image-like file (90 % of its
//     4 KiB blocks zero, the rest random);
//   - skip-zero and a search over a 4 GiB sparse file whose last byte is not 0, and the
//     peak memory of this program up to then;
//   - Replace All of a 4-byte pattern with 1,000 occurrences in the 1 GiB random file,
//     next to the time of writing those bytes alone;
//   - Replace All over 64 MiB with 1,000,000 occurrences of a 4-byte pattern, and of 00 by
//     01 over zeros (every position an occurrence), next to the best of reading the file
//     and writing every piece back.
//
// Usage: bench_search [folder]   (default: a new folder in the system's temporary folder;
// its files are deleted at the end)

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "bench_reason.h"
#include "bench_reads.h"
#include "bench_timing.h"
#include "core/document/zero_scan.h"
#include "platform/fd_io.h"
#include "platform/sparse_file.h"
#include "core/search/search_engine.h"

namespace {

using Clock = std::chrono::steady_clock;
using SearchEngine::Direction;

constexpr qint64 GiB = qint64(1) << 30;
constexpr int Rounds = 5;

// A file of the benchmark, open for reading and writing.
struct BenchFile {
    BenchFile(const QString &path, qint64 size)
        : path(path), size(size)
    {
        fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(path), std::strerror(errno));
    }
    ~BenchFile()
    {
        if (fd >= 0)
            ::close(fd);
        ::unlink(QFile::encodeName(path).constData());
    }

    // Writes size bytes, block by block, as fill makes them.
    template<typename Fill>
    bool write(Fill fill)
    {
        std::vector<char> block(8 << 20);
        for (qint64 at = 0; at < size; at += qint64(block.size())) {
            const qint64 n = std::min<qint64>(qint64(block.size()), size - at);
            fill(at, block.data(), n);
            const IoStatus written = FdIo::writeFull(fd, at, block.data(), n);
            if (!written.ok()) {
                std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(reasonOf(written)));
                return false;
            }
        }
        return true;
    }

    ChunkReader reader() const
    {
        return BenchReads::fdReader(fd);
    }
    SearchEngine::ChunkWriter writer() const
    {
        return [fd = fd](qint64 offset, const char *data, qint64 length) {
            return FdIo::writeFull(fd, offset, data, length);
        };
    }
    DataFinder dataFinder() const
    {
        return [fd = fd, size = size](qint64 offset) { return nextDataOffset(fd, offset, size); };
    }

    QString path;
    qint64 size;
    int fd = -1;
};

// Writes all of data at offset.
bool put(int fd, qint64 offset, const char *data, qint64 length)
{
    return FdIo::writeFull(fd, offset, data, length).ok();
}

// A fast deterministic generator of random bytes.
struct Random {
    quint64 state = 0x9e3779b97f4a7c15ull;
    quint64 next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    void fill(char *out, qint64 n)
    {
        qint64 i = 0;
        for (; i + 8 <= n; i += 8) {
            const quint64 v = next();
            std::memcpy(out + i, &v, 8);
        }
        for (; i < n; ++i)
            out[i] = char(next());
    }
};

SearchPattern patternOf(const QByteArray &bytes, bool matchCase)
{
    SearchPattern p;
    p.data = bytes;
    if (!matchCase) {
        for (char &c : p.data)
            c = char((c >= 'A' && c <= 'Z') ? c | 0x20 : c);
    }
    p.length = bytes.size();
    p.matchCase = matchCase;
    return p;
}

// Puts pattern at the end of the file and breaks every other occurrence (also those that
// Match Case off would see), so that a search finds only the planted one.
bool plantAtEnd(BenchFile &file, const QByteArray &pattern)
{
    if (!put(file.fd, file.size - pattern.size(), pattern.constData(), pattern.size()))
        return false;
    const SearchPattern folded = patternOf(pattern, false);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const SearchEngine::Result r = SearchEngine::find(file.reader(), file.size, 0, folded, Direction::Forward);
        if (r.failed() || r.offset < 0)
            return false;
        if (r.offset == file.size - pattern.size())
            return true;
        const char broken = char(pattern[0] ^ 0x80);
        if (!put(file.fd, r.offset, &broken, 1))
            return false;
    }
    return false;
}

// The best times to read the whole file as the search reads it.
Cost readTime(const BenchFile &file)
{
    return BenchReads::bestCost(file.fd, file.size,
                                BenchReads::readPlans(SearchEngine::FileChunkLength, SearchEngine::ReadLength),
                                Rounds);
}

// The median times of a search that must end at expected; failed when a result is wrong.
Cost findTime(const BenchFile &file, qint64 start, const SearchPattern &pattern, Direction direction,
              qint64 expected, bool skipHoles = false)
{
    SearchEngine::Options options;
    if (skipHoles)
        options.nextData = file.dataFinder();
    CostTimer timer;
    for (int round = 0; round < Rounds; ++round) {
        timer.start();
        const SearchEngine::Result r = SearchEngine::find(file.reader(), file.size, start, pattern, direction, options);
        timer.stop();
        if (r.offset != expected) {
            std::fprintf(stderr, "wrong result: %lld, expected %lld (%s)\n", static_cast<long long>(r.offset),
                         static_cast<long long>(expected), qPrintable(reasonOf(r.status)));
            return {};
        }
    }
    return timer.median();
}

// The two patterns Replace All turns into each other, back and forth.
const QByteArray Forth("\x5c\xe1\x0b\x93", 4), Back("\x93\x0b\xe1\x5c", 4);

// Rounds of Replace All of Forth by Back and back again, in turns; after each, after(forth)
// (which may put the bytes back by other means). The median time and the count of the last
// round; failed when a round failed or replaced fewer than expected.
std::pair<Cost, qint64> replaceBackAndForth(const BenchFile &file, qint64 expected,
                                            const std::function<bool(bool forth)> &after = {})
{
    CostTimer timer;
    qint64 count = 0;
    for (int round = 0; round < Rounds; ++round) {
        const bool forth = after || round % 2 == 0;
        timer.start();
        const SearchEngine::ReplaceResult r = SearchEngine::replaceAll(
            file.reader(), file.writer(), file.size, patternOf(forth ? Forth : Back, true), forth ? Back : Forth);
        timer.stop();
        count = r.count;
        if (r.failed() || r.count < expected || (after && !after(forth))) {
            std::fprintf(stderr, "Replace All replaced %lld of %lld (%s)\n", static_cast<long long>(r.count),
                         static_cast<long long>(expected), qPrintable(reasonOf(r.status)));
            return {Cost(), count};
        }
    }
    return {timer.median(), count};
}

void row(const char *what, const Cost &time, const Cost &baseline, const char *target, const char *of = "read")
{
    std::printf("  %-44s %7.3f s   x %5.2f of the best %s   (target: %s)   processor x %5.2f\n", what, time.wall,
                time.wall / baseline.wall, of, target, time.processor / baseline.processor);
}

long peakMemoryMiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/morvanex-bench-search-XXXXXX"));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    bool ok = true;

    // 1. The sparse file first, so that the peak memory is that of the search alone.
    {
        BenchFile sparse(folder + QStringLiteral("/sparse"), 4 * GiB);
        const char last = 0x7f;
        ok = sparse.fd >= 0 && ::ftruncate(sparse.fd, sparse.size) == 0
            && put(sparse.fd, sparse.size - 1, &last, 1);
        if (!ok)
            return 1;
        std::vector<double> skipTimes;
        for (int round = 0; round < Rounds; ++round) {
            const auto t0 = Clock::now();
            const ZeroScan::Result r = ZeroScan::findNonZero(sparse.reader(), sparse.size, 0, 0,
                                                             ZeroScan::FileChunkLength, sparse.dataFinder());
            skipTimes.push_back(seconds(Clock::now() - t0));
            if (r.offset != sparse.size - 1) {
                std::fprintf(stderr, "skip-zero: wrong result %lld\n", static_cast<long long>(r.offset));
                return 1;
            }
        }
        const Cost findSparse = findTime(sparse, 0, patternOf("\x7f", true), Direction::Forward,
                                           sparse.size - 1, true);
        if (findSparse.failed())
            return 1;
        std::printf("4 GiB sparse file, one byte of data at its end (median of %d):\n", Rounds);
        std::printf("  %-44s %7.3f s   (target: under 0.1 s)\n", "skip-zero", median(skipTimes));
        std::printf("  %-44s %7.3f s\n", "find 7f forward", findSparse.wall);
        std::printf("  %-44s %7ld MiB (target: under 100 MB)\n", "peak memory of this program so far",
                    peakMemoryMiB());
    }

    // 2. 1 GiB of random bytes, the pattern at its end.
    const QByteArray pattern("MoRv");
    BenchFile random(folder + QStringLiteral("/random"), GiB);
    Random generator;
    if (random.fd < 0 || !random.write([&](qint64, char *out, qint64 n) { generator.fill(out, n); })
        || !plantAtEnd(random, pattern)) {
        return 1;
    }
    std::printf("1 GiB of random bytes, \"MoRv\" at its end (median of %d):\n", Rounds);
    const Cost randomRead = readTime(random);
    if (randomRead.failed())
        return 1;
    const qint64 end = random.size - pattern.size();
    const Cost times[4] = {
        findTime(random, 0, patternOf(pattern, true), Direction::Forward, end),
        findTime(random, random.size - 1, patternOf(pattern, true), Direction::Backward, end),
        findTime(random, 0, patternOf(pattern, false), Direction::Forward, end),
        findTime(random, random.size - 1, patternOf(pattern, false), Direction::Backward, end),
    };
    for (const Cost &t : times)
        ok = ok && !t.failed();
    if (!ok)
        return 1;
    row("forward, Match Case on", times[0], randomRead, "1.2 x");
    row("backward (wraps), Match Case on", times[1], randomRead, "1.2 x");
    row("forward, Match Case off", times[2], randomRead, "1.2 x");
    row("backward (wraps), Match Case off", times[3], randomRead, "1.2 x");

    // 3. Replace All of 1,000 occurrences in the same file, back and forth.
    {
        const qint64 step = random.size / 1000;
        for (int i = 0; i < 1000; ++i)
            ok = ok && put(random.fd, i * step + 17, Forth.constData(), 4);
        std::vector<double> writeTimes;
        // The same writes alone, putting the bytes back as they were.
        const auto [replace, count] = replaceBackAndForth(random, 1000, [&](bool) {
            const auto t1 = Clock::now();
            bool written = true;
            for (int i = 0; written && i < 1000; ++i)
                written = put(random.fd, i * step + 17, Forth.constData(), 4);
            writeTimes.push_back(seconds(Clock::now() - t1));
            return written;
        });
        if (!ok || replace.failed())
            return 1;
        CostTimer none;
        for (int round = 0; ok && round < Rounds; ++round) {
            none.start();
            const SearchEngine::ReplaceResult r = SearchEngine::replaceAll(
                random.reader(), random.writer(), random.size, patternOf("\x01\x02\x03\x04", true), "abcd");
            none.stop();
            ok = !r.failed();
        }
        const double write = median(writeTimes);
        row("Replace All of a pattern that (almost) never occurs", none.median(), randomRead, "1.2 x");
        std::printf("Replace All, %lld occurrences of a 4-byte pattern in the 1 GiB random file:\n",
                    static_cast<long long>(count));
        std::printf("  %-44s %7.3f s\n", "the 1,000 writes alone", write);
        row("Replace All", replace, randomRead, "1.5 x + the writes");
        std::printf("  %-44s %7.2f   (target: 1.5 or less)\n", "(Replace All - writes) / best read",
                    (replace.wall - write) / randomRead.wall);
    }

    // 4. A disk image: 90 % zero blocks.
    {
        BenchFile image(folder + QStringLiteral("/image"), GiB);
        const QByteArray zeroFirst("\x00\xc3\x5a\x17", 4);
        Random blocks;
        if (image.fd < 0 || !image.write([&](qint64 at, char *out, qint64 n) {
                for (qint64 i = 0; i < n; i += 4096) {
                    const bool data = ((at + i) / 4096) * 2654435761u % 10 == 0;
                    if (data)
                        blocks.fill(out + i, std::min<qint64>(4096, n - i));
                    else
                        std::memset(out + i, 0, size_t(std::min<qint64>(4096, n - i)));
                }
            })
            || !plantAtEnd(image, zeroFirst)) {
            return 1;
        }
        std::printf("1 GiB disk image (90 %% zero blocks), 00 c3 5a 17 at its end:\n");
        const Cost imageRead = readTime(image);
        const Cost t = findTime(image, 0, patternOf(zeroFirst, true), Direction::Forward, image.size - 4);
        if (t.failed() || imageRead.failed())
            return 1;
        row("forward, Match Case on", t, imageRead, "1.2 x");
    }

    // 5. Dense Replace All over 64 MiB, next to reading the file and writing it back:
    // 1,000,000 occurrences of a 4-byte pattern in random bytes, back and forth; and 00 by
    // 01 over zeros, where every position is an occurrence.
    {
        BenchFile dense(folder + QStringLiteral("/dense"), 64 << 20);
        std::printf("Replace All over 64 MiB (median of %d):\n", Rounds);
        std::vector<BenchReads::Plan> plans =
            BenchReads::readPlans(SearchEngine::FileChunkLength, SearchEngine::ReadLength);
        const char *names[] = {"read + write back, 1 thread, whole chunks", "read + write back, 1 thread, pieces",
                               "read + write back, 2 threads, pieces"};
        for (size_t i = 0; i < plans.size(); ++i) {
            plans[i].name = names[i];
            plans[i].writeBack = true;
        }
        Random bytes;
        if (dense.fd < 0 || !dense.write([&](qint64, char *out, qint64 n) { bytes.fill(out, n); }))
            return 1;
        const Cost readWrite = BenchReads::bestCost(dense.fd, dense.size, plans, Rounds);
        if (readWrite.failed())
            return 1;

        constexpr qint64 Occurrences = 1000000;
        const qint64 step = dense.size / Occurrences;
        for (qint64 i = 0; ok && i < Occurrences; ++i)
            ok = put(dense.fd, i * step + (i * 7) % (step - 4), Forth.constData(), 4);
        const Cost replace = ok ? replaceBackAndForth(dense, Occurrences).first : Cost();
        if (replace.failed())
            return 1;
        row("1,000,000 occurrences of 4 bytes", replace, readWrite, "1.5 x", "read + write");

        auto fillZeros = [&] { return dense.write([](qint64, char *out, qint64 n) { std::memset(out, 0, size_t(n)); }); };
        std::vector<double> times;
        qint64 count = 0;
        for (int round = 0; ok && round < 3; ++round) {
            ok = fillZeros();
            const auto t0 = Clock::now();
            const SearchEngine::ReplaceResult r = SearchEngine::replaceAll(
                dense.reader(), dense.writer(), dense.size, patternOf(QByteArray(1, '\0'), true), "\x01");
            times.push_back(seconds(Clock::now() - t0));
            if (r.failed())
                std::fprintf(stderr, "Replace All failed: %s\n", qPrintable(reasonOf(r.status)));
            ok = ok && !r.failed() && r.count == dense.size;
            count = r.count;
        }
        if (!ok) {
            std::fprintf(stderr, "Replace All replaced %lld of %lld\n", static_cast<long long>(count),
                         static_cast<long long>(dense.size));
            return 1;
        }
        const double t = median(times);
        std::printf("  %-44s %7.3f s   x %5.2f of the best read + write   (target: seconds, not hours)\n",
                    "00 -> 01 over zeros (every byte)", t, t / readWrite.wall);
    }
    return 0;
}
