// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/search/search_engine.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "core/document/chunk_scan.h"
#include "core/search/pattern_entry.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MORVANEX_X86_VECTORS 1
#endif

namespace SearchEngine {

namespace {

std::atomic<Vectors> vectorLimit{Vectors::Avx512};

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

using ChunkScan::Bytes;
using ChunkScan::Chunk;
using ChunkScan::ChunkPlan;
using ChunkScan::PieceBuffers;
using ChunkScan::RunEnd;
using ChunkScan::forEachPiece;
using ChunkScan::inHole;
using ChunkScan::runChunks;

ChunkScan::Direction scanDirection(Direction direction)
{
    return direction == Direction::Forward ? ChunkScan::Direction::Forward : ChunkScan::Direction::Backward;
}

// Finds the occurrences of one pattern in a buffer. Two of the pattern's bytes, the
// rarest ones, are tested at 16, 32 or 64 positions at a time; only positions where both
// are right are compared in full.
class Scanner
{
public:
    explicit Scanner(const SearchPattern &pattern)
        : m_pattern(reinterpret_cast<Bytes>(pattern.data.constData()))
        , m_length(std::min<qsizetype>(pattern.length, pattern.data.size()))
        , m_matchCase(pattern.matchCase)
    {
        if (pattern.hasWildcards() && pattern.mask.size() >= m_length)
            m_wild = makeWild(pattern, m_length);
        // With Match Case off a lower-case letter of the pattern stands for two byte
        // values, so its cost is that of both. A byte with a wildcard nibble stands for
        // sixteen, a wildcard byte for all: they filter only when no byte is given.
        auto cost = [this](qsizetype k) {
            const uchar b = m_pattern[k];
            if (m_wild && m_wild->keep[size_t(k)] != 0xff)
                return m_wild->keep[size_t(k)] == 0 ? 100000 : 1000 + Frequency[b];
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
            const size_t at = size_t(m_at[i]);
            const uchar b = m_length > 0 ? (m_wild ? m_wild->bytes[at] : m_pattern[at]) : 0;
            m_byte[i] = b;
            m_and[i] = m_wild ? m_wild->keep[at] : 0xff;
            m_mask[i] = m_wild ? m_wild->add[at] : (!m_matchCase && b >= 'a' && b <= 'z') ? 0x20 : 0;
        }
        for (qsizetype k = 0; k < m_length; ++k)
            m_hasNonZero = m_hasNonZero || (m_wild ? m_wild->bytes[size_t(k)] : m_pattern[k]) != 0;
        // The filter compares a byte as the full comparison does, except for an upper-case
        // letter in a pattern meant to be folded, which the full comparison never matches.
        m_filterIsWhole = m_length <= 2;
        for (qsizetype k = 0; k < m_length; ++k)
            m_filterIsWhole = m_filterIsWhole && (m_matchCase || m_pattern[k] < 'A' || m_pattern[k] > 'Z');
        // The pattern as stored is what an occurrence folds to, so two occurrences overlap
        // only where the stored pattern's end equals its beginning.
        for (qsizetype d = 1; d < m_length && !m_overlapsItself; ++d)
            m_overlapsItself = std::memcmp(m_pattern, m_pattern + d, size_t(m_length - d)) == 0;
        if (m_wild) {
            // Any candidate's bytes may also be another's: compared in full before anything
            // is replaced.
            m_filterIsWhole = false;
            m_overlapsItself = true;
        } else if (m_length >= 3 && m_length <= 16) {
            m_word = m_length >= 8 ? 8 : m_length >= 4 ? 4 : 2;
            m_head = word(m_pattern, m_word);
            m_last = word(m_pattern + m_length - m_word, m_word);
        }
    }

    qsizetype length() const { return m_length; }
    // Whether a stretch of zero bytes can hold no occurrence.
    bool hasNonZero() const { return m_hasNonZero; }

    bool matches(Bytes at) const
    {
        if (m_wild)
            return matchesWild(at);
        if (m_matchCase) {
            // A pattern of 3 to 16 bytes is compared as two words that may overlap, which
            // costs less than a call where occurrences abound.
            if (m_word > 0)
                return word(at, m_word) == m_head && word(at + m_length - m_word, m_word) == m_last;
            return std::memcmp(at, m_pattern, size_t(m_length)) == 0;
        }
        for (qsizetype k = 0; k < m_length; ++k) {
            if (PatternEntry::fold(at[k]) != m_pattern[k])
                return false;
        }
        return true;
    }

    // Calls visit(i) for every candidate i in [0, count) with an occurrence at b + i, in
    // increasing order, until visit returns true (stop); returns whether it stopped. The
    // buffer holds count + length - 1 bytes. The scan goes on from a match where it was,
    // so a run of occurrences costs one pass over the bytes.
    template<typename Visit>
    bool forwardEach(Bytes b, qint64 count, Visit &&visit) const
    {
        qint64 i = 0;
#ifdef MORVANEX_X86_VECTORS
        switch (vectors()) {
        case Vectors::Avx512: i = forwardAvx512(b, count, visit); break;
        case Vectors::Avx2: i = forwardAvx2(b, count, visit); break;
        case Vectors::Sse2: i = forwardSse2(b, count, visit); break;
        case Vectors::None: break;
        }
        if (i < 0)
            return true;
#endif
        for (; i < count; ++i) {
            if (candidate(b + i) && occurs(b + i) && visit(i))
                return true;
        }
        return false;
    }

    // The first candidate i in [0, count) with an occurrence at b + i, or -1.
    qint64 forward(Bytes b, qint64 count) const
    {
        qint64 found = -1;
        forwardEach(b, count, [&found](qint64 i) {
            found = i;
            return true;
        });
        return found;
    }

