#include "search/search_engine.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "search/pattern_entry.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MORVANEX_X86_VECTORS 1
#endif

namespace SearchEngine {

namespace {

// How common each byte value is in the files and disks people search, roughly: zeros
// dominate disk images, then 0xff, spaces, text letters and digits. The scan filters on
// the pattern's rarest bytes.
constexpr std::array<quint8, 256> makeFrequency()
{
    std::array<quint8, 256> f{};
    for (int b = 0; b < 256; ++b) {
        int v = 4; // 0x80-0xfe
        if (b < 0x20)
            v = 10;
        else if (b < 0x7f)
            v = 14;
        if (b >= '0' && b <= '9')
            v = 30;
        if (b >= 'A' && b <= 'Z')
            v = 24;
        if (b >= 'a' && b <= 'z')
            v = 40;
        f[size_t(b)] = quint8(v);
    }
    for (const char c : {'e', 't', 'a', 'o', 'i', 'n', 's', 'r', 'h', 'l'})
        f[uchar(c)] = 60;
    f[0x00] = 255;
    f[0xff] = 100;
    f[0x20] = 90;
    f[0x01] = 40;
    f['\n'] = 40;
    f['\r'] = 30;
    f['\t'] = 30;
    return f;
}
constexpr std::array<quint8, 256> Frequency = makeFrequency();

using Bytes = const uchar *;

// Finds the occurrences of one pattern in a buffer. Two of the pattern's bytes, the
// rarest ones, are tested at 16 or 32 positions at a time; only positions where both are
// right are compared in full.
class Scanner
{
public:
    explicit Scanner(const SearchPattern &pattern)
        : m_pattern(reinterpret_cast<Bytes>(pattern.data.constData()))
        , m_length(std::min<qsizetype>(pattern.length, pattern.data.size()))
        , m_matchCase(pattern.matchCase)
    {
        // With Match Case off a lower-case letter of the pattern stands for two byte
        // values, so its cost is that of both.
        auto cost = [this](qsizetype k) {
            const uchar b = m_pattern[k];
            int c = Frequency[b];
            if (!m_matchCase && b >= 'a' && b <= 'z')
                c += Frequency[b ^ 0x20];
            return c;
        };
        qsizetype first = 0;
        for (qsizetype k = 1; k < m_length; ++k) {
            if (cost(k) < cost(first))
                first = k;
        }
        qsizetype second = first;
        for (qsizetype k = 0; k < m_length; ++k) {
            if (k != first && (second == first || cost(k) < cost(second)))
                second = k;
        }
        m_at[0] = first;
        m_at[1] = second;
        for (int i = 0; i < 2; ++i) {
            const uchar b = m_length > 0 ? m_pattern[m_at[i]] : 0;
            m_byte[i] = b;
            m_mask[i] = (!m_matchCase && b >= 'a' && b <= 'z') ? 0x20 : 0;
        }
        for (qsizetype k = 0; k < m_length; ++k)
            m_hasNonZero = m_hasNonZero || m_pattern[k] != 0;
    }

    qsizetype length() const { return m_length; }
    // Whether a stretch of zero bytes can hold no occurrence.
    bool hasNonZero() const { return m_hasNonZero; }

    bool matches(Bytes at) const
    {
        if (m_matchCase)
            return std::memcmp(at, m_pattern, size_t(m_length)) == 0;
        for (qsizetype k = 0; k < m_length; ++k) {
            if (PatternEntry::fold(at[k]) != m_pattern[k])
                return false;
        }
        return true;
    }

    // The first candidate i in [0, count) with an occurrence at b + i, or -1. The buffer
    // holds count + length - 1 bytes.
    qint64 forward(Bytes b, qint64 count) const
    {
        // Where occurrences lie close together (Replace All over a run of them) the next
        // one is often the very next position.
        if (count > 0 && candidate(b) && matches(b))
            return 0;
        qint64 i = 0;
#ifdef MORVANEX_X86_VECTORS
        i = hasAvx2() ? forwardAvx2(b, count) : forwardSse2(b, count);
        if (i < 0)
            return -1 - i;
#endif
        for (; i < count; ++i) {
            if (candidate(b + i) && matches(b + i))
                return i;
        }
        return -1;
    }

