#include "search/search_engine.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <memory>
#include <optional>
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

    // The vector loops return -1 - i for a match at i, or the position where the plain
    // loop goes on (forward: the first candidate left; backward: the end of those left).
    qint64 forwardSse2(Bytes b, qint64 count) const
    {
        const __m128i p0 = _mm_set1_epi8(char(m_byte[0])), p1 = _mm_set1_epi8(char(m_byte[1]));
        const __m128i k0 = _mm_set1_epi8(char(m_mask[0])), k1 = _mm_set1_epi8(char(m_mask[1]));
        Bytes s0 = b + m_at[0], s1 = b + m_at[1];
        qint64 i = 0;
        for (; i + 16 <= count; i += 16) {
            const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s0 + i));
            const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s1 + i));
            unsigned bits = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(v0, k0), p0),
                                                                     _mm_cmpeq_epi8(_mm_or_si128(v1, k1), p1))));
            while (bits) {
                const qint64 at = i + __builtin_ctz(bits);
                if (matches(b + at))
                    return -1 - at;
                bits &= bits - 1;
            }
        }
        return i;
    }

    qint64 backwardSse2(Bytes b, qint64 count) const
    {
        const __m128i p0 = _mm_set1_epi8(char(m_byte[0])), p1 = _mm_set1_epi8(char(m_byte[1]));
        const __m128i k0 = _mm_set1_epi8(char(m_mask[0])), k1 = _mm_set1_epi8(char(m_mask[1]));
        Bytes s0 = b + m_at[0], s1 = b + m_at[1];
        qint64 end = count;
        for (; end >= 16; end -= 16) {
            const qint64 i = end - 16;
            const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s0 + i));
            const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s1 + i));
            unsigned bits = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(v0, k0), p0),
                                                                     _mm_cmpeq_epi8(_mm_or_si128(v1, k1), p1))));
            while (bits) {
                const int j = 31 - __builtin_clz(bits);
                if (matches(b + i + j))
                    return -1 - (i + j);
                bits &= ~(1u << j);
            }
        }
        return end;
    }

    __attribute__((target("avx2"))) qint64 forwardAvx2(Bytes b, qint64 count) const
    {
        const __m256i p0 = _mm256_set1_epi8(char(m_byte[0])), p1 = _mm256_set1_epi8(char(m_byte[1]));
        const __m256i k0 = _mm256_set1_epi8(char(m_mask[0])), k1 = _mm256_set1_epi8(char(m_mask[1]));
        Bytes s0 = b + m_at[0], s1 = b + m_at[1];
        qint64 i = 0;
        for (; i + 32 <= count; i += 32) {
            const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s0 + i));
            const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s1 + i));
            unsigned bits = unsigned(_mm256_movemask_epi8(
                _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(v0, k0), p0),
                                 _mm256_cmpeq_epi8(_mm256_or_si256(v1, k1), p1))));
            while (bits) {
                const qint64 at = i + __builtin_ctz(bits);
                if (matches(b + at))
                    return -1 - at;
                bits &= bits - 1;
            }
        }
        return i;
    }

    __attribute__((target("avx2"))) qint64 backwardAvx2(Bytes b, qint64 count) const
    {
        const __m256i p0 = _mm256_set1_epi8(char(m_byte[0])), p1 = _mm256_set1_epi8(char(m_byte[1]));
        const __m256i k0 = _mm256_set1_epi8(char(m_mask[0])), k1 = _mm256_set1_epi8(char(m_mask[1]));
        Bytes s0 = b + m_at[0], s1 = b + m_at[1];
        qint64 end = count;
        for (; end >= 32; end -= 32) {
            const qint64 i = end - 32;
            const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s0 + i));
            const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s1 + i));
            unsigned bits = unsigned(_mm256_movemask_epi8(
                _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(v0, k0), p0),
                                 _mm256_cmpeq_epi8(_mm256_or_si256(v1, k1), p1))));
            while (bits) {
                const int j = 31 - __builtin_clz(bits);
                if (matches(b + i + j))
                    return -1 - (i + j);
                bits &= ~(1u << j);
            }
        }
        return end;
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

// The bytes of one chunk as read.
struct Loaded {
    qint64 got = 0;       // bytes read
    bool skipped = false; // the chunk lies in a hole: zeros only, not read
    IoStatus status;
};

