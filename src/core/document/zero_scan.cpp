// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document/zero_scan.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/document/chunk_scan.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace ZeroScan {

namespace {

#if defined(__x86_64__) || defined(__i386__)
// The length of the leading run of 256-byte blocks of zeros at bytes, looked at with
// AVX-512 where the processor has it; the rest is left to the loop below.
__attribute__((target("avx512f,avx512bw"))) qint64 zeroBlocksAvx512(const unsigned char *bytes, qint64 length)
{
    qint64 i = 0;
    for (; i + 256 <= length; i += 256) {
        const __m512i a = _mm512_loadu_si512(bytes + i);
        const __m512i b = _mm512_loadu_si512(bytes + i + 64);
        const __m512i c = _mm512_loadu_si512(bytes + i + 128);
        const __m512i d = _mm512_loadu_si512(bytes + i + 192);
        if (_mm512_test_epi64_mask(_mm512_or_si512(_mm512_or_si512(a, b), _mm512_or_si512(c, d)),
                                   _mm512_set1_epi64(-1)) != 0)
            break;
    }
    return i;
}

qint64 zeroBlocks(const unsigned char *bytes, qint64 length)
{
    static const bool avx512 = __builtin_cpu_supports("avx512bw");
    return avx512 ? zeroBlocksAvx512(bytes, length) : 0;
}
#else
qint64 zeroBlocks(const unsigned char *, qint64)
{
    return 0;
}
#endif

} // namespace

qint64 firstNonZero(const char *data, qint64 length)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    qint64 i = zeroBlocks(bytes, length);
    // Then runs of zeros are passed 64 bytes at a time: eight words or-ed together, which
    // the compiler turns into a few vector instructions.
    for (; i + 64 <= length; i += 64) {
        quint64 w[8];
        std::memcpy(w, bytes + i, sizeof w);
        if ((w[0] | w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7]) != 0)
            break;
    }
    for (; i + 8 <= length; i += 8) {
        quint64 w;
        std::memcpy(&w, bytes + i, sizeof w);
        if (w != 0)
            break;
    }
    for (; i < length; ++i) {
        if (bytes[i] != 0)
            return i;
    }
    return -1;
}

Result findNonZero(const ChunkReader &read, qint64 size, qint64 start, qint64 pageStart,
                   qint64 chunkLength, const DataFinder &nextData,
                   const std::function<bool(qint64 done, qint64 total)> &progress)
{
    Result result;
    if (size <= 0 || chunkLength <= 0)
        return result;
    start = std::clamp<qint64>(start, 0, size);
    pageStart = std::clamp<qint64>(pageStart, 0, start);

    // From the caret to the end, then, wrapping, from the start of the document up to the
    // page in view.
    std::vector<ChunkScan::ChunkPlan::Range> ranges{{start, size - 1}};
    if (pageStart > 0)
        ranges.push_back({0, pageStart - 1});
    ChunkScan::ChunkPlan plan(ranges, chunkLength, ChunkScan::Direction::Forward);
    const qint64 piece = std::clamp<qint64>(PieceLength, 1, std::max<qint64>(1, plan.largestChunk()));
    const ChunkScan::PieceBuffers buffers(piece, 0);
    struct Found {
        IoStatus status;
        qint64 offset = -1;
    };
    auto work = [&](const ChunkScan::Chunk &chunk, int worker) {
        Found found;
        // What lies before the next data of a sparse file is zeros: it is not read.
        const qint64 end = chunk.first + chunk.count;
        const qint64 from = nextData ? std::clamp(nextData(chunk.first), chunk.first, end) : chunk.first;
        if (from >= end)
            return found;
        found.status = ChunkScan::forEachPiece(read, ChunkScan::Chunk{from, end - from}, piece, 0,
                                               ChunkScan::Direction::Forward, buffers[worker],
                                               [&](qint64 first, ChunkScan::Bytes bytes, qint64 count) {
            const qint64 i = firstNonZero(reinterpret_cast<const char *>(bytes), count);
            if (i >= 0)
                found.offset = first + i;
            return i < 0;
        });
        return found;
    };
    const ChunkScan::RunEnd end = ChunkScan::runChunks<Found>(
        plan, work, plan.total() > chunkLength, ChunkScan::ScanAhead, progress, &result.status,
        [&](const ChunkScan::Chunk &, const Found &found) {
            result.offset = found.offset;
            return found.offset < 0;
        });
    result.cancelled = end == ChunkScan::RunEnd::Cancelled;
    return result;
}

} // namespace ZeroScan
