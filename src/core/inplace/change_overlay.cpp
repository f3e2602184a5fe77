// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/inplace/change_overlay.h"

#include <algorithm>
#include <cstring>

#include "platform/fd_io.h"

namespace {

// Pieces whose bytes follow each other closely in the journal (a run of typing, a Replace
// All: records one after the other) are read with one call, at most GatherGap bytes from
// one piece's to the next and GatherUpTo in all; any other piece is read straight into
// the caller's buffer.
constexpr qint64 GatherGap = 4096;
// Tested only from the second piece on, so a single longer piece is still read whole.
constexpr qint64 GatherUpTo = 256 * 1024;

} // namespace

// The range must lie inside the piece. The journal position moves along with the start: for a
// piece at offset 100 with its bytes at 5000, part(110, 120) has length 10 and bytes at 5010. A
// kept piece has -1 as its position and carries its bytes itself.
ChangeOverlay::Piece ChangeOverlay::Piece::part(qint64 from, qint64 to) const
{
    Piece p{from, to - from, isKept() ? -1 : at + (from - offset), {}};
    if (isKept())
        std::memcpy(p.kept, kept + (from - offset), size_t(to - from));
    return p;
}

void ChangeOverlay::put(qint64 offset, qint64 length, qint64 at, const char *bytes)
{
    if (length <= 0)
        return;
    // The pieces are sorted by offset and do not overlap, so their ends are sorted too and both
    // searches can be binary. A piece that ends exactly at offset, or starts exactly at end, is
    // left alone.
    const qint64 end = offset + length;
    // The pieces that overlap [offset, end).
    auto first = std::upper_bound(m_pieces.begin(), m_pieces.end(), offset,
                                  [](qint64 from, const Piece &p) { return from < p.end(); });
    auto last = std::lower_bound(first, m_pieces.end(), end, [](const Piece &p, qint64 to) { return p.offset < to; });
    // Three is the most there can be: the rest of the first piece, the new one and the rest of the
    // last. Putting 10 bytes at 40 into a piece covering 0 to 100 leaves 0 to 40, 40 to 50 and 50
    // to 100.
    Piece replacement[3];
    int count = 0;
    if (first != last && first->offset < offset)
        replacement[count++] = first->part(first->offset, offset);
    Piece &added = replacement[count++];
    added = Piece{offset, length, at, {}};
    if (bytes && length <= KeptUpTo) {
        added.at = -1;
        std::memcpy(added.kept, bytes, size_t(length));
    }
    // The last overlapped piece may also be the first, when the new one falls inside it; both
    // remainders are then cut from the same piece.
    if (first != last && (last - 1)->end() > end)
        replacement[count++] = (last - 1)->part(end, (last - 1)->end());
    // The overlapped pieces give way to what is left of them around the new one.
    const auto overlapped = last - first;
    if (overlapped >= count) {
        std::copy(replacement, replacement + count, first);
        m_pieces.erase(first + count, last);
    } else {
        // The remainders are copies, so the old pieces can be overwritten. With one piece
        // overlapped and three to store, one is overwritten and two are inserted after it.
        std::copy(replacement, replacement + overlapped, first);
        m_pieces.insert(last, replacement + overlapped, replacement + count);
    }
}

IoStatus ChangeOverlay::layOver(int journalFd, qint64 offset, char *buffer, qint64 length) const
{
    // Only the parts of the buffer that pieces cover are written; the caller's bytes between them
    // stay. After a read error the buffer may already be partly changed.
    const qint64 end = offset + length;
    auto it = std::upper_bound(m_pieces.begin(), m_pieces.end(), offset,
                               [](qint64 from, const Piece &p) { return from < p.end(); });
    // Keeps its memory from call to call, one buffer per thread, so repeated reads need not
    // allocate again.
    thread_local std::vector<char> gathered;
    while (it != m_pieces.end() && it->offset < end) {
        if (it->isKept()) {
            const qint64 into = std::max(offset, it->offset);
            std::memcpy(buffer + (into - offset), it->kept + (into - it->offset), size_t(std::min(end, it->end()) - into));
            ++it;
            continue;
        }
        // The pieces from it on whose bytes follow each other in the journal, close together.
        auto stop = it;
        // The journal position of the first byte wanted, past any part of the piece before offset.
        const qint64 from = it->at + (std::max(offset, it->offset) - it->offset);
        qint64 to = from;
        while (stop != m_pieces.end() && stop->offset < end && !stop->isKept()) {
            const qint64 pieceFrom = stop->at + (std::max(offset, stop->offset) - stop->offset);
            const qint64 pieceTo = stop->at + (std::min(end, stop->end()) - stop->offset);
            // The first piece is exempt, so each round takes at least one piece and the outer loop
            // moves on. A piece whose bytes lie earlier in the journal than the end of the last
            // one starts a new read.
            if (stop != it && (pieceFrom < to || pieceFrom - to > GatherGap || pieceTo - from > GatherUpTo))
                break;
            to = pieceTo;
            ++stop;
        }
        if (stop - it == 1) {
            const qint64 into = std::max(offset, it->offset);
            if (const IoStatus got = FdIo::readFull(journalFd, from, buffer + (into - offset), to - from).whole(to - from);
                !got)
                return got;
        } else {
            gathered.resize(size_t(to - from));
            if (const IoStatus got = FdIo::readFull(journalFd, from, gathered.data(), to - from).whole(to - from); !got)
                return got;
            for (auto p = it; p != stop; ++p) {
                const qint64 into = std::max(offset, p->offset);
                const qint64 n = std::min(end, p->end()) - into;
                // Each piece is copied separately because the gathered bytes may include gaps of
                // the journal that belong to no piece here.
                std::memcpy(buffer + (into - offset), gathered.data() + (p->at + (into - p->offset) - from), size_t(n));
            }
        }
        it = stop;
    }
    return {};
}

// Inside a piece the answer is offset itself, before one its start, and -1 when no piece ends
// after offset.
qint64 ChangeOverlay::nextChange(qint64 offset) const
{
    auto it = std::upper_bound(m_pieces.begin(), m_pieces.end(), offset,
                               [](qint64 from, const Piece &p) { return from < p.end(); });
    return it == m_pieces.end() ? -1 : std::max(offset, it->offset);
}

void ChangeOverlay::clear()
{
    m_pieces.clear();
    // clear() alone keeps the vector's capacity; this asks for the memory back.
    m_pieces.shrink_to_fit();
}

void ChangeOverlay::forEach(const std::function<void(qint64, qint64, qint64, const char *)> &visit) const
{
    // For a kept piece the position is -1 and the pointer leads into the piece itself, so it must
    // not be used after the overlay changes.
    for (const Piece &p : m_pieces)
        visit(p.offset, p.length, p.at, p.isKept() ? p.kept : nullptr);
}

void ChangeOverlay::forEachRange(const std::function<void(qint64, qint64)> &visit) const
{
    for (auto it = m_pieces.begin(); it != m_pieces.end();) {
        const qint64 start = it->offset;
        qint64 stop = it->end();
        // Pieces that touch are reported as one range: 10 to 20 and 20 to 25 become a single visit
        // with start 10 and length 15.
        for (++it; it != m_pieces.end() && it->offset == stop; ++it)
            stop = it->end();
        visit(start, stop - start);
    }
}