    // Every candidate i in [0, count) whose two filter bytes are right, in increasing
    // order, into out, which has room for count + 4; returns how many. The buffer holds
    // count + length - 1 bytes. Where occurrences abound, a branch taken or not at each one
    // would cost more than the scan itself; so the candidates are written down with no
    // branch per candidate, to be compared in full afterwards (see checkedAll), whose
    // branches nearly always go the same way.
    qint64 candidatesAll(Bytes b, qint64 count, quint32 *out) const
    {
        qint64 n = 0;
        qint64 i = 0;
#ifdef MORVANEX_X86_VECTORS
        switch (vectors()) {
        case Vectors::Avx512: i = collectAvx512(b, count, out, n); break;
        case Vectors::Avx2: i = collectAvx2(b, count, out, n); break;
        case Vectors::Sse2: i = collectSse2(b, count, out, n); break;
        case Vectors::None: break;
        }
#endif
        for (; i < count; ++i) {
            out[n] = quint32(i);
            n += candidate(b + i) ? 1 : 0;
        }
        return n;
    }

    // Keeps the candidates out[0, n) that are occurrences, in order; returns how many.
    qint64 checkedAll(Bytes b, quint32 *out, qint64 n) const
    {
        if (m_filterIsWhole)
            return n;
        qint64 kept = 0;
        for (qint64 k = 0; k < n; ++k) {
            out[kept] = out[k];
            kept += matches(b + out[k]) ? 1 : 0;
        }
        return kept;
    }

    // Whether every candidate is an occurrence.
    bool filterIsWhole() const { return m_filterIsWhole; }
    bool matchCase() const { return m_matchCase; }
    const char *pattern() const { return reinterpret_cast<const char *>(m_pattern); }
    // Whether two occurrences can overlap (the pattern's end is also its beginning).
    bool overlapsItself() const { return m_overlapsItself; }
    // Whether the pattern has wildcards, and then the bits of each byte it compares.
    bool hasWildcards() const { return bool(m_wild); }
    const uchar *comparedBits() const { return m_wild ? m_wild->keep.data() : nullptr; }

    // The last candidate i in [0, count) with an occurrence at b + i, or -1.
    qint64 backward(Bytes b, qint64 count) const
    {
        qint64 end = count;
#ifdef MORVANEX_X86_VECTORS
        switch (vectors()) {
        case Vectors::Avx512: end = backwardAvx512(b, count); break;
        case Vectors::Avx2: end = backwardAvx2(b, count); break;
        case Vectors::Sse2: end = backwardSse2(b, count); break;
        case Vectors::None: break;
        }
        if (end < 0)
            return -1 - end;
#endif
        for (qint64 i = end - 1; i >= 0; --i) {
            if (candidate(b + i) && occurs(b + i))
                return i;
        }
        return -1;
    }

private:
    // A pattern with wildcards compares ((byte & keep) | add) with bytes at each position:
    // keep holds the bits compared, add folds a given letter when Match Case is off.
    struct Wild {
        std::vector<uchar> bytes, keep, add;
    };

    static std::shared_ptr<const Wild> makeWild(const SearchPattern &pattern, qsizetype length)
    {
        auto wild = std::make_shared<Wild>();
        for (qsizetype k = 0; k < length; ++k) {
            const uchar keep = uchar(pattern.mask[k]);
            const uchar b = uchar(pattern.data[k]) & keep;
            wild->keep.push_back(keep);
            wild->bytes.push_back(b);
            wild->add.push_back(keep == 0xff && !pattern.matchCase && b >= 'a' && b <= 'z' ? 0x20 : 0);
        }
        return wild;
    }

    bool matchesWild(Bytes at) const
    {
        const Wild &w = *m_wild;
        for (size_t k = 0; k < size_t(m_length); ++k) {
            if (uchar((at[k] & w.keep[k]) | w.add[k]) != w.bytes[k])
                return false;
        }
        return true;
    }

    // The w (2, 4 or 8) bytes at at as one number.
    static quint64 word(Bytes at, qsizetype w)
    {
        if (w == 8) {
            quint64 v;
            std::memcpy(&v, at, 8);
            return v;
        }
        if (w == 4) {
            quint32 v;
            std::memcpy(&v, at, 4);
            return v;
        }
        quint16 v;
        std::memcpy(&v, at, 2);
        return v;
    }

    // Whether a candidate whose two filter bytes are right is an occurrence: a pattern of
    // one or two bytes is all filter bytes.
    bool occurs(Bytes at) const { return m_filterIsWhole || matches(at); }

    bool candidate(Bytes at) const
    {
        return uchar((at[m_at[0]] & m_and[0]) | m_mask[0]) == m_byte[0]
            && uchar((at[m_at[1]] & m_and[1]) | m_mask[1]) == m_byte[1];
    }

#ifdef MORVANEX_X86_VECTORS
    static Vectors vectors() { return std::min(widestVectors(), vectorLimit.load(std::memory_order_relaxed)); }

