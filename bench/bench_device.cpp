// SPDX-License-Identifier: GPL-3.0-or-later
// Skip-zero and Find over a whole 1 GiB loop device, through the main window and the Find
// dialog as the user runs them (one slice per timer tick), next to
// `dd if=/dev/loopN of=/dev/null bs=4M` over the same device in the same run, each pass
// starting with the device's own cache dropped. Also prints
// the longest wait between two slices, which is the longest a Cancel click waits.
//
// Usage (as root, with the loop driver): bench_device [folder for the image]   (default /tmp)

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <vector>

#include <unistd.h>

#include "bench_support.h"
#include "bench_timing.h"
#include "core/document/device_document.h"
#include "view/tform6.h"
#include "features/search/pattern_edit.h"
#include "features/search/tform2.h"

namespace {

constexpr qint64 DeviceSize = qint64(1) << 30;
constexpr int Sector = 512;
constexpr int Rounds = 5;
const QByteArray Needle = QByteArray::fromHex("c0ffee11");

// An image of zeros, written out (not sparse) so that every read finds data, with the
// pattern in the last sector.
bool writeImage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray block(8 << 20, '\0');
    for (qint64 done = 0; done < DeviceSize; done += block.size()) {
        if (file.write(block) != block.size())
            return false;
    }
    return file.seek(DeviceSize - Sector + 100) && file.write(Needle) == Needle.size();
}

// Runs the event loop until timer stops; the longest time between two of its ticks.
double runUntilStopped(QTimer *timer)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 worst = 0;
    const QMetaObject::Connection watch = QObject::connect(timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    while (timer->isActive())
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QObject::disconnect(watch);
    return double(worst) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (::geteuid() != 0) {
        std::fprintf(stderr, "bench_device makes a loop device and needs root\n");
        return 1;
    }
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    const QString image = folder + QStringLiteral("/morvanex-bench-device.img");
    if (!writeImage(image)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(image));
        return 1;
    }
    QString device;
    if (!runProgram(QStringLiteral("losetup"), {QStringLiteral("--find"), QStringLiteral("--show"), image}, &device)) {
        QFile::remove(image);
        return 1;
    }
    std::printf("device: %s, %lld bytes of 0 with a pattern in the last sector, image %s\n", qPrintable(device),
                static_cast<long long>(DeviceSize), qPrintable(image));

    int status = 0;
    {
        BenchEditor editor;
        TForm6 progress;
        editor.form.setAuxiliaryWindows(&progress, nullptr);
        TForm2 finder(editor.form);
        QTimer *scanTimer = editor.form.findChild<QTimer *>(QStringLiteral("Timer3"));
        editor.form.resize(888, 554);
        editor.form.show();
        if (!editor.form.openDeviceAt(device, QFileInfo(device).fileName())) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(device));
            status = 1;
        }
        finder.hextek->setText(QString::fromLatin1(Needle.toHex()));
        finder.posht->setChecked(true);
        const quint64 last = DeviceSize / Sector - 1;

        using Clock = std::chrono::steady_clock;
        std::vector<double> ddTimes, skipTimes, findTimes;
        double worstSkipGap = 0, worstFindGap = 0;
        // Every pass starts with the device's own cache empty and the image in the page
        // cache, so that each reads through the loop driver alike.
        const auto flush = [&device] {
            return runProgram(QStringLiteral("blockdev"), {QStringLiteral("--flushbufs"), device});
        };
        for (int round = 0; round < Rounds && status == 0; ++round) {
            if (!flush()) {
                status = 1;
                break;
            }
            auto t0 = Clock::now();
            if (!runProgram(QStringLiteral("dd"), {QStringLiteral("if=") + device, QStringLiteral("of=/dev/null"),
                                           QStringLiteral("bs=4M")})) {
                status = 1;
                break;
            }
            editor.form.showSector(0);
            flush();
            auto t1 = Clock::now();
            editor.form.kalozerobClick();
            worstSkipGap = std::max(worstSkipGap, runUntilStopped(scanTimer));
            auto t2 = Clock::now();
            const quint64 skipped = editor.form.deviceDocument()->currentSector();

            editor.form.showSector(0);
            flush();
            auto t3 = Clock::now();
            finder.Button1Click();
            worstFindGap = std::max(worstFindGap, runUntilStopped(finder.Timer1));
            auto t4 = Clock::now();
            const quint64 found = editor.form.deviceDocument()->currentSector();
            if (skipped != last || found != last) {
                std::fprintf(stderr, "wrong result: skip-zero stopped in sector %llu, Find in %llu\n",
                             static_cast<unsigned long long>(skipped), static_cast<unsigned long long>(found));
                status = 1;
                break;
            }
            ddTimes.push_back(seconds(t1 - t0));
            skipTimes.push_back(seconds(t2 - t1));
            findTimes.push_back(seconds(t4 - t3));
        }

        // Cancel in the middle of a search: the search stops at once.
        if (status == 0) {
            editor.form.showSector(0);
            finder.Button1Click();
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 50)
                QApplication::processEvents();
            progress.Button1Click();
            if (finder.Timer1->isActive() || editor.form.deviceDocument()->currentSector() != 0) {
                std::fprintf(stderr, "Cancel did not stop the search\n");
                status = 1;
            }
        }
        editor.form.close();

        if (status == 0) {
            const double dd = median(ddTimes), skip = median(skipTimes), find = median(findTimes);
            const double gib = double(DeviceSize) / double(1 << 30);
            std::printf("median of %d rounds over the whole device:\n", Rounds);
            std::printf("  dd bs=4M (baseline)            %7.3f s  %6.2f GiB/s\n", dd, gib / dd);
            std::printf("  skip-zero (F2)                 %7.3f s  %6.2f GiB/s  %5.2f x dd (target: 1.1 or less)\n",
                        skip, gib / skip, skip / dd);
            std::printf("  Find, match in the last sector %7.3f s  %6.2f GiB/s  %5.2f x dd (target: 1.1 or less)\n",
                        find, gib / find, find / dd);
            std::printf("longest wait between two slices (how long a Cancel click waits at most):\n");
            std::printf("  skip-zero %.1f ms, Find %.1f ms\n", worstSkipGap, worstFindGap);
        }
    }
    runProgram(QStringLiteral("losetup"), {QStringLiteral("--detach"), device});
    QFile::remove(image);
    return status;
}