    // The last candidate i in [0, count) with an occurrence at b + i, or -1.
    qint64 backward(Bytes b, qint64 count) const
    {
        qint64 end = count;
#ifdef MORVANEX_X86_VECTORS
        end = hasAvx2() ? backwardAvx2(b, count) : backwardSse2(b, count);
        if (end < 0)
            return -1 - end;
#endif
        for (qint64 i = end - 1; i >= 0; --i) {
            if (candidate(b + i) && matches(b + i))
                return i;
        }
        return -1;
    }

private:
    bool candidate(Bytes at) const
    {
        return uchar(at[m_at[0]] | m_mask[0]) == m_byte[0] && uchar(at[m_at[1]] | m_mask[1]) == m_byte[1];
    }

#ifdef MORVANEX_X86_VECTORS
    static bool hasAvx2()
    {
        static const bool has = __builtin_cpu_supports("avx2");
        return has;
    }

    // The candidates among Width from i on whose two filter bytes are right, a bit each.
    struct Sse2Filter {
        static constexpr int Width = 16;
        Sse2Filter(const Scanner &s, Bytes b)
            : p0(_mm_set1_epi8(char(s.m_byte[0]))), p1(_mm_set1_epi8(char(s.m_byte[1])))
            , k0(_mm_set1_epi8(char(s.m_mask[0]))), k1(_mm_set1_epi8(char(s.m_mask[1])))
            , s0(b + s.m_at[0]), s1(b + s.m_at[1])
        {
        }
        unsigned bits(qint64 i) const
        {
            const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s0 + i));
            const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s1 + i));
            return unsigned(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(v0, k0), p0), _mm_cmpeq_epi8(_mm_or_si128(v1, k1), p1))));
        }
        __m128i p0, p1, k0, k1;
        Bytes s0, s1;
    };

    struct Avx2Filter {
        static constexpr int Width = 32;
        __attribute__((target("avx2"))) Avx2Filter(const Scanner &s, Bytes b)
            : p0(_mm256_set1_epi8(char(s.m_byte[0]))), p1(_mm256_set1_epi8(char(s.m_byte[1])))
            , k0(_mm256_set1_epi8(char(s.m_mask[0]))), k1(_mm256_set1_epi8(char(s.m_mask[1])))
            , s0(b + s.m_at[0]), s1(b + s.m_at[1])
        {
        }
        __attribute__((target("avx2"))) unsigned bits(qint64 i) const
        {
            const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s0 + i));
            const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s1 + i));
            return unsigned(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(v0, k0), p0),
                                                                  _mm256_cmpeq_epi8(_mm256_or_si256(v1, k1), p1))));
        }
        __m256i p0, p1, k0, k1;
        Bytes s0, s1;
    };

    // The vector loops return -1 - i for a match at i, or the position where the plain
    // loop goes on (forward: the first candidate left; backward: the end of those left).
    // They are inlined into the functions below, so that the AVX2 filter is compiled into
    // a loop of AVX2 instructions.
    template<typename Filter>
    __attribute__((always_inline)) qint64 forwardWith(const Filter &filter, Bytes b, qint64 count) const
    {
        qint64 i = 0;
        for (; i + Filter::Width <= count; i += Filter::Width) {
            for (unsigned bits = filter.bits(i); bits; bits &= bits - 1) {
                const qint64 at = i + __builtin_ctz(bits);
                if (matches(b + at))
                    return -1 - at;
            }
        }
        return i;
    }

    template<typename Filter>
    __attribute__((always_inline)) qint64 backwardWith(const Filter &filter, Bytes b, qint64 count) const
    {
        qint64 end = count;
        for (; end >= Filter::Width; end -= Filter::Width) {
            const qint64 i = end - Filter::Width;
            for (unsigned bits = filter.bits(i); bits;) {
                const int j = 31 - __builtin_clz(bits);
                if (matches(b + i + j))
                    return -1 - (i + j);
                bits &= ~(1u << j);
            }
        }
        return end;
    }

    qint64 forwardSse2(Bytes b, qint64 count) const { return forwardWith(Sse2Filter(*this, b), b, count); }
    qint64 backwardSse2(Bytes b, qint64 count) const { return backwardWith(Sse2Filter(*this, b), b, count); }
    __attribute__((target("avx2"))) qint64 forwardAvx2(Bytes b, qint64 count) const
    {
        return forwardWith(Avx2Filter(*this, b), b, count);
    }
    __attribute__((target("avx2"))) qint64 backwardAvx2(Bytes b, qint64 count) const
    {
        return backwardWith(Avx2Filter(*this, b), b, count);
    }