    // The candidates among Width from i on whose two filter bytes are right, a bit each.
    // Mode Folded: a filter byte is a lower-case letter that stands for its upper case too,
    // so the bytes read are folded first; Masked: a filter byte has a wildcard nibble, so
    // only its other bits are compared; Plain: neither step.
    template<int Mode>
    struct Sse2Filter {
        static constexpr int Width = 16;
        Sse2Filter(const Scanner &s, Bytes b)
            : p0(_mm_set1_epi8(char(s.m_byte[0]))), p1(_mm_set1_epi8(char(s.m_byte[1])))
            , k0(_mm_set1_epi8(char(s.m_mask[0]))), k1(_mm_set1_epi8(char(s.m_mask[1])))
            , a0(_mm_set1_epi8(char(s.m_and[0]))), a1(_mm_set1_epi8(char(s.m_and[1])))
            , s0(b + s.m_at[0]), s1(b + s.m_at[1])
        {
        }
        unsigned bits(qint64 i) const
        {
            __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s0 + i));
            __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s1 + i));
            if constexpr (Mode == Masked) {
                v0 = _mm_and_si128(v0, a0);
                v1 = _mm_and_si128(v1, a1);
            }
            if constexpr (Mode != Plain)
                return unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(v0, k0), p0),
                                                                _mm_cmpeq_epi8(_mm_or_si128(v1, k1), p1))));
            return unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(v0, p0), _mm_cmpeq_epi8(v1, p1))));
        }
        __m128i p0, p1, k0, k1, a0, a1;
        Bytes s0, s1;
    };

    template<int Mode>
    struct Avx2Filter {
        static constexpr int Width = 32;
        __attribute__((target("avx2"))) Avx2Filter(const Scanner &s, Bytes b)
            : p0(_mm256_set1_epi8(char(s.m_byte[0]))), p1(_mm256_set1_epi8(char(s.m_byte[1])))
            , k0(_mm256_set1_epi8(char(s.m_mask[0]))), k1(_mm256_set1_epi8(char(s.m_mask[1])))
            , a0(_mm256_set1_epi8(char(s.m_and[0]))), a1(_mm256_set1_epi8(char(s.m_and[1])))
            , s0(b + s.m_at[0]), s1(b + s.m_at[1])
        {
        }
        __attribute__((target("avx2"))) unsigned bits(qint64 i) const
        {
            __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s0 + i));
            __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s1 + i));
            if constexpr (Mode == Masked) {
                v0 = _mm256_and_si256(v0, a0);
                v1 = _mm256_and_si256(v1, a1);
            }
            if constexpr (Mode != Plain)
                return unsigned(_mm256_movemask_epi8(_mm256_and_si256(
                    _mm256_cmpeq_epi8(_mm256_or_si256(v0, k0), p0), _mm256_cmpeq_epi8(_mm256_or_si256(v1, k1), p1))));
            return unsigned(
                _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(v0, p0), _mm256_cmpeq_epi8(v1, p1))));
        }
        __m256i p0, p1, k0, k1, a0, a1;
        Bytes s0, s1;
    };

    template<int Mode>
    struct Avx512Filter {
        static constexpr int Width = 64;
        __attribute__((target("avx512f,avx512bw"))) Avx512Filter(const Scanner &s, Bytes b)
            : p0(_mm512_set1_epi8(char(s.m_byte[0]))), p1(_mm512_set1_epi8(char(s.m_byte[1])))
            , k0(_mm512_set1_epi8(char(s.m_mask[0]))), k1(_mm512_set1_epi8(char(s.m_mask[1])))
            , a0(_mm512_set1_epi8(char(s.m_and[0]))), a1(_mm512_set1_epi8(char(s.m_and[1])))
            , s0(b + s.m_at[0]), s1(b + s.m_at[1])
        {
        }
        __attribute__((target("avx512f,avx512bw"))) quint64 bits(qint64 i) const
        {
            __m512i v0 = _mm512_loadu_si512(s0 + i);
            __m512i v1 = _mm512_loadu_si512(s1 + i);
            if constexpr (Mode == Masked) {
                v0 = _mm512_and_si512(v0, a0);
                v1 = _mm512_and_si512(v1, a1);
            }
            if constexpr (Mode != Plain)
                return _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(_mm512_or_si512(v0, k0), p0),
                                                   _mm512_or_si512(v1, k1), p1);
            return _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(v0, p0), v1, p1);
        }
        __m512i p0, p1, k0, k1, a0, a1;
        Bytes s0, s1;
    };

    // The forward loops call visit for each occurrence and return -1 once it says stop, or
    // the position where the plain loop goes on; the backward loops return -1 - i for the
    // last occurrence at i, or the end of the candidates left. They are inlined into the
    // functions below, so that each filter is compiled into a loop of its own instructions.
    //
    // The scan runs right behind the read, on bytes in the processor's cache: there a load
    // that straddles two cache lines costs almost twice one that does not. So the first
    // candidates are taken one by one until the first filter byte's loads begin on a line,
    // and two blocks are tested per step, with one branch for both.
    static constexpr quintptr CacheLine = 64;

    template<typename Visit>
    bool eachOneByOne(Bytes b, qint64 from, qint64 to, Visit &visit) const
    {
        for (qint64 i = from; i < to; ++i) {
            if (candidate(b + i) && occurs(b + i) && visit(i))
                return true;
        }
        return false;
    }

    template<typename Filter, typename Visit>
    __attribute__((always_inline)) qint64 forwardWith(const Filter &filter, Bytes b, qint64 count, Visit &visit) const
    {
        constexpr int W = Filter::Width;
        const quintptr first = quintptr(b) + quintptr(m_at[0]);
        qint64 i = std::min<qint64>(count, qint64((CacheLine - first % CacheLine) % CacheLine));
        if (eachOneByOne(b, 0, i, visit))
            return -1;
        for (; i + 2 * W <= count; i += 2 * W) {
            auto low = filter.bits(i);
            auto high = filter.bits(i + W);
            if (!(low | high))
                continue;
            for (; low; low &= low - 1) {
                const qint64 at = i + std::countr_zero(low);
                if (occurs(b + at) && visit(at))
                    return -1;
            }
            for (; high; high &= high - 1) {
                const qint64 at = i + W + std::countr_zero(high);
                if (occurs(b + at) && visit(at))
                    return -1;
            }
        }
        return i;
    }

    // The last occurrence among the candidates whose filter bits are set, from i on, or -1.
    template<typename Mask>
    qint64 lastOf(Bytes b, qint64 i, Mask bits) const
    {
        while (bits) {
            const int j = std::bit_width(bits) - 1;
            if (occurs(b + i + j))
                return i + j;
            bits &= ~(Mask(1) << j);
        }
        return -1;
    }

    template<typename Filter>
    __attribute__((always_inline)) qint64 backwardWith(const Filter &filter, Bytes b, qint64 count) const
    {
        constexpr int W = Filter::Width;
        // The top candidates one by one, down to where the loads begin on a line.
        const quintptr end = quintptr(b) + quintptr(m_at[0]) + quintptr(count);
        const qint64 top = std::max<qint64>(0, count - qint64(end % CacheLine));
        for (qint64 i = count - 1; i >= top; --i) {
            if (candidate(b + i) && occurs(b + i))
                return -1 - i;
        }
        qint64 rest = top;
        for (; rest >= 2 * W; rest -= 2 * W) {
            const qint64 i = rest - 2 * W;
            const auto low = filter.bits(i);
            const auto high = filter.bits(i + W);
            if (!(low | high))
                continue;
            qint64 at = lastOf(b, i + W, high);
            if (at < 0)
                at = lastOf(b, i, low);
            if (at >= 0)
                return -1 - at;
        }
        return rest;
    }

    // The candidates the filter passes (after the first ones, taken one by one until the
    // loads begin on a line), into out from out[n] on (n grows); returns where the plain
    // loop goes on. Two positions are written whatever the filter found (a block seldom
    // holds more, and then a loop writes the rest), and n grows by what it found.
    template<typename Filter>
    __attribute__((always_inline)) qint64 collectWith(const Filter &filter, Bytes b, qint64 count, quint32 *out,
                                                      qint64 &found) const
    {
        constexpr int W = Filter::Width;
        const quintptr first = quintptr(b) + quintptr(m_at[0]);
        qint64 i = std::min<qint64>(count, qint64((CacheLine - first % CacheLine) % CacheLine));
        qint64 n = found;
        for (qint64 k = 0; k < i; ++k) {
            out[n] = quint32(k);
            n += candidate(b + k) ? 1 : 0;
        }
        // The top bit keeps the count of trailing zeros defined once the bits run out; the
        // positions it gives lie past n and are written over.
        constexpr quint64 Top = quint64(1) << 63;
        auto note = [&](qint64 from, quint64 bits) {
            const qint64 passed = std::popcount(bits);
            quint32 *at = out + n;
            at[0] = quint32(from + __builtin_ctzll(bits | Top));
            bits &= bits - 1;
            at[1] = quint32(from + __builtin_ctzll(bits | Top));
            bits &= bits - 1;
            for (int k = 2; bits; ++k, bits &= bits - 1)
                at[k] = quint32(from + __builtin_ctzll(bits));
            n += passed;
        };
        // Two blocks a step: where occurrences are rare, one branch passes both.
        for (; i + 2 * W <= count; i += 2 * W) {
            const quint64 low = filter.bits(i);
            const quint64 high = filter.bits(i + W);
            if (!(low | high))
                continue;
            note(i, low);
            note(i + W, high);
        }
        found = n;
        return i;
    }

    enum FilterMode { Plain, Folded, Masked };
    FilterMode filterMode() const
    {
        if (m_and[0] != 0xff || m_and[1] != 0xff)
            return Masked;
        return m_mask[0] != 0 || m_mask[1] != 0 ? Folded : Plain;
    }

    template<typename Visit>
    qint64 forwardSse2(Bytes b, qint64 count, Visit &visit) const
    {
        switch (filterMode()) {
        case Masked: return forwardWith(Sse2Filter<Masked>(*this, b), b, count, visit);
        case Folded: return forwardWith(Sse2Filter<Folded>(*this, b), b, count, visit);
        default: return forwardWith(Sse2Filter<Plain>(*this, b), b, count, visit);
        }
    }
    qint64 backwardSse2(Bytes b, qint64 count) const
    {
        switch (filterMode()) {
        case Masked: return backwardWith(Sse2Filter<Masked>(*this, b), b, count);
        case Folded: return backwardWith(Sse2Filter<Folded>(*this, b), b, count);
        default: return backwardWith(Sse2Filter<Plain>(*this, b), b, count);
        }
    }
    template<typename Visit>
    __attribute__((target("avx2"))) qint64 forwardAvx2(Bytes b, qint64 count, Visit &visit) const
    {
        switch (filterMode()) {
        case Masked: return forwardWith(Avx2Filter<Masked>(*this, b), b, count, visit);
        case Folded: return forwardWith(Avx2Filter<Folded>(*this, b), b, count, visit);
        default: return forwardWith(Avx2Filter<Plain>(*this, b), b, count, visit);
        }
    }
    __attribute__((target("avx2"))) qint64 backwardAvx2(Bytes b, qint64 count) const
    {
        switch (filterMode()) {
        case Masked: return backwardWith(Avx2Filter<Masked>(*this, b), b, count);
        case Folded: return backwardWith(Avx2Filter<Folded>(*this, b), b, count);
        default: return backwardWith(Avx2Filter<Plain>(*this, b), b, count);
        }
    }
    template<typename Visit>
    __attribute__((target("avx512f,avx512bw"))) qint64 forwardAvx512(Bytes b, qint64 count, Visit &visit) const
    {
        switch (filterMode()) {
        case Masked: return forwardWith(Avx512Filter<Masked>(*this, b), b, count, visit);
        case Folded: return forwardWith(Avx512Filter<Folded>(*this, b), b, count, visit);
        default: return forwardWith(Avx512Filter<Plain>(*this, b), b, count, visit);
        }
    }
    __attribute__((target("avx512f,avx512bw"))) qint64 backwardAvx512(Bytes b, qint64 count) const
    {
        switch (filterMode()) {
        case Masked: return backwardWith(Avx512Filter<Masked>(*this, b), b, count);
        case Folded: return backwardWith(Avx512Filter<Folded>(*this, b), b, count);
        default: return backwardWith(Avx512Filter<Plain>(*this, b), b, count);
        }
    }
    qint64 collectSse2(Bytes b, qint64 count, quint32 *out, qint64 &n) const
    {
        switch (filterMode()) {
        case Masked: return collectWith(Sse2Filter<Masked>(*this, b), b, count, out, n);
        case Folded: return collectWith(Sse2Filter<Folded>(*this, b), b, count, out, n);
        default: return collectWith(Sse2Filter<Plain>(*this, b), b, count, out, n);
        }
    }
    __attribute__((target("avx2"))) qint64 collectAvx2(Bytes b, qint64 count, quint32 *out, qint64 &n) const
    {
        switch (filterMode()) {
        case Masked: return collectWith(Avx2Filter<Masked>(*this, b), b, count, out, n);
        case Folded: return collectWith(Avx2Filter<Folded>(*this, b), b, count, out, n);
        default: return collectWith(Avx2Filter<Plain>(*this, b), b, count, out, n);
        }
    }
    __attribute__((target("avx512f,avx512bw"))) qint64 collectAvx512(Bytes b, qint64 count, quint32 *out,
                                                                     qint64 &n) const
    {
        switch (filterMode()) {
        case Masked: return collectWith(Avx512Filter<Masked>(*this, b), b, count, out, n);
        case Folded: return collectWith(Avx512Filter<Folded>(*this, b), b, count, out, n);
        default: return collectWith(Avx512Filter<Plain>(*this, b), b, count, out, n);
        }
    }
