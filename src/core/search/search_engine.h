// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <functional>

#include "core/document/document.h"
#include "core/search/search_pattern.h"

// Finding a pattern in a document read in chunks, and replacing every occurrence of it.
// No widget here: the dialogs turn the results into a shown match or a message.
namespace SearchEngine {

// Candidate positions in a chunk, the step of a run's progress and Cancel; two chunks are
// worked on at once. A chunk covers the pattern length - 1 bytes that follow its last
// candidate, so an occurrence across a chunk end is found.
inline constexpr qint64 FileChunkLength = 6666666;
// Candidates read at a time within a chunk: a piece small enough to be scanned (and, by
// Replace All, written back) while the read has just left it in the processor's cache.
inline constexpr qint64 ReadLength = 512 * 1024;

// Writes all length bytes at offset.
using ChunkWriter = std::function<IoStatus(qint64 offset, const char *data, qint64 length)>;
// Called between chunks with the bytes examined so far and in all; false stops the run.
using Progress = std::function<bool(qint64 done, qint64 total)>;

enum class Direction { Forward, Backward };

struct Options {
    qint64 chunkLength = FileChunkLength;
    qint64 readLength = ReadLength;
    Progress progress;
    // Where data lies: a run skips holes when the pattern has a byte other than 0.
    DataFinder nextData;
};

// The vector instructions the scan runs on, narrowest first.
enum class Vectors { None, Sse2, Avx2, Avx512 };
// The widest the processor offers (None where the scan has no vector loop).
Vectors widestVectors();
// Keeps the scan to vectors no wider than widest, so that the tests run every loop of it.
void limitVectors(Vectors widest);

// The first (Forward) or last (Backward) candidate i in [0, count) with an occurrence at
// bytes + i, or -1. bytes holds count + pattern.length - 1 bytes.
qint64 findIn(const char *bytes, qint64 count, const SearchPattern &pattern, Direction direction);

// The offset a search starts from: the byte at page index index of the page whose first
// row is firstRow.
inline qint64 startOffset(qint64 firstRow, int bytesPerRow, qint64 index)
{
    return firstRow * bytesPerRow + index;
}

struct Result {
    qint64 offset = -1;     // the occurrence found; -1 when there is none
    IoStatus status;        // a failed read ends the search
    bool cancelled = false; // progress asked to stop
    bool failed() const { return !status.ok(); }
};

// The nearest occurrence from start in the direction, wrapping around the document once.
// Forward: the candidates start, start + 1, ... to the last one, then 0, 1, ... (when fewer
// than pattern.length bytes follow start, from 0 at once). Backward: start - length,
// start - length - 1, ... to 0, then from the last candidate down. An occurrence lies
// wholly inside the document; an empty pattern finds nothing.
Result find(const ChunkReader &read, qint64 size, qint64 start, const SearchPattern &pattern,
            Direction direction, const Options &options = {});

// Hands over hits in increasing order, a batch at a time, on the caller's thread; false
// stops the run.
using HitSink = std::function<bool(const qint64 *offsets, qint64 count)>;

struct FindAllResult {
    qint64 count = 0;       // hits handed over
    IoStatus status;        // a failed read ends the run; the hits before it are handed over
    qint64 failedAt = -1;   // the offset of the read that failed
    bool cancelled = false; // progress asked to stop
    bool stopped = false;   // the sink asked to stop
    bool failed() const { return !status.ok(); }
};

// Every offset from 0 to the end at which the pattern occurs wholly inside the document,
// overlapping occurrences included, handed to take as the chunks are done.
FindAllResult findAll(const ChunkReader &read, qint64 size, const SearchPattern &pattern, const HitSink &take,
                      const Options &options = {});

struct ReplaceResult {
    qint64 count = 0;          // occurrences replaced (the write of their first bytes succeeded)
    bool wrote = false;        // at least one write succeeded
    IoStatus status;           // a failed read or write ends the run
    bool failedWriting = false; // the failure was a write's
    bool cancelled = false;
    bool failed() const { return !status.ok(); }
};

// Replaces every occurrence of pattern, from offset 0 to the end, by replacement (of the
// same length). Occurrences are those of the document as it was when the run started:
// overlapping ones are all replaced, in increasing order, a later one overwriting the end
// of an earlier one, and bytes the run wrote are never matched. Changed bytes are written
// back in runs, not one write per occurrence, in the document's order: after a failed
// write nothing beyond it has changed.
ReplaceResult replaceAll(const ChunkReader &read, const ChunkWriter &write, qint64 size,
                         const SearchPattern &pattern, const QByteArray &replacement,
                         const Options &options = {});

} // namespace SearchEngine
