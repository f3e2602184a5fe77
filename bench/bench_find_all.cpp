// SPDX-License-Identifier: GPL-3.0-or-later
// Find All and Strings over 1 GiB, each figure beside a baseline measured in the same run
// (the file in the page cache):
//   - Find All of a 4-byte pattern with 1,000,000 hits in 1 GiB of random bytes, next to
//     Find scanning the same file for a pattern it does not hold (the target: at most 1.3
//     times that), and the memory the list of hits takes per hit above the empty list (at
//     most 16 bytes);
//   - Strings (ASCII, at least 4 characters) over the same file, next to `strings -a` over
//     it, its output thrown away;
//   - scrolling the list of the 1,000,000 hits a page at a time (each step at most 16 ms),
//     next to painting the same page without scrolling.
//
// Usage: QT_QPA_PLATFORM=offscreen bench_find_all [folder]

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "bench_reads.h"
#include "bench_timing.h"
#include "core/i18n/message_catalogue.h"
#include "core/search/search_engine.h"
#include "core/search/strings_scan.h"
#include "core/session/reporter.h"
#include "features/search/results_model.h"
#include "platform/fd_io.h"
#include "platform/qt_user_services.h"

namespace {

constexpr qint64 GiB = qint64(1) << 30;
constexpr qint64 Hits = 1000000;
constexpr int Rounds = 5;

// Resident memory of this program, in bytes.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QTemporaryDir own;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : own.path();
    const QString path = folder + QStringLiteral("/find-all.bin");
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror("open");
        return 1;
    }
    // Random bytes, with the pattern every 1 GiB / 1,000,000 bytes and nowhere else.
    const QByteArray hit("PK\x03\x04");
    const QByteArray absent("\x8e\x13\x77\xc2");
    {
        std::vector<char> block(8 << 20);
        quint64 state = 0x9e3779b97f4a7c15ull;
        const qint64 step = GiB / Hits;
        for (qint64 at = 0; at < GiB; at += qint64(block.size())) {
            for (size_t i = 0; i + 8 <= block.size(); i += 8) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                std::memcpy(block.data() + i, &state, 8);
            }
            for (size_t i = 0; i + 4 <= block.size(); ++i) {
                if (std::memcmp(block.data() + i, hit.constData(), 4) == 0
                    || std::memcmp(block.data() + i, absent.constData(), 4) == 0)
                    block[i] = 0;
            }
            for (qint64 first = ((at + step - 1) / step) * step; first + 4 <= at + qint64(block.size()); first += step) {
                if (first / step < Hits)
                    std::memcpy(block.data() + (first - at), hit.constData(), 4);
            }
            if (!FdIo::writeFull(fd, at, block.data(), qint64(block.size())).ok()) {
                std::perror("write");
                return 1;
            }
        }
    }
    const ChunkReader read = BenchReads::fdReader(fd);
    SearchPattern present{hit, 4, true};
    SearchPattern missing{absent, 4, true};
    QtUserServices services;
    MessageCatalogue texts;
    Reporter reporter(services, texts);

    // Find All against Find of an absent pattern, alternating, after a warming read.
    SearchEngine::find(read, GiB, 0, missing, SearchEngine::Direction::Forward);
    CostTimer find, findAll;
    qint64 found = 0;
    qint64 memoryPerHit = 0, heldPerHit = 0;
    for (int round = 0; round < Rounds; ++round) {
        find.start();
        const SearchEngine::Result none = SearchEngine::find(read, GiB, 0, missing, SearchEngine::Direction::Forward);
        find.stop();
        if (none.offset >= 0)
            std::fprintf(stderr, "the absent pattern was found at %lld\n", static_cast<long long>(none.offset));
        ResultsModel model(reporter);
        model.start(read, GiB, 4, ResultsModel::TextKind::Bytes, MarkKind::Hit);
        const qint64 before = residentBytes();
        findAll.start();
        const SearchEngine::FindAllResult all = SearchEngine::findAll(read, GiB, present,
                                                                     [&model](const qint64 *offsets, qint64 count) {
            model.append(offsets, count);
            return true;
        });
        findAll.stop();
        found = all.count;
        // The first list is measured: later ones may reuse memory freed by the one before.
        if (round == 0)
            memoryPerHit = (residentBytes() - before) / std::max<qint64>(1, found);
        heldPerHit = model.bytesHeld() / std::max<qint64>(1, found);
    }
    const Cost f = find.median(), a = findAll.median();
    std::printf("Find, absent pattern, 1 GiB:        %7.3f s  (processor %7.3f s)\n", f.wall, f.processor);
    std::printf("Find All, %lld hits, 1 GiB:      %7.3f s  (processor %7.3f s)   %.2fx Find (target 1.3x)\n",
                static_cast<long long>(found), a.wall, a.processor, a.wall / f.wall);
    std::printf("Find All list: %lld bytes a hit held, %lld bytes a hit of resident memory (target 16)\n",
                static_cast<long long>(heldPerHit), static_cast<long long>(memoryPerHit));

    // Strings against strings -a.
    CostTimer ours, theirs;
    qint64 runs = 0;
    for (int round = 0; round < Rounds; ++round) {
        ResultsModel model(reporter);
        model.start(read, GiB, 0, ResultsModel::TextKind::Ascii, MarkKind::Hit);
        ours.start();
        const StringsScan::Result r = StringsScan::scan(read, 0, GiB, StringsScan::Encoding::Ascii, 4,
                                                        [&model](const qint64 *o, const qint32 *l, qint64 n) {
            model.appendRuns(o, l, n);
            return true;
        });
        ours.stop();
        runs = r.count;
        QProcess strings;
        strings.setStandardOutputFile(QProcess::nullDevice());
        theirs.start();
        strings.start(QStringLiteral("strings"), {QStringLiteral("-a"), path});
        strings.waitForFinished(-1);
        theirs.stop();
    }
    const Cost s = ours.median(), t = theirs.median();
    std::printf("strings -a, 1 GiB:                  %7.3f s\n", t.wall);
    std::printf("Strings, %lld runs, 1 GiB:       %7.3f s  (processor %7.3f s)   %.2fx strings -a (target 1x)\n",
                static_cast<long long>(runs), s.wall, s.processor, s.wall / t.wall);

    // Scrolling the list of hits.
    ResultsModel model(reporter);
    model.start(read, GiB, 4, ResultsModel::TextKind::Bytes, MarkKind::Hit);
    SearchEngine::findAll(read, GiB, present, [&model](const qint64 *offsets, qint64 count) {
        model.append(offsets, count);
        return true;
    });
    QTableView view;
    view.setModel(&model);
    view.verticalHeader()->hide();
    view.resize(700, 500);
    view.show();
    application.processEvents();
    QScrollBar *bar = view.verticalScrollBar();
    std::vector<double> steps, still;
    QElapsedTimer clock;
    for (int i = 0; i < 200; ++i) {
        clock.start();
        view.viewport()->repaint();
        still.push_back(clock.nsecsElapsed() / 1e6);
        clock.start();
        bar->setValue(int((qint64(bar->maximum()) * i) / 200));
        view.viewport()->repaint();
        steps.push_back(clock.nsecsElapsed() / 1e6);
    }
    const double worst = *std::max_element(steps.begin(), steps.end());
    std::printf("List of %lld hits: painting a page %.2f ms; a scroll step median %.2f ms, worst %.2f ms (target 16)\n",
                static_cast<long long>(model.count()), median(still), median(steps), worst);
    ::close(fd);
    ::unlink(native.constData());
    return 0;
}
