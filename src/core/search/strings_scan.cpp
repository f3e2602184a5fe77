// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/search/strings_scan.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

namespace StringsScan {

namespace {

// Finds runs of printable characters by reading a range piece by piece and passing each piece to a
// scanner that keeps its unfinished run between calls. Pieces must therefore arrive in order and
// without gaps, so that a run crossing a boundary comes out whole. Finished runs collect in two
// parallel vectors, which the scan loop hands to the sink and empties between chunks and when it
// ends. A run still open at the end of the data is listed only by the finishing call, which has to
// come before the last handover.
constexpr std::array<bool, 256> makePrintable()
{
    std::array<bool, 256> p{};
    for (int c = 0x20; c < 0x7f; ++c)
        p[size_t(c)] = true;
    p['\t'] = true;
    return p;
}
constexpr std::array<bool, 256> Printable = makePrintable();

// Bytes read at a time.
constexpr qint64 PieceLength = 1 << 20;

} // namespace

Scanner::Scanner(Encoding encoding, int minimum) : m_encoding(encoding), m_minimum(std::max(1, minimum)) {}

void Scanner::emitRun(qint64 start, qint64 bytes)
{
    // The two vectors grow together, so one index serves both. A run too long for 32 bits keeps
    // its exact offset, but its length is capped at 2147483647.
    offsets.push_back(start);
    lengths.push_back(qint32(std::min<qint64>(bytes, std::numeric_limits<qint32>::max())));
}

void Scanner::feed(const uchar *bytes, qint64 count, qint64 offset)
{
    if (m_encoding == Encoding::Ascii) {
        qint64 start = m_start;
        qint64 chars = m_chars;
        for (qint64 i = 0; i < count; ++i) {
            if (Printable[bytes[i]]) {
                if (chars++ == 0)
                    start = offset + i;
                continue;
            }
            if (chars >= m_minimum)
                emitRun(start, chars);
            chars = 0;
        }
        // The open run goes back to the members, so the next piece can extend it.
        m_start = start;
        m_chars = chars;
        return;
    }
    for (qint64 i = 0; i < count; ++i) {
        const uchar b = bytes[i];
        // A low byte only waits here for its partner, which may come in the next piece. The start
        // moves only while no run is open.
        if (m_low < 0) {
            if (m_chars == 0)
                m_start = offset + i;
            m_low = b;
            continue;
        }
        const bool printable = b == 0 && Printable[uchar(m_low)];
        m_low = -1;
        if (printable) {
            ++m_chars;
            continue;
        }
        if (m_chars >= m_minimum)
            emitRun(m_start, 2 * m_chars);
        // The next run is looked for from this character's second byte.
        m_chars = 0;
        // With bytes 41 42 00, the pair 41 42 fails, 42 becomes the new low byte, and 00 then
        // completes a printable character starting at 42.
        m_start = offset + i;
        m_low = b;
    }
}

void Scanner::finish()
{
    if (m_chars >= m_minimum)
        emitRun(m_start, m_encoding == Encoding::Ascii ? m_chars : 2 * m_chars);
    // A low byte left without its partner is dropped and adds nothing to the run's length.
    m_chars = 0;
    m_low = -1;
}

Result scan(const ChunkReader &read, qint64 from, qint64 to, Encoding encoding, int minimum, const RunSink &take,
            const SearchEngine::Progress &progress, qint64 chunkLength)
{
    Result result;
    Scanner scanner(encoding, minimum);
    const auto buffer = std::make_unique_for_overwrite<uchar[]>(size_t(PieceLength));
    auto handOver = [&] {
        if (scanner.offsets.empty())
            return true;
        result.count += qint64(scanner.offsets.size());
        const bool more = !take || take(scanner.offsets.data(), scanner.lengths.data(), qint64(scanner.offsets.size()));
        scanner.offsets.clear();
        scanner.lengths.clear();
        return more;
    };
    qint64 nextProgress = from + chunkLength;
    for (qint64 at = from; at < to;) {
        const qint64 n = std::min(PieceLength, to - at);
        const ReadResult got = read(at, reinterpret_cast<char *>(buffer.get()), n);
        if (!got.ok()) {
            result.status = got.status;
            result.failedAt = at;
            handOver();
            return result;
        }
        scanner.feed(buffer.get(), got.count, at);
        at += got.count;
        if (got.count < n)
            break; // the end of the data
        // Checked once per piece, so the handover comes at the first piece end past the mark: with
        // the defaults, after 7 pieces (7340032 bytes), since 6 reach only 6291456.
        if (at >= nextProgress && at < to) {
            nextProgress += chunkLength;
            if (!handOver())
                return result;
            if (progress && !progress(at - from, to - from)) {
                result.cancelled = true;
                return result;
            }
        }
    }
    scanner.finish();
    handOver();
    return result;
}

} // namespace StringsScan
