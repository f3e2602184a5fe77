// SPDX-License-Identifier: GPL-3.0-or-later
// Checksums of a 1 GiB file in the page cache, each figure beside a baseline of the same
// run (medians of five rounds):
//   - SHA-256 next to `openssl dgst -sha256` of the same file;
//   - CRC-32 next to the best plain read of the file;
//   - MD5, SHA-1 and SHA-256 ticked together (one read, a worker each) next to the
//     slowest of the three alone;
//   - every algorithm at once, for the record;
//   - the peak memory of this program, the 1 GiB never held.
//
// Usage: bench_checksums [folder]   (default: the system's temporary folder; the file is
// deleted at the end)

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "bench_reads.h"
#include "bench_support.h"
#include "bench_timing.h"
#include "core/checksum/checksum_run.h"
#include "platform/fd_io.h"

namespace {

constexpr qint64 GiB = qint64(1) << 30;
constexpr int Rounds = 5;

double checksumTime(int fd, qint64 size, const QList<ChecksumAlgorithm> &algorithms)
{
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const ChecksumRun::Outcome outcome = ChecksumRun::compute(BenchReads::fdReader(fd), 0, size, algorithms);
        if (!outcome.finished())
            return -1;
        times.push_back(double(timer.nsecsElapsed()) * 1e-9);
    }
    return median(times);
}

double opensslTime(const QString &path)
{
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round) {
        QProcess openssl;
        QElapsedTimer timer;
        timer.start();
        openssl.start(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha256"), path});
        if (!openssl.waitForFinished(-1) || openssl.exitCode() != 0)
            return -1;
        times.push_back(double(timer.nsecsElapsed()) * 1e-9);
    }
    return median(times);
}

void line(const char *name, double time, qint64 size)
{
    std::printf("  %-44s %7.3f s   %6.2f GiB/s\n", name, time, double(size) / double(GiB) / time);
}

} // namespace

int main(int argc, char **argv)
{
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QTemporaryDir dir(folder + QStringLiteral("/bench_checksums-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a folder in %s\n", qPrintable(folder));
        return 1;
    }
    const QString path = dir.filePath(QStringLiteral("random.bin"));
    const qint64 size = GiB;
    if (!writePseudoRandomFile(path, size, size)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    using A = ChecksumAlgorithm;
    std::printf("Checksums of 1 GiB of random bytes in the page cache (median of %d rounds)\n", Rounds);
    const double read = BenchReads::best(fd, size, {{"read, 1 thread, 1 MiB chunks (baseline)", 1, 1 << 20, 1 << 20},
                                                    {"read, 1 thread, 128 KiB pieces (baseline)", 1, 1 << 20, 128 << 10}},
                                         Rounds);
    const double openssl = opensslTime(path);
    line("openssl dgst -sha256 (baseline)", openssl, size);
    const double sha256 = checksumTime(fd, size, {A::Sha256});
    line("SHA-256", sha256, size);
    const double crc32 = checksumTime(fd, size, {A::Crc32});
    line("CRC-32", crc32, size);
    const double md5 = checksumTime(fd, size, {A::Md5});
    line("MD5 alone", md5, size);
    const double sha1 = checksumTime(fd, size, {A::Sha1});
    line("SHA-1 alone", sha1, size);
    const double three = checksumTime(fd, size, {A::Md5, A::Sha1, A::Sha256});
    line("MD5 + SHA-1 + SHA-256 together", three, size);
    const double all = checksumTime(fd, size, Checksums::all());
    line("all 16 algorithms together", all, size);
    ::close(fd);
    if (read < 0 || openssl < 0 || sha256 < 0 || crc32 < 0 || md5 < 0 || sha1 < 0 || three < 0 || all < 0) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    const double slowest = std::max({md5, sha1, sha256});
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("SHA-256 / openssl dgst -sha256:          %.2fx (target at most 1.10x)\n", sha256 / openssl);
    std::printf("CRC-32 / best plain read:                %.2fx (target at most 1.20x)\n", crc32 / read);
    std::printf("MD5+SHA-1+SHA-256 / slowest alone:       %.2fx (target at most 1.15x)\n", three / slowest);
    std::printf("peak memory:                             %.1f MB (target below 64 MB)\n",
                double(usage.ru_maxrss) / 1024.0);
    return 0;
}
