// SPDX-License-Identifier: GPL-3.0-or-later
// A file edited in place, next to what the same run measures of the alternatives:
//  - open and first edit in place of a 16 GiB file, beside the working copy of 1 GiB of
//    it (the open of a file through its working copy costs the copy);
//  - Save of 3 changed ranges of the 16 GiB file in place, beside two fsyncs of that file
//    alone (the least any durable Save can cost);
//  - Find over the document with 10,000 changed ranges, beside the same Find over the
//    plain file's bytes;
//  - the undo log after 100 Replace All runs (each saved) over a 64 MiB file of random
//    bytes through its working copy, beside the file's size (the default limit holds).
// The 16 GiB file holds 1 GiB of data and a hole for the rest (the machine's disk may not
// hold 16 GiB twice): nothing here reads the whole file but the Find, which runs over the
// 1 GiB one.
//
// Usage: bench_inplace [folder]   (default /tmp; the files are deleted at the end)

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <QRandomGenerator>
#include <QString>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "bench_support.h"
#include "bench_timing.h"
#include "core/document/file_document.h"
#include "core/inplace/inplace_document.h"
#include "core/search/search_engine.h"
#include "core/session/editor_session.h"
#include "platform/fd_io.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class Work>
double timed(Work work)
{
    const auto start = Clock::now();
    work();
    return seconds(Clock::now() - start);
}

} // namespace

