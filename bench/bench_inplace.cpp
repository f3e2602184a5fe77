// SPDX-License-Identifier: GPL-3.0-or-later
// A file edited in place, next to what the same run measures of the alternatives:
//  - open and first edit in place of a 16 GiB file of data, beside its open through a
//    working copy (which costs the copy);
//  - Save of 3 changed ranges of the 16 GiB file in place, beside two fsyncs of that file
//    alone (the least any durable Save can cost);
//  - Find over the document with 10,000 changed ranges, beside the same Find over the
//    plain file's bytes;
//  - the memory an in-place change of 512 MiB takes, edited and then saved, beside the
//    bytes changed (what holding them in memory would take);
//  - the undo log after 100 Replace All runs (each saved) over a 64 MiB file of random
//    bytes through its working copy, beside the file's size (the default limit holds).
// The folder needs about 35 GiB free (the 16 GiB file, its working copy, a 1 GiB file and
// the journals); with --sparse the 16 GiB file holds 1 GiB of data and a hole for the rest,
// and its working copy baseline is taken of the 1 GiB file instead.
//
// Usage: bench_inplace [--sparse] [folder]   (default /tmp; the files are deleted at the end)

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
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

// The process's peak resident size, in bytes (0 when it cannot be read), and its reset
// (Linux's clear_refs "5").
qint64 peakMemory()
{
    return std::max<qint64>(peakKilobytes(), 0) * 1024;
}

void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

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
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const bool sparse = arguments.removeAll(QStringLiteral("--sparse")) > 0;
    const QString folder = arguments.value(0, QStringLiteral("/tmp"));
    const QString big = folder + QStringLiteral("/bench_inplace_16g.img");
    const QString dense = folder + QStringLiteral("/bench_inplace_1g.img");
    constexpr qint64 GiB = qint64(1) << 30;
    if (!writePseudoRandomFile(big, sparse ? GiB : 16 * GiB, 16 * GiB) || !writePseudoRandomFile(dense, GiB, GiB)) {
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
    // The working copy of the 16 GiB file is made once: it takes seconds and as much room.
    const QString copiedFile = sparse ? dense : big;
    std::vector<double> copied;
    for (int round = 0; round < (sparse ? 3 : 1); ++round) {
        copied.push_back(timed([&] {
            auto opened = FileDocument::open(copiedFile, FileDocument::workingCopyPathOf(copiedFile), {}, nullptr);
            if (!opened || !opened.object->write(12345, "x", 1).ok())
                status = 1;
            else
                opened.object->close();
        }));
    }
    std::printf("open and first edit, 16 GiB in place:     %8.4f s\n", median(inPlace));
    std::printf("  baseline: through a working copy (%s):  %8.4f s\n", sparse ? "1 GiB" : "16 GiB", median(copied));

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

    // Find over 10,000 changed ranges: of 8 bytes (kept in memory) and of 64 (read from
    // the journal).
    for (const qint64 rangeLength : {8, 64}) {
        QFile::remove(InPlaceDocument::journalPathOf(dense));
        auto opened = InPlaceDocument::open(dense, InPlaceDocument::journalPathOf(dense));
        if (!opened)
            return 1;
        InPlaceDocument &document = *opened.object;
        QRandomGenerator random(1);
        for (int k = 0; k < 10000; ++k) {
            const qint64 at = qint64(random.bounded(quint64(GiB - rangeLength)));
            const QByteArray bytes(rangeLength, '@');
            if (!document.write(at, bytes.constData(), rangeLength).ok())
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
        std::printf("Find over 1 GiB in place, %5lld ranges of %2lld bytes: %8.4f s (%.2fx)\n",
                    (long long)document.changedRanges(), (long long)rangeLength, median(overlay),
                    median(overlay) / median(file));
        std::printf("  baseline: the same Find on the file:    %8.4f s (%.1f GiB read a run)\n", median(file),
                    double(readBytes.load()) / 5 / double(GiB));
        ::close(fd);
        document.close();
    }
    // The memory of a change of 512 MiB in place: 8,192 writes of 64 KiB, every other
    // 64 KiB of the 1 GiB file, then saved. The peak resident size is set back first.
    {
        constexpr qint64 Piece = 64 * 1024;
        constexpr qint64 Changed = GiB / 2;
        QFile::remove(InPlaceDocument::journalPathOf(dense));
        auto opened = InPlaceDocument::open(dense, InPlaceDocument::journalPathOf(dense));
        if (!opened)
            return 1;
        InPlaceDocument &document = *opened.object;
        const QByteArray bytes(Piece, 'M');
        resetPeakMemory();
        const qint64 before = peakMemory();
        const double edits = timed([&] {
            for (qint64 at = 0; at < 2 * Changed; at += 2 * Piece) {
                if (!document.write(at, bytes.constData(), Piece).ok())
                    status = 1;
            }
        });
        const qint64 edited = peakMemory();
        const double saved = timed([&] {
            if (!document.save({}).ok())
                status = 1;
        });
        const qint64 afterSave = peakMemory();
        std::printf("a change of 512 MiB in place, %lld writes:  %8.2f s; peak memory +%.1f MiB\n",
                    (long long)(Changed / Piece), edits, double(edited - before) / (1 << 20));
        std::printf("  its Save:                               %8.2f s; peak memory +%.1f MiB\n", saved,
                    double(afterSave - before) / (1 << 20));
        std::printf("  baseline: the bytes changed:            %8.1f MiB\n", double(Changed) / (1 << 20));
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
    QFile::remove(FileDocument::workingCopyPathOf(big));
    QFile::remove(InPlaceDocument::backupPathOf(big));
    QFile::remove(InPlaceDocument::backupPathOf(dense));
    if (status != 0)
        std::fprintf(stderr, "a step failed\n");
    return status;
}