#endif

    Bytes m_pattern;
    qsizetype m_length;
    bool m_matchCase;
    bool m_hasNonZero = false;
    bool m_filterIsWhole = false;
    bool m_overlapsItself = false;
    qsizetype m_word = 0; // 2, 4 or 8 for a pattern of 3 to 16 bytes, compared as words
    quint64 m_head = 0;   // its first and its last word
    quint64 m_last = 0;
    qsizetype m_at[2] = {0, 0};
    uchar m_byte[2] = {0, 0};
    uchar m_mask[2] = {0, 0};
    uchar m_and[2] = {0xff, 0xff};
    std::shared_ptr<const Wild> m_wild; // shared by copies, which compare the same way
};

// The pieces of the chunks of a plan: as long as the reads allow, never longer than a chunk.
qint64 pieceLength(const Options &options, const ChunkPlan &plan)
{
    return std::clamp<qint64>(options.readLength, 1, std::max<qint64>(1, plan.largestChunk()));
}

} // namespace

Vectors widestVectors()
{
#ifdef MORVANEX_X86_VECTORS
    // What the processor offers and the system saves the registers of.
    static const Vectors widest = __builtin_cpu_supports("avx512bw") ? Vectors::Avx512
        : __builtin_cpu_supports("avx2")                            ? Vectors::Avx2
                                                                    : Vectors::Sse2;
    return widest;
#else
    return Vectors::None;
#endif
}