// Reads the chunks of a run into two buffers in turn: the next chunk is read on a reader
// thread of the run while the current one is scanned, so reading and scanning overlap.
// The one thread serves the whole run; starting a thread per chunk cost more than the
// scan of many chunks.
class ChunkFeed
{
public:
    // background: read ahead on another thread; worth it only for runs of several chunks.
    ChunkFeed(const ChunkReader &read, qint64 largestChunk, qsizetype tail, const DataFinder &nextData,
              bool background)
        : m_read(read), m_tail(tail), m_nextData(nextData)
    {
        for (auto &b : m_buffers)
            b = std::make_unique_for_overwrite<char[]>(size_t(largestChunk + tail));
        if (background)
            m_reader = std::thread([this] { readOnRequest(); });
    }

    ~ChunkFeed()
    {
        if (!m_reader.joinable())
            return;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_reader.join(); // a read still running ends before the buffers go
    }

    ChunkFeed(const ChunkFeed &) = delete;
    ChunkFeed &operator=(const ChunkFeed &) = delete;

    // Starts reading chunk; at most one chunk is on its way at a time.
    void prefetch(const Chunk &chunk)
    {
        char *buffer = m_buffers[m_next].get();
        m_next ^= 1;
        m_pending = buffer;
        m_chunk = chunk;
        // A chunk in a hole is known at once; only reads go to the other thread.
        m_skipped = inHole(chunk);
        if (m_skipped || !m_reader.joinable())
            return;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_requested = true;
            m_done = false;
        }
        m_changed.notify_all();
    }

    // The chunk that prefetch started, once it is read; *buffer is its bytes.
    Loaded take(char **buffer)
    {
        *buffer = m_pending;
        if (m_skipped) {
            Loaded loaded;
            loaded.skipped = true;
            return loaded;
        }
        if (!m_reader.joinable())
            return load(m_chunk, m_pending);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_done; });
        return m_loaded;
    }

private:
    bool inHole(const Chunk &chunk) const
    {
        return m_nextData && m_nextData(chunk.first) >= chunk.first + chunk.count + m_tail;
    }

    Loaded load(const Chunk &chunk, char *buffer) const
    {
        const ReadResult read = m_read(chunk.first, buffer, chunk.count + m_tail);
        Loaded loaded;
        loaded.got = read.ok() ? read.count : 0;
        loaded.status = read.status;
        return loaded;
    }

    void readOnRequest()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stop || m_requested; });
            if (m_stop)
                return;
            m_requested = false;
            const Chunk chunk = m_chunk;
            char *const buffer = m_pending;
            lock.unlock();
            const Loaded loaded = load(chunk, buffer);
            lock.lock();
            m_loaded = loaded;
            m_done = true;
            m_changed.notify_all();
        }
    }

    const ChunkReader &m_read;
    const qsizetype m_tail;
    const DataFinder m_nextData;
    std::unique_ptr<char[]> m_buffers[2];
    int m_next = 0;
    char *m_pending = nullptr;
    Chunk m_chunk;
    bool m_skipped = false;
    // Shared with the reader thread, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_requested = false;
    bool m_done = false;
    bool m_stop = false;
    Loaded m_loaded;
    // Started last, so that everything it uses exists before it runs.
    std::thread m_reader;
};

// Candidates of a chunk whose bytes were read in full (a short read, at the end of the
// data, leaves fewer).
qint64 candidatesRead(const Chunk &chunk, const Loaded &loaded, qsizetype length)
{
    return std::clamp<qint64>(loaded.got - length + 1, 0, chunk.count);
}

// How a run over the chunks ended.
enum class RunEnd { Finished, Stopped, Failed, Cancelled };

