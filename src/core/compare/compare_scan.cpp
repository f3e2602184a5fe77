// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/compare/compare_scan.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/compare/byte_compare.h"
#include "core/document/chunk_scan.h"

// Compares two documents a few chunks at a time. A step plans the next stretch of the first's
// offsets, two threads turn its chunks into Outcomes, and the calling thread alone merges these,
// in offset order, into the difference list, the progress and the state, which therefore need no
// lock. A failed read is narrowed down to one unit and ends the compare; reaching m_high ends it
// through finish(), which adds the bytes past the shorter end. compareSpan() does the same
// comparison for one stretch, without threads or an object.
struct CompareScan::Outcome {
    IoStatus status;
    std::vector<DifferenceRange> runs; // found before a failed read, too
    Failure failure;
};

CompareScan::CompareScan(Setup setup)
    : m_setup(std::move(setup))
{
    const qint64 shift = m_setup.shift;
    m_low = std::max<qint64>(0, -shift);
    // The second's end is moved into the first's offsets: with sizes 1000 and 500 and shift -100,
    // low is 100 and high is min(1000, 600) = 600, so 500 bytes are compared. The outer max makes
    // the range empty, not negative, when the shift leaves no overlap.
    m_high = std::max(m_low, std::min(m_setup.first.size, m_setup.second.size - shift));
    m_total = m_high - m_low;
    // At least 1, since the loop in compareChunk() advances by this and would never end with 0.
    m_setup.pieceLength = std::max<qint64>(1, std::min(m_setup.pieceLength, m_setup.chunkLength));
    const size_t bytes = size_t(2 * m_setup.pieceLength);
    for (auto &b : m_buffers)
        b = std::make_unique_for_overwrite<char[]>(bytes);
    m_next = m_low;
}

CompareScan::~CompareScan() = default;

namespace {

// The runs where the n bytes of a and b, which lie at `at`, differ, added to runs: one that
// goes on from the last run joins it.
void addDifferingRuns(const char *a, const char *b, qint64 n, qint64 at, std::vector<DifferenceRange> *runs)
{
    ByteCompare::forEachDifferingRun(reinterpret_cast<const uchar *>(a), reinterpret_cast<const uchar *>(b), n,
                                     [&](qint64 index, qint64 length) {
                                         // Each piece is compared on its own, so a run crossing
                                         // from one piece to the next arrives as two; the second
                                         // begins where the first ended and only lengthens it.
                                         if (!runs->empty() && runs->back().end() == at + index)
                                             runs->back().length += length;
                                         else
                                             runs->push_back({at + index, length});
                                     });
}

} // namespace

// Runs on both threads at once, and so do the two readers. It writes only to its worker's buffer
// and its own Outcome; anything shared is left to step().
CompareScan::Outcome CompareScan::compareChunk(qint64 first, qint64 count, int worker)
{
    Outcome outcome;
    const qint64 piece = m_setup.pieceLength;
    char *a = m_buffers[worker].get();
    char *b = a + piece;
    for (qint64 at = first; at < first + count; at += piece) {
        const qint64 n = std::min(piece, first + count - at);
        const ReadResult gotA = m_setup.first.read(at, a, n);
        // Once the first side has failed the second is not read; the empty result is never looked
        // at, because firstFailed is tested first below.
        const ReadResult gotB = gotA.ok() && gotA.count == n ? m_setup.second.read(at + m_setup.shift, b, n) : ReadResult{};
        const bool firstFailed = !gotA.ok() || gotA.count < n;
        if (firstFailed || !gotB.ok() || gotB.count < n) {
            const ReadResult &got = firstFailed ? gotA : gotB;
            outcome.failure.side = firstFailed ? Side::First : Side::Second;
            // The document ended before its size said (a file that shrank under the compare).
            const int unit = firstFailed ? m_setup.first.unit : m_setup.second.unit;
            outcome.status = got.ok() ? IoStatus::failure(unit > 1 ? IoStatus::Cause::DeviceEndedEarly
                                                                   : IoStatus::Cause::DocumentEndsEarly)
                                      : got.status;
            // Each side is named in its own offsets: at 1000 with shift -200, a failure of the
            // second lies at 800.
            const qint64 own = firstFailed ? at : at + m_setup.shift;
            outcome.failure.offset = failedUnit(outcome.failure.side, own, n);
            outcome.failure.status = outcome.status;
            return outcome;
        }
        addDifferingRuns(a, b, n, at, &outcome.runs);
    }
    return outcome;
}