void limitVectors(Vectors widest)
{
    vectorLimit.store(widest, std::memory_order_relaxed);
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
    ChunkPlan plan(ranges, options.chunkLength, scanDirection(direction));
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
        found.status = forEachPiece(read, chunk, piece, tail, scanDirection(direction), buffers[worker],
                                    [&](qint64 first, Bytes bytes, qint64 count) {
            const qint64 i = direction == Direction::Forward ? scanner.forward(bytes, count)
                                                             : scanner.backward(bytes, count);
            if (i >= 0)
                found.offset = first + i;
            return i < 0;
        });
        return found;
    };
    const RunEnd end = runChunks<Found>(plan, work, plan.total() > options.chunkLength, ChunkScan::ScanAhead,
                                        options.progress, &result.status, [&](const Chunk &, const Found &found) {
        result.offset = found.offset;
        return found.offset < 0;
    });
    result.cancelled = end == RunEnd::Cancelled;
    return result;
}

FindAllResult findAll(const ChunkReader &read, qint64 size, const SearchPattern &pattern, const HitSink &take,
                      const Options &options)
{
    FindAllResult result;
    const Scanner scanner(pattern);
    const qsizetype length = scanner.length();
    if (length <= 0 || size < length || options.chunkLength <= 0)
        return result;
    ChunkPlan plan({{0, size - length}}, options.chunkLength, ChunkScan::Direction::Forward);
    const qsizetype tail = length - 1;
    const qint64 piece = pieceLength(options, plan);
    const PieceBuffers buffers(piece, tail);
    std::unique_ptr<quint32[]> positions[2]; // each worker's
    for (auto &p : positions)
        p = std::make_unique_for_overwrite<quint32[]>(size_t(piece + 4));
    const DataFinder nextData = scanner.hasNonZero() ? options.nextData : DataFinder();

    // A chunk's hits in order; a failed read is handed back as an outcome of its own, so
    // that the hits of the chunks before it are kept and the failure's place is known.
    struct Hits {
        IoStatus status; // always ok: see failure
        IoStatus failure;
        qint64 failedAt = -1;
        std::vector<qint64> offsets;
    };
    auto work = [&](const Chunk &chunk, int worker) {
        Hits hits;
        if (inHole(nextData, chunk, tail))
            return hits;
        quint32 *at = positions[worker].get();
        const ChunkReader reading = [&](qint64 offset, char *buffer, qint64 count) {
            const ReadResult got = read(offset, buffer, count);
            if (!got.ok())
                hits.failedAt = offset;
            return got;
        };
        hits.failure = forEachPiece(reading, chunk, piece, tail, ChunkScan::Direction::Forward, buffers[worker],
                                    [&](qint64 first, Bytes bytes, qint64 count) {
            const qint64 n = scanner.checkedAll(bytes, at, scanner.candidatesAll(bytes, count, at));
            const size_t had = hits.offsets.size();
            hits.offsets.resize(had + size_t(n));
            qint64 *to = hits.offsets.data() + had;
            for (qint64 k = 0; k < n; ++k)
                to[k] = first + at[k];
            return true;
        });
        return hits;
    };
    IoStatus unused;
    const RunEnd end = runChunks<Hits>(plan, work, plan.total() > options.chunkLength, ChunkScan::ScanAhead,
                                       options.progress, &unused, [&](const Chunk &, const Hits &hits) {
        if (!hits.offsets.empty()) {
            result.count += qint64(hits.offsets.size());
            if (take && !take(hits.offsets.data(), qint64(hits.offsets.size())))
                result.stopped = true;
        }
        if (!hits.failure.ok()) {
            result.status = hits.failure;
            result.failedAt = hits.failedAt;
            return false;
        }
        return !result.stopped;
    });
    result.cancelled = end == RunEnd::Cancelled;
    return result;
}

