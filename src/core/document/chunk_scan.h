// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/document/document.h"

// The read pipeline of the scans over a document (search, Replace All, skip-zero): the
// document cut into chunks of candidates, each chunk read in pieces small enough to be
// looked at while the read has just left them in the processor's cache, two chunks worked
// on at once on two threads, and their outcomes handed back in the document's order.
namespace ChunkScan {

enum class Direction { Forward, Backward };

using Bytes = const uchar *;

// Called between chunks with the candidates done so far and in all; false stops the run.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// How far ahead of the chunk handed back a scan that stops at its first find (a search,
// skip-zero) takes chunks. With two, a thread that finishes its chunk while the other
// thread works on the next one has nothing to take and waits; with four, both keep
// reading, and a scan reads at most three chunks it did not need.
inline constexpr int ScanAhead = 4;

// Candidates first ... first + count - 1.
struct Chunk {
    qint64 first = 0;
    qint64 count = 0;
};

// The chunks of a run: ranges of candidates taken in order, each cut into chunks of at
// most chunkLength candidates, upward or downward.
class ChunkPlan
{
public:
    struct Range {
        qint64 low;
        qint64 high; // inclusive
    };
    ChunkPlan(std::vector<Range> ranges, qint64 chunkLength, Direction direction)
        : m_ranges(std::move(ranges)), m_chunkLength(chunkLength), m_direction(direction)
    {
        enter();
    }

    std::optional<Chunk> next()
    {
        while (m_index < m_ranges.size()) {
            const Range r = m_ranges[m_index];
            if (m_direction == Direction::Forward && m_cursor <= r.high) {
                const Chunk c{m_cursor, std::min(m_chunkLength, r.high - m_cursor + 1)};
                m_cursor += c.count;
                return c;
            }
            if (m_direction == Direction::Backward && m_cursor >= r.low) {
                const qint64 first = std::max(r.low, m_cursor - m_chunkLength + 1);
                const Chunk c{first, m_cursor - first + 1};
                m_cursor = first - 1;
                return c;
            }
            ++m_index;
            enter();
        }
        return std::nullopt;
    }

    qint64 total() const
    {
        qint64 sum = 0;
        for (const Range &r : m_ranges)
            sum += std::max<qint64>(0, r.high - r.low + 1);
        return sum;
    }

    qint64 largestChunk() const
    {
        qint64 largest = 0;
        for (const Range &r : m_ranges)
            largest = std::max(largest, std::min(m_chunkLength, r.high - r.low + 1));
        return largest;
    }

private:
    void enter()
    {
        if (m_index < m_ranges.size())
            m_cursor = m_direction == Direction::Forward ? m_ranges[m_index].low : m_ranges[m_index].high;
    }

    std::vector<Range> m_ranges;
    qint64 m_chunkLength;
    Direction m_direction;
    size_t m_index = 0;
    qint64 m_cursor = 0;
};

// Reads the bytes of a chunk's candidates piece by piece into buffer, upward (Forward) or
// downward (Backward), each piece with the tail bytes that follow its last candidate, and
// hands each to visit(first, bytes, count): count candidates from offset first. visit
// returns false to stop. A piece is scanned while the read has just brought it into the
// processor's cache, so the bytes cross the memory bus once.
template<typename Visit>
IoStatus forEachPiece(const ChunkReader &read, const Chunk &chunk, qint64 pieceLength, qsizetype tail,
                      Direction direction, char *buffer, Visit visit)
{
    const qint64 end = chunk.first + chunk.count;
    for (qint64 done = 0; done < chunk.count;) {
        const qint64 n = std::min(pieceLength, chunk.count - done);
        const qint64 first = direction == Direction::Forward ? chunk.first + done : end - done - n;
        const ReadResult got = read(first, buffer, n + tail);
        if (!got.ok())
            return got.status;
        // A short read ends at the end of the data: no candidate beyond it has its bytes.
        const qint64 count = std::clamp<qint64>(got.count - tail, 0, n);
        if (!visit(first, reinterpret_cast<Bytes>(buffer), count))
            break;
        if (count < n && direction == Direction::Forward)
            break;
        done += n;
    }
    return {};
}

// Works on the chunks of a plan on two threads, the caller's and a helper, and hands the
// outcomes back on the caller's thread in the plan's order, so that a run sees its chunks
// in the order of its candidates while two chunks are read and scanned at once. Chunks are
// taken at most `ahead` ahead of the one handed back.
template<typename Outcome>
class ChunkRunner
{
public:
    // work(chunk, worker) runs on worker 0 (the caller) or 1 (the helper), never on both
    // at once for the same worker, so a worker's scratch buffers need no lock.
    using Work = std::function<Outcome(const Chunk &, int worker)>;

    ChunkRunner(ChunkPlan &plan, Work work, bool helper, int ahead)
        : m_plan(plan), m_work(std::move(work)), m_slots(size_t(std::max(ahead, 1)))
    {
        if (!helper)
            return;
        try {
            m_helper = std::thread([this] { helpOut(); });
        } catch (const std::system_error &) {
            // No thread to be had (a process limit): the caller works on every chunk.
        }
    }

