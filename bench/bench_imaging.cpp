// SPDX-License-Identifier: GPL-3.0-or-later
// Save Device Image over a healthy 1 GiB loop device, beside `dd if=/dev/loopN of=FILE bs=4M`
// (and the same with conv=fsync, since the image's bytes reach the disk before each map)
// over the same device in the same run. Each pass starts with the device's own cache empty
// and the backing file in the page cache, so that each reads through the loop driver alike.
//
// Usage (as root, with the loop driver): bench_imaging [folder for the files]   (default /tmp)
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <unistd.h>

#include "bench_support.h"
#include "bench_timing.h"
#include "core/rescue/device_imager.h"
#include "platform/rescue_io.h"

namespace {

// Fills a backing file, attaches it as a loop device and times three copies of that device per
// round, in a fixed order: plain dd, dd with fsync, then image(). The flush lambda runs before
// each copy, outside the timed spans. A failed copy sets status, which ends the loop after that
// round but still lets the device be detached; medians are printed only if status stayed 0.
constexpr qint64 DeviceSize = qint64(1) << 30;
constexpr int Rounds = 3;

// Opening the device and creating the target fall inside the caller's timed span, as dd's own
// opening does.
bool image(const QString &device, const QString &target)
{
    DirectDeviceReader::Opened reader = DirectDeviceReader::open(device);
    if (!reader)
        return false;
    Opened<UniqueFd> fd = RescueFiles::openImage(target, reader.object->length(), true);
    if (!fd)
        return false;
    DeviceImager::Setup setup;
    // The setup holds a borrowed pointer and a raw descriptor, so reader and fd must outlive the
    // imager. Declared before it, they are destroyed after it.
    const DirectDeviceReader *r = reader.object.get();
    setup.read = [r](qint64 offset, char *buffer, qint64 length) { return r->readAt(offset, buffer, length); };
    setup.imageFd = fd.object->get();
    setup.mapPath = rescueMapPath(target);
    setup.writer = QStringLiteral("bench_imaging");
    setup.sectorSize = r->sectorSize();
    DeviceImager imager(setup, RescueMap(reader.object->length()));
    const DeviceImager::Outcome outcome = imager.run({});
    // The map must count all 1,073,741,824 bytes as finished, so a partial copy fails the round
    // instead of passing as a fast one.
    return outcome.end == DeviceImager::End::Finished && imager.map().bytes(RescueMap::Finished) == DeviceSize;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (::geteuid() != 0) {
        std::fprintf(stderr, "bench_imaging makes a loop device and needs root\n");
        return 1;
    }
    // The folder is deleted with everything in it when dir goes out of scope, on the early returns
    // too.
    QTemporaryDir dir((argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp"))
                      + QStringLiteral("/morvanex-bench-imaging-XXXXXX"));
    if (!dir.isValid())
        return 1;
    const QString backing = dir.filePath(QStringLiteral("device.img"));
    if (!writePseudoRandomFile(backing, DeviceSize, DeviceSize))
        return 1;
    QString device;
    if (!runProgram(QStringLiteral("losetup"), {QStringLiteral("--find"), QStringLiteral("--show"), backing}, &device))
        return 1;
    std::printf("device: %s, %lld bytes of pseudo-random data\n", qPrintable(device), static_cast<long long>(DeviceSize));
    const QString target = dir.filePath(QStringLiteral("copy.img"));
    // Removing the last copy and its map makes each pass write a new file rather than overwrite an
    // old one.
    const auto flush = [&] {
        QFile::remove(target);
        QFile::remove(rescueMapPath(target));
        return runProgram(QStringLiteral("blockdev"), {QStringLiteral("--flushbufs"), device});
    };
    using Clock = std::chrono::steady_clock;
    std::vector<double> dd, ddSync, ours;
    int status = 0;
    // Status is tested only between rounds: after a failed dd the round's other passes still run
    // and record their times.
    for (int round = 0; round < Rounds && status == 0; ++round) {
        flush();
        auto t0 = Clock::now();
        if (!runProgram(QStringLiteral("dd"), {QStringLiteral("if=") + device, QStringLiteral("of=") + target, QStringLiteral("bs=4M")}))
            status = 1;
        auto t1 = Clock::now();
        flush();
        auto t2 = Clock::now();
        if (!runProgram(QStringLiteral("dd"), {QStringLiteral("if=") + device, QStringLiteral("of=") + target, QStringLiteral("bs=4M"),
                                        QStringLiteral("conv=fsync")}))
            status = 1;
        auto t3 = Clock::now();
        flush();
        auto t4 = Clock::now();
        if (!image(device, target)) {
            std::fprintf(stderr, "the image was not made whole\n");
            status = 1;
        }
        auto t5 = Clock::now();
        dd.push_back(seconds(t1 - t0));
        ddSync.push_back(seconds(t3 - t2));
        ours.push_back(seconds(t5 - t4));
    }
    // Reached after a failed round as well, so the loop device does not stay attached once its
    // backing file is deleted.
    flush();
    runProgram(QStringLiteral("losetup"), {QStringLiteral("--detach"), device});
    if (status == 0) {
        const double gib = double(DeviceSize) / double(1 << 30);
        std::printf("median of %d rounds, the whole device into a file:\n", Rounds);
        std::printf("  dd bs=4M (baseline)             %7.3f s  %6.2f GiB/s\n", median(dd), gib / median(dd));
        std::printf("  dd bs=4M conv=fsync             %7.3f s  %6.2f GiB/s\n", median(ddSync), gib / median(ddSync));
        // The ratio is dd's time over the imager's, against plain dd: 0.9 s against 1.0 s gives
        // 0.90, and above 1 the imager is faster.
        std::printf("  Save Device Image, with its map %7.3f s  %6.2f GiB/s  %5.2f x the speed of dd (target: 0.9 or more)\n",
                    median(ours), gib / median(ours), median(dd) / median(ours));
    }
    return status;
}