int main(int argc, char *argv[])
{
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    const QString big = folder + QStringLiteral("/bench_inplace_16g.img");
    const QString dense = folder + QStringLiteral("/bench_inplace_1g.img");
    constexpr qint64 GiB = qint64(1) << 30;
    if (!writePseudoRandomFile(big, GiB, 16 * GiB) || !writePseudoRandomFile(dense, GiB, GiB)) {
        std::fprintf(stderr, "cannot write the files in %s\n", qPrintable(folder));
        return 1;
    }
    int status = 0;

    // Open and first edit.
    std::vector<double> inPlace;
    for (int round = 0; round < 5; ++round) {
        inPlace.push_back(timed([&] {
            auto opened = InPlaceDocument::open(big, InPlaceDocument::journalPathOf(big));
            if (!opened || !opened.object->write(12345, "x", 1).ok())
                status = 1;
            else
                opened.object->close();
        }));
    }
    std::vector<double> copied;
    for (int round = 0; round < 3; ++round) {
        copied.push_back(timed([&] {
            auto opened = FileDocument::open(dense, FileDocument::workingCopyPathOf(dense), {}, nullptr);
            if (!opened || !opened.object->write(12345, "x", 1).ok())
                status = 1;
            else
                opened.object->close();
        }));
    }
    std::printf("open and first edit, 16 GiB in place:     %8.4f s\n", median(inPlace));
    std::printf("  baseline: working copy of 1 GiB:        %8.4f s\n", median(copied));

    // Save of 3 ranges.
    std::vector<double> saves;
    std::vector<double> fsyncs;
    for (int round = 0; round < 5; ++round) {
        auto opened = InPlaceDocument::open(big, InPlaceDocument::journalPathOf(big));
        if (!opened) {
            status = 1;
            break;
        }
        InPlaceDocument &document = *opened.object;
        const char mark = char('a' + round);
        for (qint64 at : {GiB / 3, 8 * GiB, 16 * GiB - 100}) {
            const QByteArray bytes(64, mark);
            if (!document.write(at, bytes.constData(), bytes.size()).ok())
                status = 1;
        }
        saves.push_back(timed([&] {
            if (!document.save({}).ok())
                status = 1;
        }));
        document.close();
        const int fd = ::open(QFile::encodeName(big).constData(), O_WRONLY | O_CLOEXEC);
        fsyncs.push_back(timed([&] {
            for (int k = 0; k < 2; ++k) {
                if (!FdIo::writeFull(fd, 8 * GiB + 1000, &mark, 1).ok() || ::fsync(fd) != 0)
                    status = 1;
            }
        }));
        ::close(fd);
    }
    std::printf("Save of 3 changed ranges, 16 GiB in place: %8.4f s\n", median(saves));
    std::printf("  baseline: two fsyncs of that file:      %8.4f s\n", median(fsyncs));

    // Find over 10,000 changed ranges.
    {
        auto opened = InPlaceDocument::open(dense, InPlaceDocument::journalPathOf(dense));
        if (!opened)
            return 1;
        InPlaceDocument &document = *opened.object;
        QRandomGenerator random(1);
        for (int k = 0; k < 10000; ++k) {
            const qint64 at = qint64(random.bounded(quint64(GiB - 16)));
            if (!document.write(at, "@@@@@@@@", 8).ok())
                status = 1;
        }
        const int fd = ::open(QFile::encodeName(dense).constData(), O_RDONLY | O_CLOEXEC);
        std::atomic<qint64> readBytes{0};
        const ChunkReader plain = [fd, &readBytes](qint64 offset, char *buffer, qint64 length) {
            const ReadResult got = FdIo::readFull(fd, offset, buffer, length);
            readBytes += got.count;
            return got;
        };
        const SearchPattern absent{QByteArray("Morvanex-absent"), 15, true};
        std::vector<double> overlay;
        std::vector<double> file;
        for (int round = 0; round < 5; ++round) {
            file.push_back(timed([&] {
                const auto found = SearchEngine::find(plain, GiB, 0, absent, SearchEngine::Direction::Forward);
                if (found.offset != -1 || found.failed())
                    status = 1;
            }));
            overlay.push_back(timed([&] {
                const auto found = SearchEngine::find(document.scanReader(), GiB, 0, absent,
                                                      SearchEngine::Direction::Forward);
                if (found.offset != -1 || found.failed())
                    status = 1;
            }));
        }
        std::printf("Find over 1 GiB in place, %5lld ranges:   %8.4f s (%.2fx)\n",
                    (long long)document.changedRanges(), median(overlay), median(overlay) / median(file));
        std::printf("  baseline: the same Find on the file:    %8.4f s (%.1f GiB read a run)\n", median(file),
                    double(readBytes.load()) / 5 / double(GiB));
        ::close(fd);
        document.close();
    }
    // The log after 100 Replace All runs.
    {
        const QString small = folder + QStringLiteral("/bench_inplace_64m.bin");
        constexpr qint64 Small = qint64(64) << 20;
        if (!writePseudoRandomFile(small, Small, Small))
            return 1;
        auto opened = FileDocument::open(small, FileDocument::workingCopyPathOf(small), {}, nullptr);
        if (!opened)
            return 1;
        EditorSession session;
        session.adopt(std::move(opened.object));
        const SearchEngine::ChunkWriter write = [&session](qint64 offset, const char *data, qint64 length) {
            return session.write(offset, data, length);
        };
        qint64 replaced = 0;
        for (int run = 0; run < 100; ++run) {
            const char pattern[2] = {char(run), char(run + 1)};
            const char with[2] = {char(run + 1), char(run)};
            {
                const EditStep step(session);
                replaced += SearchEngine::replaceAll(session.document()->scanReader(), write, session.size(),
                                                     SearchPattern{QByteArray(pattern, 2), 2, true},
                                                     QByteArray(with, 2))
                                .count;
            }
            if (!session.save({}).ok())
                status = 1;
        }
        const qint64 log = QFileInfo(session.document()->historyPath()).size();
        std::printf("undo log after 100 Replace All runs:      %8.1f MiB (%.2fx the file; %lld occurrences)\n",
                    double(log) / (1 << 20), double(log) / double(Small), (long long)replaced);
        std::printf("  baseline: the file:                     %8.1f MiB\n", double(Small) / (1 << 20));
        session.close();
        QFile::remove(small);
        QFile::remove(FileDocument::backupPathOf(small));
    }
    QFile::remove(big);
    QFile::remove(dense);
    QFile::remove(InPlaceDocument::backupPathOf(big));
    QFile::remove(InPlaceDocument::backupPathOf(dense));
    if (status != 0)
        std::fprintf(stderr, "a step failed\n");
    return status;
}