    ~ChunkRunner()
    {
        if (!m_helper.joinable())
            return;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_helper.join(); // a chunk still being read is finished before its buffers go
    }

    ChunkRunner(const ChunkRunner &) = delete;
    ChunkRunner &operator=(const ChunkRunner &) = delete;

    // The next chunk of the plan with its outcome, or nothing after the last one.
    std::optional<std::pair<Chunk, Outcome>> next()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            Slot &slot = m_slots[size_t(m_taken) % m_slots.size()];
            if (slot.index == m_taken && slot.done) {
                std::pair<Chunk, Outcome> ready(slot.chunk, std::move(slot.outcome));
                slot.index = -1;
                ++m_taken;
                lock.unlock();
                m_changed.notify_all(); // room for the helper to take another chunk
                return ready;
            }
            if (claimable()) {
                const qint64 index = claim();
                if (index >= 0)
                    workOn(index, 0, lock);
                continue;
            }
            if (m_planEnded && m_claimed == m_taken)
                return std::nullopt;
            m_changed.wait(lock);
        }
    }

private:
    struct Slot {
        qint64 index = -1;
        bool done = false;
        Chunk chunk;
        Outcome outcome;
    };

    // Under m_mutex, as everything below.
    bool claimable() const { return !m_planEnded && m_claimed < m_taken + qint64(m_slots.size()); }

    // The index of the next chunk of the plan, now this thread's to work on, or -1.
    qint64 claim()
    {
        const std::optional<Chunk> chunk = m_plan.next();
        if (!chunk) {
            m_planEnded = true;
            return -1;
        }
        const qint64 index = m_claimed++;
        Slot &slot = m_slots[size_t(index) % m_slots.size()];
        slot.index = index;
        slot.done = false;
        slot.chunk = *chunk;
        return index;
    }

    void workOn(qint64 index, int worker, std::unique_lock<std::mutex> &lock)
    {
        const Chunk chunk = m_slots[size_t(index) % m_slots.size()].chunk;
        lock.unlock();
        Outcome outcome = m_work(chunk, worker);
        lock.lock();
        Slot &slot = m_slots[size_t(index) % m_slots.size()];
        slot.outcome = std::move(outcome);
        slot.done = true;
        m_changed.notify_all();
    }

    void helpOut()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stop || claimable(); });
            if (m_stop)
                return;
            const qint64 index = claim();
            if (index >= 0)
                workOn(index, 1, lock);
        }
    }

    ChunkPlan &m_plan;
    const Work m_work;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Slot> m_slots; // one for each chunk taken and not yet handed back
    qint64 m_claimed = 0; // chunks taken from the plan
    qint64 m_taken = 0;   // outcomes handed back
    bool m_planEnded = false;
    bool m_stop = false;
    // Started last, so that everything it uses exists before it runs.
    std::thread m_helper;
};

// How a run over the chunks ended.
enum class RunEnd { Finished, Stopped, Failed, Cancelled };

// Works on the chunks of plan, two at a time, and hands each outcome in order to take,
// which returns false to stop the run. A failed read ends the run with its status in
// *status; progress, asked between chunks, may cancel it. The helper thread has ended when
// this returns.
template<typename Outcome, typename Take>
RunEnd runChunks(ChunkPlan &plan, typename ChunkRunner<Outcome>::Work work, bool helper, int ahead,
                 const Progress &progress, IoStatus *status, Take take)
{
    const qint64 total = plan.total();
    ChunkRunner<Outcome> runner(plan, std::move(work), helper, ahead);
    qint64 done = 0;
    while (std::optional<std::pair<Chunk, Outcome>> next = runner.next()) {
        auto &[chunk, outcome] = *next;
        if (!outcome.status.ok()) {
            *status = outcome.status;
            return RunEnd::Failed;
        }
        if (!take(chunk, outcome))
            return RunEnd::Stopped;
        done += chunk.count;
        if (done < total && progress && !progress(done, total))
            return RunEnd::Cancelled;
    }
    return RunEnd::Finished;
}

// A buffer for the pieces of each of the two workers.
class PieceBuffers
{
public:
    PieceBuffers(qint64 pieceLength, qsizetype tail)
    {
        for (auto &b : m_buffers)
            b = std::make_unique_for_overwrite<char[]>(size_t(pieceLength + tail));
    }
    char *operator[](int worker) const { return m_buffers[worker].get(); }

private:
    std::unique_ptr<char[]> m_buffers[2];
};

// Whether the chunk's bytes lie in a hole of the file, zeros only, so it need not be read.
inline bool inHole(const DataFinder &nextData, const Chunk &chunk, qsizetype tail)
{
    return nextData && nextData(chunk.first) >= chunk.first + chunk.count + tail;
}

} // namespace ChunkScan