#endif

    Bytes m_pattern;
    qsizetype m_length;
    bool m_matchCase;
    bool m_hasNonZero = false;
    qsizetype m_at[2] = {0, 0};
    uchar m_byte[2] = {0, 0};
    uchar m_mask[2] = {0, 0};
};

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
// taken at most two ahead of the one handed back: a run that stops has read at most one
// chunk it did not need.
template<typename Outcome>
class ChunkRunner
{
public:
    // work(chunk, worker) runs on worker 0 (the caller) or 1 (the helper), never on both
    // at once for the same worker, so a worker's scratch buffers need no lock.
    using Work = std::function<Outcome(const Chunk &, int worker)>;

    ChunkRunner(ChunkPlan &plan, Work work, bool helper)
        : m_plan(plan), m_work(std::move(work))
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
            Slot &slot = m_slots[m_taken % Window];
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
    static constexpr int Window = 2;

    struct Slot {
        qint64 index = -1;
        bool done = false;
        Chunk chunk;
        Outcome outcome;
    };

    // Under m_mutex, as everything below.
    bool claimable() const { return !m_planEnded && m_claimed < m_taken + Window; }

    // The index of the next chunk of the plan, now this thread's to work on, or -1.
    qint64 claim()
    {
        const std::optional<Chunk> chunk = m_plan.next();
        if (!chunk) {
            m_planEnded = true;
            return -1;
        }
        const qint64 index = m_claimed++;
        Slot &slot = m_slots[index % Window];
        slot.index = index;
        slot.done = false;
        slot.chunk = *chunk;
        return index;
    }

