// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <functional>

#include "core/document/document.h"

// The skip-zero scan: the first byte that is not 0, from the caret on.
namespace ZeroScan {

// Bytes of a file in a chunk: two chunks are read and looked at at once, each in pieces
// of PieceLength bytes, looked at while the read has just left them in the processor's
// cache.
inline constexpr qint64 FileChunkLength = 6666666;
inline constexpr qint64 PieceLength = 512 * 1024;

// Index of the first byte in data[0, length) that is not 0, or -1 when all are 0.
qint64 firstNonZero(const char *data, qint64 length);

struct Result {
    qint64 offset = -1; // the byte found; -1 when there is none
    IoStatus status;    // a failed read ends the scan
    bool cancelled = false; // progress said stop
    bool failed() const { return !status.ok(); }
};

// Scans a document of size bytes in chunks of chunkLength, from start to the end and
// then, wrapping, from offset 0 up to pageStart, the first byte of the page in view; the
// first byte found in that order is the result.
// The bytes from pageStart up to start (the page in view before the caret) are never
// looked at. A failed read ends the scan. What nextData says holds zeros only (the holes
// of a sparse file) is not read. progress, asked between chunks, may cancel the scan.
Result findNonZero(const ChunkReader &read, qint64 size, qint64 start, qint64 pageStart,
                   qint64 chunkLength = FileChunkLength, const DataFinder &nextData = {},
                   const std::function<bool(qint64 done, qint64 total)> &progress = {});

} // namespace ZeroScan
