// SPDX-License-Identifier: GPL-3.0-or-later
// Open (making the working copy), Save and a second Save (which replaces the backup the
// first one made) of a large file, each next to `cp` of the same file on the same file
// system in the same round (with an fsync of the copy for the saves); and the peak memory
// of the editor with that file open, measured in a child process that opens it through
// the real main window.
//
//   bench_open_save [folder] [--mib N] [--rounds N]
//
// The files go to a new folder under `folder` (default /tmp) and are deleted at the end.

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

#include "bench_reason.h"
#include "app/app_windows.h"
#include "app/tform1.h"
#include "bench_support.h"
#include "bench_timing.h"
#include "platform/working_copy.h"

namespace {

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

bool flushFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

bool runCp(const QString &from, const QString &to)
{
    return QProcess::execute(QStringLiteral("cp"), {from, to}) == 0;
}

// The child: the eight windows on the offscreen platform, the file opened, browsed to its
// end and saved through the main window; the peak resident size after each step.
int measureMemory(int argc, char *argv[], const QString &path)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    SilentUserServices services;
    AppWindows windows(services, {QCoreApplication::applicationFilePath()});
    TForm1 *form = windows.form1.get();
    std::printf("  peak resident size, windows made, nothing open:  %8lld KiB\n", peakKilobytes());
    if (!form->openFileDocument(path, path)) {
        std::printf("  the file could not be opened\n");
        return 1;
    }
    std::printf("  ... with the file open:                          %8lld KiB\n", peakKilobytes());
    form->setPosition(form->scrollMaximum());
    form->setPosition(form->scrollMaximum() / 2);
    std::printf("  ... browsed to its end and to its middle:        %8lld KiB\n", peakKilobytes());
    form->setModifiedMarker("undryshu");
    if (!form->saveDocument()) {
        std::printf("  the save failed\n");
        return 1;
    }
    std::printf("  ... saved:                                       %8lld KiB\n", peakKilobytes());
    form->close(); // removes the working copy
    QFile::remove(path + QStringLiteral(".bak"));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && QByteArray(argv[1]) == "--memory")
        return measureMemory(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication application(argc, argv);
    QString base = QStringLiteral("/tmp");
    qint64 mib = 1024;
    int rounds = 4;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--mib") && i + 1 < args.size())
            mib = args[++i].toLongLong();
        else if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else
            base = args[i];
    }
    QTemporaryDir dir(base + QStringLiteral("/morvanex-bench-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a folder under %s\n", qPrintable(base));
        return 1;
    }
    const QString file = dir.filePath(QStringLiteral("data.bin"));
    const QString copyPath = file + QStringLiteral(".temp");
    const QString backup = file + QStringLiteral(".bak");
    const QString cpTarget = dir.filePath(QStringLiteral("cp.bin"));
    const qint64 bytes = mib * 1024 * 1024;
    std::printf("bench_open_save: %lld MiB of data in %s, %d rounds (median shown)\n", mib,
                qPrintable(dir.path()), rounds);
    if (!writePseudoRandomFile(file, bytes, bytes)) {
        std::fprintf(stderr, "cannot write the data file\n");
        return 1;
    }

    // Each figure is set against `cp` (with the fsync that makes it durable, for the saves)
    // run beside it in the same round, the two in turns first, each starting after
    // everything written before has reached the disk and a pause. The copies of `cp` stay
    // until the round ends, as the previous backup stays until the save replaces it. In a
    // virtual machine that hands freed memory back to its host (after about two seconds),
    // memory taken for the page cache costs more than memory just freed; after the pause
    // every step takes its memory alike.
    std::vector<double> cpTimes, openTimes, cpSyncTimes[2], saveTimes[2];
    auto timed = [](std::vector<double> &times, const std::function<bool()> &work) {
        ::sync();
        QThread::msleep(3000);
        QElapsedTimer timer;
        timer.start();
        const bool ok = work();
        times.push_back(seconds(timer));
        return ok;
    };
    for (int round = 0; round < rounds; ++round) {
        const bool cpFirst = round % 2 == 0;
        QStringList cpCopies;
        auto cpSync = [&](std::vector<double> &times) {
            const QString target = cpTarget + QString::number(cpCopies.size());
            cpCopies << target;
            if (timed(times, [&] { return runCp(file, target) && flushFile(target); }))
                return true;
            std::fprintf(stderr, "cp failed\n");
            return false;
        };
        if (!timed(cpTimes, [&] { return runCp(file, cpTarget); })) {
            std::fprintf(stderr, "cp failed\n");
            return 1;
        }
        QFile::remove(cpTarget);
        WorkingCopy::Result made;
        timed(openTimes, [&] {
            made = WorkingCopy::create(file, copyPath);
            return made.object != nullptr;
        });
        if (!made.object) {
            std::fprintf(stderr, "open failed: %s\n", qPrintable(reasonOf(made.status)));
            return 1;
        }

        // By the time a user saves, the kernel has written the working copy back (it does
        // so within half a minute); the saves start from that state.
        if (!flushFile(copyPath)) {
            std::fprintf(stderr, "cannot flush the working copy\n");
            return 1;
        }
        for (int which = 0; which < 2; ++which) {
            SaveResult saved;
            auto save = [&] {
                return timed(saveTimes[which], [&] {
                    saved = saveWithBackup(*made.object, file, backup);
                    return saved.ok();
                });
            };
            const bool ok = cpFirst ? cpSync(cpSyncTimes[which]) && save() : save() && cpSync(cpSyncTimes[which]);
            if (!ok) {
                if (!saved.ok())
                    std::fprintf(stderr, "save failed: %s\n", qPrintable(reasonOf(saved.status)));
                return 1;
            }
        }
        made.object->discard();
        QFile::remove(backup);
        for (const QString &copy : cpCopies)
            QFile::remove(copy);
    }

    const double cp = median(cpTimes);
    const double open = median(openTimes);
    std::printf("  cp (baseline)                      %8.3f s\n", cp);
    std::printf("  open (working copy made)           %8.3f s   %.2f x cp   (target 1.2)\n", open, open / cp);
    const char *names[2] = {"save (copy, fsync, renames)", "save again (old backup replaced)"};
    for (int which = 0; which < 2; ++which) {
        const double base = median(cpSyncTimes[which]);
        const double save = median(saveTimes[which]);
        std::printf("  cp, then fsync of the copy (baseline) %5.3f s\n", base);
        std::printf("  %-34s %8.3f s   %.2f x cp+fsync   (target %s)\n", names[which], save, save / base,
                    which == 0 ? "1.5" : "1.3");
    }

    std::printf("memory of the editor (VmHWM of a child that opens the file through the main window):\n");
    std::fflush(stdout);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory"), file});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        std::printf("  the child failed\n");
    return 0;
}
