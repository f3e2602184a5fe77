// SPDX-License-Identifier: GPL-3.0-or-later
// How soon a file named on the command line shows its first page: the real start-up
// (the main window, its splash, the command-line open) in a child process on the
// offscreen platform, for a 100 KB, a 1 GiB and a 4 GiB file. Each run prints the time
// from the child's start to the splash's end and to the first page in the number pane,
// side by side; the figures are the medians of the runs. The first page should come at
// most 0.1 s after the splash ends, whatever the file's size.
//
//   bench_first_page [folder] [--runs N] [--sparse]
//
// The files go to a new folder under `folder` (default /tmp) and are deleted at the end.
// --sparse makes the two big files sparse (quick to make, but a copy skips their holes).

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/app_windows.h"
#include "app/tform1.h"
#include "app/tform8.h"
#include "bench_support.h"

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The child: the program's own start on the file, timed from the child's first line.
int measureStart(int argc, char *argv[], const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    SilentUserServices services;
    AppWindows windows(services, {QCoreApplication::applicationFilePath(), path});
    TForm1 *form = windows.form1.get();
    const PaneEdit *pane = form->findChild<PaneEdit *>(QStringLiteral("hextek"));
    if (!pane)
        return 1;
    double splashEnd = -1;
    double firstPage = -1;
    QObject::connect(windows.form8.get(), &TForm8::finished, form, [&] { splashEnd = clock.nsecsElapsed() / 1e9; });
    // The page counts as shown once the window is on screen with the number pane filled.
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, form, [&] {
        if (firstPage < 0 && form->isVisible() && splashEnd >= 0 && !pane->document()->isEmpty())
            firstPage = clock.nsecsElapsed() / 1e9;
        if (firstPage >= 0 && form->startupComplete()) {
            poll.stop();
            form->close(); // the working copy goes
            QCoreApplication::quit();
        }
    });
    form->show();
    poll.start();
    QApplication::exec();
    std::printf("%.4f %.4f\n", splashEnd, firstPage);
    return firstPage >= 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && QByteArray(argv[1]) == "--child")
        return measureStart(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication application(argc, argv);
    QString base = QStringLiteral("/tmp");
    int runs = 5;
    bool sparse = false;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--sparse"))
            sparse = true;
        else
            base = args[i];
    }
    QTemporaryDir dir(base + QStringLiteral("/morvanex-bench-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a folder under %s\n", qPrintable(base));
        return 1;
    }
    struct Size {
        const char *name;
        qint64 bytes;
    };
    const Size sizes[] = {{"100 KB", 100 * 1000}, {"1 GiB", 1LL << 30}, {"4 GiB", 4LL << 30}};
    std::printf("bench_first_page: start to splash end and start to first page, median of %d runs%s\n", runs,
                sparse ? " (big files sparse)" : "");
    std::printf("  %-8s %14s %14s %12s\n", "file", "splash end", "first page", "page-splash");
    for (const Size &size : sizes) {
        const QString file = dir.filePath(QStringLiteral("data-%1.bin").arg(size.bytes));
        const bool holes = sparse && size.bytes > (1 << 20);
        if (!writePseudoRandomFile(file, holes ? 1 << 20 : size.bytes, size.bytes)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
        std::vector<double> splash, page, gap;
        for (int run = 0; run < runs; ++run) {
            QProcess child;
            child.setProcessChannelMode(QProcess::SeparateChannels);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), file});
            if (!child.waitForFinished(-1) || child.exitCode() != 0) {
                std::fprintf(stderr, "the child failed: %s\n", child.readAllStandardError().constData());
                return 1;
            }
            const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
            const double s = figures.value(0).toDouble();
            const double p = figures.value(1).toDouble();
            splash.push_back(s);
            page.push_back(p);
            gap.push_back(p - s);
        }
        std::printf("  %-8s %12.3f s %12.3f s %10.3f s   (target: at most 0.100 s)\n", size.name, median(splash),
                    median(page), median(gap));
        std::fflush(stdout);
        QFile::remove(file);
    }
    return 0;
}
