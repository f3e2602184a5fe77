#include "io/zero_scan.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace ZeroScan {

qint64 firstNonZero(const char *data, qint64 length)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    qint64 i = 0;
    // Runs of zeros are passed 64 bytes at a time: eight words or-ed together, which the
    // compiler turns into a few vector instructions.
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
                   qint64 chunkLength, const DataFinder &nextData)
{
    Result result;
    if (size <= 0 || chunkLength <= 0)
        return result;
    start = std::clamp<qint64>(start, 0, size);
    pageStart = std::clamp<qint64>(pageStart, 0, start);

    const auto buffer = std::make_unique_for_overwrite<char[]>(size_t(std::min(chunkLength, size)));
    bool wrapped = false; // the scan has passed the end and goes on from offset 0
    qint64 chunkStart = start;
    for (;;) {
        // Before the wrap a chunk ends at the end of the document at the latest, after it
        // at the first byte of the page in view.
        const qint64 chunkEnd = std::min(chunkStart + std::min(chunkLength, size - chunkStart),
                                         wrapped ? pageStart : size);
        const qint64 readStart = nextData ? std::clamp(nextData(chunkStart), chunkStart, chunkEnd) : chunkStart;
        if (chunkEnd > readStart) {
            const ReadResult got = read(readStart, buffer.get(), chunkEnd - readStart);
            if (!got.ok()) {
                result.status = got.status;
                return result;
            }
            const qint64 i = firstNonZero(buffer.get(), std::min(got.count, chunkEnd - readStart));
            if (i >= 0) {
                result.offset = readStart + i;
                return result;
            }
        }
        qint64 next = chunkEnd;
        if (!wrapped && next >= size) {
            wrapped = true;
            next = 0;
        }
        if (wrapped && next >= pageStart)
            return result;
        chunkStart = next;
    }
}

} // namespace ZeroScan
