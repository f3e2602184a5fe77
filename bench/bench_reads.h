// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The baselines of the scans over large files: the time to read (and, for Replace All, to
// write back) the same file in the same run, with as many threads as the scans use, so
// that a figure is set against the best the machine does, not against a slower read.

#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>

#include "bench_timing.h"
#include "core/document/document.h"
#include "platform/fd_io.h"

namespace BenchReads {

// The file a benchmark writes its data to: the path its command line names (made anew, never
// one that is there already) or a new file from pattern ("/tmp/name-XXXXXX").
struct ScratchFile {
    std::string path;
    int fd = -1; // open for writing; -1 when it could not be made ("cannot create" is printed)
};

inline ScratchFile createScratchFile(int argc, char **argv, const char *pattern)
{
    ScratchFile file;
    if (argc > 1) {
        file.path = argv[1];
        file.fd = ::open(argv[1], O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    } else {
        file.path = pattern;
        file.fd = ::mkostemp(file.path.data(), O_CLOEXEC);
    }
    if (file.fd < 0)
        std::fprintf(stderr, "cannot create %s: %s\n", file.path.c_str(), std::strerror(errno));
    return file;
}

// Reads of fd as the scans make them.
inline ChunkReader fdReader(int fd)
{
    return [fd](qint64 offset, char *buffer, qint64 length) { return FdIo::readFull(fd, offset, buffer, length); };
}

// How a read baseline reads: threads take chunks of chunkLength bytes in turn (as the
// scans do) and read each in pieces of pieceLength into a buffer of their own; with
// writeBack, every piece is written back where it was read.
struct Plan {
    const char *name;
    int threads = 1;
    qint64 chunkLength = 0;
    qint64 pieceLength = 0;
    bool writeBack = false;
};

// One pass over size bytes of fd; false when a read or a write failed.
inline bool pass(int fd, qint64 size, const Plan &plan)
{
    std::atomic<qint64> nextChunk{0};
    std::atomic<bool> ok{true};
    auto work = [&] {
        const auto buffer = std::make_unique_for_overwrite<char[]>(size_t(plan.pieceLength));
        for (;;) {
            const qint64 first = nextChunk.fetch_add(1) * plan.chunkLength;
            if (first >= size || !ok)
                return;
            const qint64 end = std::min(size, first + plan.chunkLength);
            for (qint64 at = first; at < end; at += plan.pieceLength) {
                const qint64 n = std::min(plan.pieceLength, end - at);
                const ReadResult got = FdIo::readFull(fd, at, buffer.get(), n);
                if (!got.ok() || got.count != n
                    || (plan.writeBack && !FdIo::writeFull(fd, at, buffer.get(), n).ok())) {
                    ok = false;
                    return;
                }
            }
        }
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < plan.threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread &helper : helpers)
        helper.join();
    return ok;
}

// The median times of `rounds` passes; failed when one failed.
inline Cost medianCost(int fd, qint64 size, const Plan &plan, int rounds)
{
    CostTimer timer;
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        if (!pass(fd, size, plan))
            return {};
        timer.stop();
    }
    return timer.median();
}

inline double medianTime(int fd, qint64 size, const Plan &plan, int rounds)
{
    return medianCost(fd, size, plan, rounds).wall;
}

// Runs every plan, prints its medians, and returns the best (shortest) wall-clock and the
// best processor time of them; failed when a pass failed.
inline Cost bestCost(int fd, qint64 size, const std::vector<Plan> &plans, int rounds, const char *indent = "  ")
{
    Cost shortest;
    for (const Plan &plan : plans) {
        const Cost t = medianCost(fd, size, plan, rounds);
        if (t.failed()) {
            std::fprintf(stderr, "the baseline \"%s\" failed\n", plan.name);
            return {};
        }
        std::printf("%s%-44s %7.3f s   %6.2f GiB/s   processor %6.3f s\n", indent, plan.name, t.wall,
                    double(size) / double(1 << 30) / t.wall, t.processor);
        if (shortest.failed() || t.wall < shortest.wall)
            shortest.wall = t.wall;
        if (shortest.processor < 0 || t.processor < shortest.processor)
            shortest.processor = t.processor;
    }
    return shortest;
}

// The best wall-clock time of bestCost; -1 when a pass failed.
inline double best(int fd, qint64 size, const std::vector<Plan> &plans, int rounds, const char *indent = "  ")
{
    return bestCost(fd, size, plans, rounds, indent).wall;
}

// The reads a scan in chunks of chunkLength, read in pieces of pieceLength, is set
// against: one thread reading whole chunks or pieces, and two threads (as many as the
// scans use) taking the chunks in turn.
inline std::vector<Plan> readPlans(qint64 chunkLength, qint64 pieceLength)
{
    return {{"read, 1 thread, whole chunks (baseline)", 1, chunkLength, chunkLength},
            {"read, 1 thread, pieces (baseline)", 1, chunkLength, pieceLength},
            {"read, 2 threads, pieces (baseline)", 2, chunkLength, pieceLength}};
}

} // namespace BenchReads
