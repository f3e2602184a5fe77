// SPDX-License-Identifier: GPL-3.0-or-later
// Compare With... over two files of the same size that differ in 1,000 ranges, next to cmp
// of two identical copies of the same size in the same run; the memory of the list of
// differences per range; and a compare over 1 GiB of equal bytes (what Next Difference
// waits for before the list reaches it) next to reading both.
//
// Usage: bench_compare [GiB] [folder]   (default: 1 GiB in /tmp; the files are deleted at the end)

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_reads.h"
#include "bench_support.h"
#include "bench_timing.h"
#include "core/compare/compare_scan.h"
#include "platform/fd_io.h"

extern char **environ;

namespace {

constexpr int Rounds = 3;
constexpr int Planted = 1000;

// Changes Planted ranges of 1 to 64 bytes spread over the file.
bool plantDifferences(const QString &path, qint64 size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = true;
    const qint64 step = size / Planted;
    for (int i = 0; ok && i < Planted; ++i) {
        const qint64 length = 1 + (i * 37) % 64;
        const qint64 at = i * step + (i * 7919) % (step - length);
        QByteArray bytes(length, Qt::Uninitialized);
        ok = FdIo::readFull(fd, at, bytes.data(), length).ok();
        for (char &c : bytes)
            c = char(~uchar(c));
        ok = ok && FdIo::writeFull(fd, at, bytes.constData(), length).ok();
    }
    return ::close(fd) == 0 && ok;
}

int openRead(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
}

// cmp of the two files, to its end; false when it could not run or found them different.
bool runCmp(const QString &a, const QString &b)
{
    const QByteArray pa = QFile::encodeName(a), pb = QFile::encodeName(b);
    char *argv[] = {const_cast<char *>("cmp"), const_cast<char *>(pa.constData()), const_cast<char *>(pb.constData()),
                    nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "cmp", nullptr, nullptr, argv, environ) != 0)
        return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Compared {
    Cost cost;
    qint64 ranges = -1;
};

Compared timeCompare(int fa, int fb, qint64 size)
{
    CostTimer timer;
    qint64 ranges = -1;
    for (int round = 0; round < Rounds; ++round) {
        timer.start();
        CompareScan scan({{BenchReads::fdReader(fa), size, 1, {}}, {BenchReads::fdReader(fb), size, 1, {}}, 0});
        scan.run();
        timer.stop();
        if (scan.state() != CompareScan::State::Finished)
            return {};
        ranges = scan.differences().size();
    }
    return {timer.median(), ranges};
}

void printLine(const char *name, const Cost &cost, qint64 size)
{
    std::printf("  %-46s %7.3f s   %6.2f GiB/s each   processor %6.3f s\n", name, cost.wall,
                double(size) / double(1 << 30) / cost.wall, cost.processor);
}

// The list's bytes per range for a compare of two buffers that differ in every other byte.
void memoryPerRange()
{
    const qint64 size = 8 << 20;
    QByteArray a(size, 'a'), b(size, 'a');
    for (qint64 x = 0; x < size; x += 2)
        b[x] = 'b';
    auto reader = [](const QByteArray &bytes) -> ChunkReader {
        return [&bytes](qint64 offset, char *buffer, qint64 length) {
            const qint64 n = std::max<qint64>(0, std::min(length, qint64(bytes.size()) - offset));
            std::memcpy(buffer, bytes.constData() + offset, size_t(n));
            return ReadResult{n, {}};
        };
    };
    CompareScan scan({{reader(a), size, 1, {}}, {reader(b), size, 1, {}}, 0});
    scan.run();
    const qint64 count = scan.differences().size();
    std::printf("memory of the list: %lld ranges in %zu bytes, %.1f bytes per range (limit 32)\n",
                static_cast<long long>(count), scan.differences().capacityBytes(),
                double(scan.differences().capacityBytes()) / double(count));
}

} // namespace

int main(int argc, char **argv)
{
    const qint64 gib = argc > 1 ? std::atoll(argv[1]) : 1;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath();
    const qint64 size = gib << 30;
    QTemporaryDir dir(folder + QStringLiteral("/bench_compare-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a folder in %s\n", qPrintable(folder));
        return 1;
    }
    const QString a = dir.filePath(QStringLiteral("a")), b = dir.filePath(QStringLiteral("b")),
                  c = dir.filePath(QStringLiteral("c"));
    std::printf("writing three files of %lld GiB in %s\n", static_cast<long long>(gib), qPrintable(dir.path()));
    if (!writePseudoRandomFile(a, size, size) || !writePseudoRandomFile(b, size, size)
        || !writePseudoRandomFile(c, size, size) || !plantDifferences(b, size)) {
        std::fprintf(stderr, "cannot write the files\n");
        return 1;
    }
    const int fa = openRead(a), fb = openRead(b), fc = openRead(c);
    if (fa < 0 || fb < 0 || fc < 0) {
        std::fprintf(stderr, "cannot open the files\n");
        return 1;
    }
    // Every figure from the page cache: each file read once before.
    const BenchReads::Plan warm{"warm", 2, 8 << 20, 1 << 20};
    BenchReads::pass(fa, size, warm);
    BenchReads::pass(fb, size, warm);
    BenchReads::pass(fc, size, warm);

    std::printf("two files of %lld GiB, %d differing ranges:\n", static_cast<long long>(gib), Planted);
    CostTimer cmpTimer;
    for (int round = 0; round < Rounds; ++round) {
        cmpTimer.start();
        if (!runCmp(a, c)) {
            std::fprintf(stderr, "cmp of the identical copies failed\n");
            return 1;
        }
        cmpTimer.stop();
    }
    // cmp's processor time is its own process's, not this one's.
    Cost cmpCost = cmpTimer.median();
    std::printf("  %-46s %7.3f s   %6.2f GiB/s each\n", "cmp of two identical copies (baseline)", cmpCost.wall,
                double(size) / double(1 << 30) / cmpCost.wall);
    const Compared compared = timeCompare(fa, fb, size);
    if (compared.cost.failed()) {
        std::fprintf(stderr, "the compare failed\n");
        return 1;
    }
    printLine("compare, 1,000 ranges", compared.cost, size);
    std::printf("  ranges found: %lld; compare / cmp: %.2f (limit 1.5)\n", static_cast<long long>(compared.ranges),
                compared.cost.wall / cmpCost.wall);

    memoryPerRange();

    const qint64 equal = std::min<qint64>(size, qint64(1) << 30);
    std::printf("1 GiB of equal bytes (Next Difference with no difference in them):\n");
    const BenchReads::Plan both{"read", 2, CompareScan::ChunkLength, CompareScan::PieceLength};
    CostTimer readTimer;
    for (int round = 0; round < Rounds; ++round) {
        readTimer.start();
        if (!BenchReads::pass(fa, equal, both) || !BenchReads::pass(fc, equal, both))
            return 1;
        readTimer.stop();
    }
    const Cost read = readTimer.median();
    printLine("reading both, 2 threads, pieces (baseline)", read, equal);
    const Compared same = timeCompare(fa, fc, equal);
    printLine("compare", same.cost, equal);
    std::printf("  ranges found: %lld; compare / reading both: %.2f (limit 1.2)\n",
                static_cast<long long>(same.ranges), same.cost.wall / read.wall);
    ::close(fa);
    ::close(fb);
    ::close(fc);
    return 0;
}