// Reads the chunks of plan in order, the next one while visit(chunk, loaded, buffer) looks
// at this one; visit returns false to stop the run. A failed read ends the run with its
// status in *status; progress, asked between chunks, may cancel it.
template<typename Visit>
RunEnd forEachChunk(ChunkPlan &plan, ChunkFeed &feed, const Progress &progress, IoStatus *status, Visit visit)
{
    const qint64 total = plan.total();
    std::optional<Chunk> chunk = plan.next();
    if (chunk)
        feed.prefetch(*chunk);
    qint64 done = 0;
    while (chunk) {
        char *buffer = nullptr;
        const Loaded loaded = feed.take(&buffer);
        if (!loaded.status.ok()) {
            *status = loaded.status;
            return RunEnd::Failed;
        }
        const std::optional<Chunk> following = plan.next();
        if (following)
            feed.prefetch(*following);
        if (!visit(*chunk, loaded, buffer))
            return RunEnd::Stopped;
        done += chunk->count;
        if (following && progress && !progress(done, total))
            return RunEnd::Cancelled;
        chunk = following;
    }
    return RunEnd::Finished;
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
    ChunkFeed feed(read, plan.largestChunk(), length - 1,
                   scanner.hasNonZero() ? options.nextData : DataFinder(), plan.total() > options.chunkLength);
    const RunEnd end = forEachChunk(plan, feed, options.progress, &result.status,
                                    [&](const Chunk &chunk, const Loaded &loaded, const char *buffer) {
        if (loaded.skipped)
            return true;
        const Bytes bytes = reinterpret_cast<Bytes>(buffer);
        const qint64 count = candidatesRead(chunk, loaded, length);
        const qint64 i = direction == Direction::Forward ? scanner.forward(bytes, count)
                                                         : scanner.backward(bytes, count);
        if (i < 0)
            return true;
        result.offset = chunk.first + i;
        return false;
    });
    result.cancelled = end == RunEnd::Cancelled;
    return result;
}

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
    // Unchanged bytes between two occurrences closer than this are written with them, so
    // that close occurrences cost one write.
    constexpr qint64 JoinGap = 4096;

    ChunkPlan plan({{0, size - length}}, options.chunkLength, Direction::Forward);
    ChunkFeed feed(read, plan.largestChunk(), tail, scanner.hasNonZero() ? options.nextData : DataFinder(),
                   plan.total() > options.chunkLength);
    const auto out = std::make_unique_for_overwrite<char[]>(size_t(plan.largestChunk() + tail));
    // The bytes at the start of the next chunk as they were before this run wrote there.
    QByteArray originalTail;
    qint64 originalTailAt = -1;

    const RunEnd end = forEachChunk(plan, feed, options.progress, &result.status,
                                    [&](const Chunk &chunk, const Loaded &loaded, char *buffer) {
        if (loaded.skipped) {
            originalTail = QByteArray(tail, '\0');
            originalTailAt = chunk.first + chunk.count;
            return true;
        }
        // The previous chunk may already have written over the first bytes of this one:
        // match against what they were.
        if (originalTailAt == chunk.first)
            std::memcpy(buffer, originalTail.constData(), size_t(std::min<qint64>(tail, loaded.got)));
        if (loaded.got >= chunk.count + tail) {
            originalTail = QByteArray(buffer + chunk.count, tail);
            originalTailAt = chunk.first + chunk.count;
        } else {
            originalTailAt = -1;
        }

        // Occurrences are replaced in out, a copy of the chunk, and written back in runs.
        const Bytes bytes = reinterpret_cast<Bytes>(buffer);
        const qint64 count = candidatesRead(chunk, loaded, length);
        qint64 runStart = -1, runEnd = -1, runCount = 0;
        auto flush = [&]() {
            if (runStart < 0)
                return true;
            result.status = write(chunk.first + runStart, out.get() + runStart, runEnd - runStart);
            if (!result.status.ok()) {
                result.failedWriting = true;
                return false;
            }
            result.wrote = true;
            result.count += runCount;
            runStart = -1;
            runCount = 0;
            return true;
        };
        for (qint64 at = 0; at < count;) {
            const qint64 j = scanner.forward(bytes + at, count - at);
            if (j < 0)
                break;
            const qint64 m = at + j;
            if (runStart >= 0 && m > runEnd + JoinGap && !flush())
                return false;
            if (runStart < 0)
                runStart = runEnd = m;
            else if (m > runEnd)
                std::memcpy(out.get() + runEnd, buffer + runEnd, size_t(m - runEnd));
            std::memcpy(out.get() + m, replacement.constData(), size_t(length));
            runEnd = std::max(runEnd, m + length);
            ++runCount;
            at = m + 1;
        }
        return flush();
    });
    result.cancelled = end == RunEnd::Cancelled;
    return result;
}

} // namespace SearchEngine