namespace {

// Bytes a Replace All changes: neighbouring occurrences with the bytes between them, the
// whole written back with one call.
struct Span {
    qint64 offset = 0; // in the document
    qint64 length = 0;
    qint64 count = 0;  // occurrences replaced in it
    const char *bytes = nullptr;
};

// Unchanged bytes between two occurrences closer than this are written with them, so
// that close occurrences cost one write.
constexpr qint64 JoinGap = 4096;

// The replacement, put over an occurrence with stores of a size known in advance rather
// than a call per occurrence.
class Replacement
{
public:
    Replacement(const QByteArray &bytes, qsizetype length) : m_bytes(bytes.constData()), m_length(length)
    {
        const qsizetype word = length >= 8 ? 8 : length >= 4 ? 4 : length >= 2 ? 2 : 1;
        if (length <= 16) {
            std::memcpy(m_head, m_bytes, size_t(word));
            std::memcpy(m_last, m_bytes + length - word, size_t(word));
        }
    }

    const char *bytes() const { return m_bytes; }

    // Writes the replacement's length bytes at to, and nothing else.
    void put(char *to) const
    {
        if (m_length >= 8 && m_length <= 16) {
            std::memcpy(to, m_head, 8);
            std::memcpy(to + m_length - 8, m_last, 8);
        } else if (m_length >= 4 && m_length < 8) {
            std::memcpy(to, m_head, 4);
            std::memcpy(to + m_length - 4, m_last, 4);
        } else if (m_length >= 2 && m_length < 4) {
            std::memcpy(to, m_head, 2);
            std::memcpy(to + m_length - 2, m_last, 2);
        } else if (m_length == 1) {
            *to = *m_bytes;
        } else {
            std::memcpy(to, m_bytes, size_t(m_length));
        }
    }

private:
    const char *m_bytes;
    qsizetype m_length;
    char m_head[8] = {};
    char m_last[8] = {};
};

// A pattern of 3 to 16 bytes, or its replacement, as two words of a known width that may
// overlap: compared and put with two loads or stores each, where occurrences abound.
template<typename Word>
struct TwoWords {
    TwoWords(const char *bytes, qsizetype length) : lastAt(length - qsizetype(sizeof(Word)))
    {
        std::memcpy(&head, bytes, sizeof head);
        std::memcpy(&last, bytes + lastAt, sizeof last);
    }
    bool at(const char *bytes) const
    {
        Word a, b;
        std::memcpy(&a, bytes, sizeof a);
        std::memcpy(&b, bytes + lastAt, sizeof b);
        return a == head && b == last;
    }
    void put(char *to) const
    {
        std::memcpy(to, &head, sizeof head);
        std::memcpy(to + lastAt, &last, sizeof last);
    }
    Word head, last;
    qsizetype lastAt;
};

// The spans of one unit, made in the buffer the unit was read into: the candidates at
// positions[0, count) from offset first on, found by a scan that has compared the
// document as it was, get the replacement (put) where they are occurrences (occurs). They
// are replaced in order, so that a later replacement goes over the end of an earlier one
// it overlaps. An occurrence costs one small copy, no allocation and no call; occurs and
// put are values the loop holds, not objects a store into the buffer might change.
//
// Checked: a candidate is compared in full here, in the same pass, which is right only
// when occurrences cannot overlap: then a candidate inside the occurrence replaced last
// is none, and every other one still holds its bytes as read.
template<bool Checked, typename Occurs, typename Put>
void makeSpans(std::vector<Span> &spans, char *buffer, qint64 first, const quint32 *positions, qint64 count,
               qsizetype length, const Occurs occurs, const Put put)
{
    qint64 begin = 0;          // in the buffer, of the span being made
    qint64 end = -JoinGap - 1; // of the last occurrence replaced
    qint64 occurrences = 0;    // in the span being made
    for (qint64 k = 0; k < count; ++k) {
        const qint64 at = positions[k];
        if constexpr (Checked) {
            if (at < end || !occurs(buffer + at))
                continue;
        }
        put(buffer + at);
        if (at - end > JoinGap) {
            if (occurrences > 0)
                spans.push_back(Span{first + begin, end - begin, occurrences, buffer + begin});
            begin = at;
            occurrences = 0;
        }
        end = at + length; // occurrences come in order and are as long as each other
        ++occurrences;
    }
    if (occurrences > 0)
        spans.push_back(Span{first + begin, end - begin, occurrences, buffer + begin});
}

// A pattern compared with Match Case on, in one pass, with words of its width.
template<typename Word>
void makeSpansOfWords(std::vector<Span> &spans, char *buffer, qint64 first, const quint32 *positions, qint64 count,
                      const char *pattern, const char *replacement, qsizetype length)
{
    const TwoWords<Word> occurrence(pattern, length);
    const TwoWords<Word> replacing(replacement, length);
    makeSpans<true>(spans, buffer, first, positions, count, length,
                    [occurrence](const char *at) { return occurrence.at(at); },
                    [replacing](char *to) { replacing.put(to); });
}

// The occurrences among a unit's candidates replaced and their spans made, in one pass
// over the candidates where that is right, in two otherwise.
void replaceCandidates(std::vector<Span> &spans, char *buffer, qint64 first, quint32 *positions, qint64 count,
                       const Scanner &scanner, const Replacement &replacement, qsizetype length)
{
    const auto put = [replacement](char *to) { replacement.put(to); };
    if (scanner.hasWildcards()) {
        // The bits under a wildcard keep the value the document had when the run started,
        // also where an earlier occurrence overlapping this one has been replaced.
        const qint64 kept = scanner.checkedAll(reinterpret_cast<Bytes>(buffer), positions, count);
        if (kept == 0)
            return;
        thread_local std::vector<char> original;
        original.assign(buffer, buffer + positions[kept - 1] + length);
        const uchar *keep = scanner.comparedBits();
        const char *bytes = replacement.bytes();
        const char *was = original.data();
        makeSpans<false>(spans, buffer, first, positions, kept, length, nullptr,
                         [keep, bytes, length, was, buffer](char *to) {
            const char *from = was + (to - buffer);
            for (qsizetype k = 0; k < length; ++k)
                to[k] = char((uchar(from[k]) & ~keep[k]) | (uchar(bytes[k]) & keep[k]));
        });
    } else if (scanner.filterIsWhole()) {
        makeSpans<false>(spans, buffer, first, positions, count, length, nullptr, put);
    } else if (scanner.overlapsItself()) {
        const qint64 kept = scanner.checkedAll(reinterpret_cast<Bytes>(buffer), positions, count);
        makeSpans<false>(spans, buffer, first, positions, kept, length, nullptr, put);
    } else if (scanner.matchCase() && length >= 3 && length <= 16) {
        const char *pattern = scanner.pattern();
        const char *bytes = replacement.bytes();
        if (length < 4)
            makeSpansOfWords<quint16>(spans, buffer, first, positions, count, pattern, bytes, length);
        else if (length < 8)
            makeSpansOfWords<quint32>(spans, buffer, first, positions, count, pattern, bytes, length);
        else
            makeSpansOfWords<quint64>(spans, buffer, first, positions, count, pattern, bytes, length);
    } else {
        const Scanner checking = scanner;
        makeSpans<true>(spans, buffer, first, positions, count, length,
                        [&checking](const char *at) { return checking.matches(reinterpret_cast<Bytes>(at)); },
                        put);
    }
}

// The writes of a Replace All, made in the document's order. A unit's spans are written
// by the thread that worked on it, from the buffer it was read into while its bytes are
// still in that processor's cache, once every unit before it is written. A unit with
// nothing to write does not wait for its turn: the thread that writes the unit before it
// passes it. The bytes of a unit's last occurrences that reach past its end wait for the
// next unit: it has read them as they were by then. After a failure in the document's
// order (a read or a write), nothing more is written.
class OrderedWrites
{
    static inline const unsigned s_processors = std::thread::hardware_concurrency();