qint64 CompareScan::failedUnit(Side side, qint64 offset, qint64 length) const
{
    const Source &source = side == Side::First ? m_setup.first : m_setup.second;
    // A file fails in pages; looking byte by byte would take long and say no more.
    const qint64 unit = std::max<qint64>(source.unit, source.unit > 1 ? 1 : 4096);
    // Rounded down to the start of a unit, so the answer can lie before the failed read: offset
    // 10000 in units of 4096 starts at 8192.
    const qint64 start = offset / unit * unit;
    std::vector<char> buffer(static_cast<size_t>(unit));
    for (qint64 at = start; at < offset + length; at += unit) {
        // The last unit may be cut off by the end of the source; asking for all of it would make a
        // good read look short.
        const qint64 n = std::min(unit, source.size - at);
        if (n <= 0)
            return at;
        const ReadResult got = source.read(at, buffer.data(), n);
        if (!got.ok() || got.count < n)
            return at;
    }
    return start; // every unit reads alone: the failure lay in the read as a whole
}

// The span is not clipped, so the caller keeps it within both documents. *status is written only
// on failure, and the runs found before that are still returned.
std::vector<DifferenceRange> CompareScan::compareSpan(const Setup &setup, qint64 offset, qint64 length,
                                                     IoStatus *status)
{
    std::vector<DifferenceRange> runs;
    const qint64 piece = std::max<qint64>(1, setup.pieceLength);
    std::vector<char> a(static_cast<size_t>(piece)), b(static_cast<size_t>(piece));
    for (qint64 at = offset; at < offset + length; at += piece) {
        const qint64 n = std::min(piece, offset + length - at);
        ReadResult got = setup.first.read(at, a.data(), n);
        // got ends up as the first's failed result or else the second's, so one check serves both
        // sides.
        if (got.ok() && got.count == n)
            got = setup.second.read(at + setup.shift, b.data(), n);
        if (const IoStatus whole = got.whole(n); !whole) {
            *status = whole;
            return runs;
        }
        addDifferingRuns(a.data(), b.data(), n, at, &runs);
    }
    return runs;
}

bool CompareScan::step(int chunks)
{
    if (m_state != State::Running)
        return false;
    // Documents without overlap end here on the first step, before a plan with no bytes is made.
    if (m_next >= m_high) {
        finish();
        return false;
    }
    // This step's chunks, two at a time on the pipeline's two threads; its helper has ended
    // when the step returns.
    const qint64 end = std::min(m_high, m_next + qint64(std::max(chunks, 1)) * m_setup.chunkLength);
    // The plan's ranges include their upper end, hence end - 1.
    ChunkScan::ChunkPlan plan({{m_next, end - 1}}, m_setup.chunkLength, ChunkScan::Direction::Forward);
    ChunkScan::ChunkRunner<Outcome> runner(
        plan, [this](const ChunkScan::Chunk &chunk, int worker) { return compareChunk(chunk.first, chunk.count, worker); },
        true, ChunkScan::ScanAhead);
    while (std::optional<std::pair<ChunkScan::Chunk, Outcome>> next = runner.next()) {
        Outcome &outcome = next->second;
        // Added before the status is checked, so the differences found ahead of a failed read are
        // kept. The runner returns chunks in order, which lets append() join a run across a chunk
        // boundary.
        for (const DifferenceRange &r : outcome.runs)
            m_differences.append(r.offset, r.length);
        if (!outcome.status.ok()) {
            m_failure = outcome.failure;
            m_state = State::Failed;
            // Leaving here destroys the runner, which waits for the helper to finish its chunk.
            return false;
        }
        m_done += next->first.count;
    }
    m_next = end;
    if (m_next >= m_high) {
        finish();
        return false;
    }
    return true;
}

void CompareScan::run()
{
    while (step(16)) {
    }
}

// Takes effect at the next step; a compare that has already ended keeps its state. m_state has no
// lock, so call this on the thread that steps.
void CompareScan::cancel()
{
    if (m_state == State::Running)
        m_state = State::Cancelled;
}

void CompareScan::finish()
{
    m_state = State::Finished;
    const qint64 firstEnd = m_setup.first.size;
    // At most one end lies past m_high. With sizes 1000 and 1300 and shift 100 the second ends at
    // 1200, so the tail is 200 bytes from 1000 on.
    const qint64 secondEnd = m_setup.second.size - m_setup.shift; // in the first's offsets
    // One difference of its own, even when the last bytes compared differ too.
    if (firstEnd > m_high) {
        m_tail = Tail::FirstLonger;
        m_differences.append(m_high, firstEnd - m_high, DifferenceList::Join::Never);
    } else if (secondEnd > m_high) {
        m_tail = Tail::SecondLonger;
        m_differences.append(m_high, secondEnd - m_high, DifferenceList::Join::Never);
    }
}
