// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <functional>
#include <vector>

#include "core/document/document.h"
#include "core/search/search_engine.h"

// The runs of printable characters in a document, as binutils' `strings -a -n N` lists
// them (and `-el` for UTF-16LE): a character is printable when it is 0x20-0x7e or a tab
// (for UTF-16LE, a pair of bytes whose high byte is 0); a run of at least N of them is
// listed, also one that reaches the end of the range. After a UTF-16LE character that is
// not printable the next run is looked for from the byte after that character's first byte,
// as strings does.
namespace StringsScan {

enum class Encoding { Ascii, Utf16le };

// Runs of a range, handed over in increasing order of their offsets, a batch at a time:
// offsets[i] and lengths[i] (in bytes). false stops the run.
using RunSink = std::function<bool(const qint64 *offsets, const qint32 *lengths, qint64 count)>;

// The scanner itself, fed the bytes of a range in order.
class Scanner
{
public:
    Scanner(Encoding encoding, int minimum);
    // bytes are the next count bytes of the range, the first at offset.
    void feed(const uchar *bytes, qint64 count, qint64 offset);
    // The range ends: a run that reaches its end is listed.
    void finish();

    // The runs found since the last take.
    std::vector<qint64> offsets;
    std::vector<qint32> lengths;

private:
    void emitRun(qint64 start, qint64 bytes);

    Encoding m_encoding;
    qint64 m_minimum;
    qint64 m_start = 0;  // the candidate run's first byte
    qint64 m_chars = 0;  // its printable characters so far
    int m_low = -1;      // UTF-16LE: the first byte of the character being read
};

struct Result {
    qint64 count = 0;
    IoStatus status;
    qint64 failedAt = -1;
    bool cancelled = false;
    bool failed() const { return !status.ok(); }
};

// Lists the runs in [from, to) of the bytes read reads. progress is asked every
// chunkLength bytes.
Result scan(const ChunkReader &read, qint64 from, qint64 to, Encoding encoding, int minimum, const RunSink &take,
            const SearchEngine::Progress &progress = {}, qint64 chunkLength = SearchEngine::FileChunkLength);

} // namespace StringsScan