    static void pause()
    {
#ifdef MORVANEX_X86_VECTORS
        _mm_pause();
#endif
    }

public:
    explicit OrderedWrites(const ChunkWriter &write) : m_write(write) {}

    // Unit has been read (with status read) and its spans found.
    void done(const Chunk &unit, const IoStatus &read, const std::vector<Span> &spans)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        auto myTurn = [&] { return !m_writing && m_next == unit.first; };
        if (!myTurn()) {
            if (spans.empty()) {
                // Nothing to write: it only has to be passed in order.
                m_units[unit.first] = Unit{unit.first + unit.count, read};
                return;
            }
            // The unit before is being read or written: its turn comes soon, and writing
            // from the buffer beats copying. It comes within a unit's time, mostly sooner:
            // for so short a wait, going to sleep and being woken costs more than the
            // wait itself, so the thread watches for it a while first; on a single
            // processor that would only keep the other thread from running.
            if (s_processors > 1) {
                lock.unlock();
                const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
                for (int spins = 1; m_turnOf.load(std::memory_order_acquire) != unit.first; ++spins) {
                    pause();
                    if (spins % 64 == 0 && std::chrono::steady_clock::now() > until)
                        break;
                }
                lock.lock();
            }
            m_turn.wait(lock, myTurn);
        }
        m_writing = true;
        m_turnOf.store(-1, std::memory_order_relaxed);
        lock.unlock();
        write(unit.first + unit.count, read, spans.data(), spans.size());
        lock.lock();
        m_next = unit.first + unit.count;
        // The units done meanwhile that follow, in order.
        for (auto next = m_units.find(m_next); next != m_units.end(); next = m_units.find(m_next)) {
            const Unit waiting = next->second;
            m_units.erase(next);
            lock.unlock();
            write(waiting.end, waiting.read, nullptr, 0);
            lock.lock();
            m_next = waiting.end;
        }
        m_writing = false;
        m_turnOf.store(m_next, std::memory_order_release);
        lock.unlock();
        m_turn.notify_all();
    }

    // After the last unit (or a Cancel), when no thread works on a unit any more: what
    // still waits is written.
    void finish()
    {
        std::vector<Span> none;
        write(std::numeric_limits<qint64>::max(), IoStatus(), none.data(), 0);
    }

    bool stopped()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_stopped;
    }

    // Once every write is over.
    void report(ReplaceResult *result) const
    {
        result->count = m_count;
        result->wrote = m_wrote;
        result->status = m_status;
        result->failedWriting = m_failedWriting;
    }