    void workOn(qint64 index, int worker, std::unique_lock<std::mutex> &lock)
    {
        const Chunk chunk = m_slots[index % Window].chunk;
        lock.unlock();
        Outcome outcome = m_work(chunk, worker);
        lock.lock();
        Slot &slot = m_slots[index % Window];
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
    Slot m_slots[Window];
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
RunEnd runChunks(ChunkPlan &plan, typename ChunkRunner<Outcome>::Work work, bool helper, const Progress &progress,
                 IoStatus *status, Take take)
{
    const qint64 total = plan.total();
    ChunkRunner<Outcome> runner(plan, std::move(work), helper);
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
bool inHole(const DataFinder &nextData, const Chunk &chunk, qsizetype tail)
{
    return nextData && nextData(chunk.first) >= chunk.first + chunk.count + tail;
}

// The pieces of the chunks of a plan: as long as the reads allow, never longer than a chunk.
qint64 pieceLength(const Options &options, const ChunkPlan &plan)
{
    return std::clamp<qint64>(options.readLength, 1, std::max<qint64>(1, plan.largestChunk()));
}

} // namespace

bool matchesAt(const char *bytes, const SearchPattern &pattern)
{
    return Scanner(pattern).matches(reinterpret_cast<Bytes>(bytes));
}

qint64 findIn(const char *bytes, qint64 count, const SearchPattern &pattern, Direction direction)
{
    const Scanner scanner(pattern);
    if (scanner.length() == 0 || count <= 0)
        return -1;
    const Bytes b = reinterpret_cast<Bytes>(bytes);
    return direction == Direction::Forward ? scanner.forward(b, count) : scanner.backward(b, count);
}

Result find(const ChunkReader &read, qint64 size, qint64 start, const SearchPattern &pattern,
            Direction direction, const Options &options)
{
    Result result;
    const Scanner scanner(pattern);
    const qsizetype length = scanner.length();
    if (length <= 0 || size < length || options.chunkLength <= 0)
        return result;
    const qint64 last = size - length;
    start = std::clamp<qint64>(start, 0, size);

    std::vector<ChunkPlan::Range> ranges;
    if (direction == Direction::Forward) {
        if (start > last) {
            ranges.push_back({0, last});
        } else {
            ranges.push_back({start, last});
            ranges.push_back({0, start - 1});
        }
    } else {
        const qint64 first = start - length;
        if (first >= 0)
            ranges.push_back({0, first});
        ranges.push_back({std::max<qint64>(0, first + 1), last});
    }
    ChunkPlan plan(ranges, options.chunkLength, direction);
    const qsizetype tail = length - 1;
    const qint64 piece = pieceLength(options, plan);
    const PieceBuffers buffers(piece, tail);
    const DataFinder nextData = scanner.hasNonZero() ? options.nextData : DataFinder();

    // The occurrence of a chunk nearest to its start (Forward) or its end (Backward).
    struct Found {
        IoStatus status;
        qint64 offset = -1;
    };
    auto work = [&](const Chunk &chunk, int worker) {
        Found found;
        if (inHole(nextData, chunk, tail))
            return found;
        found.status = forEachPiece(read, chunk, piece, tail, direction, buffers[worker],
                                    [&](qint64 first, Bytes bytes, qint64 count) {
            const qint64 i = direction == Direction::Forward ? scanner.forward(bytes, count)
                                                             : scanner.backward(bytes, count);
            if (i >= 0)
                found.offset = first + i;
            return i < 0;
        });
        return found;
    };
    const RunEnd end = runChunks<Found>(plan, work, plan.total() > options.chunkLength, options.progress,
                                        &result.status, [&](const Chunk &, const Found &found) {
        result.offset = found.offset;
        return found.offset < 0;
    });
    result.cancelled = end == RunEnd::Cancelled;
    return result;
}

namespace {

// The bytes a Replace All changes, in runs of neighbouring occurrences, each run written
// back with one call.
struct Run {
    qint64 offset = 0; // in the document
    qint64 count = 0;  // occurrences replaced in it
    std::vector<char> bytes;
    qint64 end() const { return offset + qint64(bytes.size()); }
};

// Unchanged bytes between two occurrences closer than this are written with them, so
// that close occurrences cost one write.
constexpr qint64 JoinGap = 4096;

// Adds the occurrence at offset to the runs. Its replacement is written over the end of
// an earlier occurrence it overlaps. piece holds the document's bytes from pieceFirst on,
// which fill a short gap to the previous run.
void addOccurrence(std::vector<Run> &runs, qint64 offset, const QByteArray &replacement, qsizetype length,
                   qint64 pieceFirst, Bytes piece)
{
    if (!runs.empty()) {
        Run &run = runs.back();
        const qint64 end = run.end();
        if (offset <= end || (offset - end <= JoinGap && end >= pieceFirst)) {
            if (offset > end)
                run.bytes.insert(run.bytes.end(), piece + (end - pieceFirst), piece + (offset - pieceFirst));
            run.bytes.resize(size_t(std::max(end, offset + length) - run.offset));
            std::memcpy(run.bytes.data() + (offset - run.offset), replacement.constData(), size_t(length));
            ++run.count;
            return;
        }
    }
    runs.push_back(Run{offset, 1, std::vector<char>(replacement.constData(), replacement.constData() + length)});
}

} // namespace

ReplaceResult replaceAll(const ChunkReader &read, const ChunkWriter &write, qint64 size,
                         const SearchPattern &pattern, const QByteArray &replacement,
                         const Options &options)
{
    ReplaceResult result;
    const Scanner scanner(pattern);
    const qsizetype length = scanner.length();
    if (length <= 0 || size < length || replacement.size() < length || options.chunkLength <= 0)
        return result;
    const qsizetype tail = length - 1;
    ChunkPlan plan({{0, size - length}}, options.chunkLength, Direction::Forward);
    const qint64 piece = pieceLength(options, plan);
    const PieceBuffers buffers(piece, tail);
    const DataFinder nextData = scanner.hasNonZero() ? options.nextData : DataFinder();

    // The occurrences of a chunk, found in the document as it was before the run: a byte
    // is written only once every chunk that reads it has been read (below), so no chunk
    // ever sees a byte the run wrote.
    struct Changes {
        IoStatus status;
        std::vector<Run> runs;
    };
    auto work = [&](const Chunk &chunk, int worker) {
        Changes changes;
        if (inHole(nextData, chunk, tail))
            return changes;
        changes.status = forEachPiece(read, chunk, piece, tail, Direction::Forward, buffers[worker],
                                      [&](qint64 first, Bytes bytes, qint64 count) {
            for (qint64 at = 0; at < count;) {
                const qint64 j = scanner.forward(bytes + at, count - at);
                if (j < 0)
                    break;
                addOccurrence(changes.runs, first + at + j, replacement, length, first, bytes);
                at += j + 1;
            }
            return true;
        });
        return changes;
    };

    // Runs found but not yet written, in increasing order. Bytes are held while a chunk not
    // yet handed back may still read them.
    std::deque<Run> held;
    // Writes the held bytes below offset below. An occurrence counts as replaced once the
    // write of its first bytes succeeded.
    auto writeHeld = [&](qint64 below) {
        while (!held.empty() && held.front().offset < below) {
            Run &run = held.front();
            const qint64 length = std::min(below, run.end()) - run.offset;
            result.status = write(run.offset, run.bytes.data(), length);
            if (!result.status.ok()) {
                result.failedWriting = true;
                return false;
            }
            result.wrote = true;
            result.count += run.count;
            if (length == qint64(run.bytes.size())) {
                held.pop_front();
            } else {
                run.bytes.erase(run.bytes.begin(), run.bytes.begin() + length);
                run.offset += length;
                run.count = 0;
            }
        }
        return true;
    };
    const RunEnd end = runChunks<Changes>(plan, work, plan.total() > options.chunkLength, options.progress,
                                          &result.status, [&](const Chunk &chunk, Changes &changes) {
        for (Run &run : changes.runs) {
            if (!held.empty() && run.offset <= held.back().end()) {
                // Its first occurrence overlaps or touches the held run's last: one run.
                Run &into = held.back();
                into.bytes.resize(size_t(std::max(into.end(), run.end()) - into.offset));
                std::copy(run.bytes.begin(), run.bytes.end(), into.bytes.begin() + (run.offset - into.offset));
                into.count += run.count;
            } else {
                held.push_back(std::move(run));
            }
        }
        // Every chunk that reads a byte below the end of this one's candidates has been read.
        return writeHeld(chunk.first + chunk.count);
    });
    // What was found before the run ended is written, also after a failed read or Cancel.
    if (!result.failedWriting) {
        const IoStatus readFailure = result.status;
        if (writeHeld(std::numeric_limits<qint64>::max()) && !readFailure.ok())
            result.status = readFailure;
    }
    result.cancelled = end == RunEnd::Cancelled;
    return result;
}

} // namespace SearchEngine
