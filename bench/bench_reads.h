#pragma once

// The baselines of the scans over large files: the time to read (and, for Replace All, to
// write back) the same file in the same run, with as many threads as the scans use, so
// that a figure is set against the best the machine does, not against a slower read.

#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "bench_timing.h"
#include "platform/fd_io.h"

namespace BenchReads {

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

// The median time of `rounds` passes; -1 when one failed.
inline double medianTime(int fd, qint64 size, const Plan &plan, int rounds)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!pass(fd, size, plan))
            return -1;
        times.push_back(seconds(std::chrono::steady_clock::now() - t0));
    }
    return median(times);
}

// Runs every plan, prints its median, and returns the best (shortest) of them; -1 when a
// pass failed.
inline double best(int fd, qint64 size, const std::vector<Plan> &plans, int rounds, const char *indent = "  ")
{
    double shortest = -1;
    for (const Plan &plan : plans) {
        const double t = medianTime(fd, size, plan, rounds);
        if (t < 0) {
            std::fprintf(stderr, "the baseline \"%s\" failed\n", plan.name);
            return -1;
        }
        std::printf("%s%-44s %7.3f s   %6.2f GiB/s\n", indent, plan.name, t, double(size) / double(1 << 30) / t);
        if (shortest < 0 || t < shortest)
            shortest = t;
    }
    return shortest;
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