private:
    // Bytes kept for a later write.
    struct Owned {
        qint64 offset;
        qint64 count;
        std::vector<char> bytes;
    };
    // A unit with nothing to write, done before the units before it.
    struct Unit {
        qint64 end = 0;
        IoStatus read;
    };

    // Writes what waits from the units before and the spans of a unit that ends at below,
    // below it; keeps the rest for the next unit. Runs on one thread at a time.
    void write(qint64 below, const IoStatus &read, const Span *spans, size_t count)
    {
        // A span that overlaps the end of the one before it is written after it, so its
        // bytes win there, as the later occurrence's do.
        while (!m_carried.empty() && m_carried.front().offset < below) {
            Owned &carried = m_carried.front();
            const qint64 length = std::min<qint64>(below - carried.offset, qint64(carried.bytes.size()));
            if (!writeSpan(carried.offset, carried.bytes.data(), length, carried.count))
                return;
            if (length == qint64(carried.bytes.size())) {
                m_carried.pop_front();
            } else {
                carried.bytes.erase(carried.bytes.begin(), carried.bytes.begin() + length);
                carried.offset += length;
                carried.count = 0;
            }
        }
        for (size_t i = 0; i < count; ++i) {
            const Span &span = spans[i];
            const qint64 length = std::clamp<qint64>(below - span.offset, 0, span.length);
            if (length > 0 && !writeSpan(span.offset, span.bytes, length, span.count))
                return;
            if (length < span.length) {
                const char *rest = span.bytes + length;
                m_carried.push_back(
                    Owned{span.offset + length, length > 0 ? 0 : span.count, {rest, rest + (span.length - length)}});
            }
        }
        if (!read.ok())
            stop(read, false);
    }

    // An occurrence counts as replaced once the write of its span's first bytes succeeded.
    bool writeSpan(qint64 offset, const char *bytes, qint64 length, qint64 count)
    {
        if (stopped())
            return false;
        const IoStatus written = m_write(offset, bytes, length);
        if (!written.ok()) {
            stop(written, true);
            return false;
        }
        m_wrote = true;
        m_count += count;
        return true;
    }

    void stop(const IoStatus &why, bool writing)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopped)
            return;
        m_stopped = true;
        m_status = why;
        m_failedWriting = writing;
    }

    const ChunkWriter &m_write;
    std::mutex m_mutex;
    std::condition_variable m_turn;
    // Under m_mutex:
    qint64 m_next = 0;              // where the first unit not yet written begins
    bool m_writing = false;         // a thread writes
    std::atomic<qint64> m_turnOf{0}; // m_next while no thread writes, else -1; read unlocked
    std::map<qint64, Unit> m_units; // done, waiting for the units before them
    bool m_stopped = false;
    IoStatus m_status;
    bool m_failedWriting = false;
    // Of the thread that writes:
    std::deque<Owned> m_carried; // bytes past the end of the unit last written
    bool m_wrote = false;
    qint64 m_count = 0;
};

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
    // The document is worked on in units of one read, so that the bytes changed in a unit
    // are still in the processor's cache when they are written back. Progress and Cancel
    // keep their step of a chunk.
    // A unit's occurrences are noted by their place in it.
    const qint64 unit = std::clamp<qint64>(options.readLength, 1, std::min<qint64>(options.chunkLength, 1 << 30));
    ChunkPlan plan({{0, size - length}}, unit, ChunkScan::Direction::Forward);
    const PieceBuffers buffers(unit, tail);
    const qint64 largest = plan.largestChunk();
    std::unique_ptr<quint32[]> positions[2]; // each worker's
    for (auto &p : positions)
        p = std::make_unique_for_overwrite<quint32[]>(size_t(largest + 4));
    const Replacement replacing(replacement, length);
    Progress progress;
    if (options.progress) {
        progress = [&options, reported = qint64(0)](qint64 done, qint64 total) mutable {
            if (done / options.chunkLength == reported / options.chunkLength)
                return true;
            reported = done;
            return options.progress(done, total);
        };
    }
    const DataFinder nextData = scanner.hasNonZero() ? options.nextData : DataFinder();

    // The occurrences of a unit are found in the document as it was before the run: a
    // byte is written only once every unit that reads it has been read, so no unit ever
    // sees a byte the run wrote.
    OrderedWrites writes(write);
    struct Changes {
        IoStatus status;
    };
    auto work = [&](const Chunk &chunk, int worker) {
        Changes changes;
        std::vector<Span> spans;
        if (!inHole(nextData, chunk, tail)) {
            // A unit is one piece: its bytes stay in the buffer until they are written.
            changes.status = forEachPiece(read, chunk, unit, tail, ChunkScan::Direction::Forward, buffers[worker],
                                          [&](qint64 first, Bytes bytes, qint64 count) {
                const qint64 found = scanner.candidatesAll(bytes, count, positions[worker].get());
                replaceCandidates(spans, buffers[worker], first, positions[worker].get(), found, scanner, replacing,
                                  length);
                return true;
            });
        }
        writes.done(chunk, changes.status, spans);
        return changes;
    };
    IoStatus readFailure; // the writes keep the first failure in the document's order
    // Units are small and a run stops only on a failure: the helper may take a few ahead,
    // so that it seldom waits for the caller, who hands the outcomes back.
    const RunEnd end = runChunks<Changes>(plan, work, plan.total() > options.chunkLength, 6, progress,
                                          &readFailure,
                                          [&](const Chunk &, const Changes &) { return !writes.stopped(); });
    writes.finish();
    writes.report(&result);
    result.cancelled = end == RunEnd::Cancelled;
    return result;
}

} // namespace SearchEngine
