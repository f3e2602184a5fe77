// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/inplace/change_overlay.h"

#include <algorithm>
#include <cstring>

void ChangeOverlay::put(qint64 offset, const char *data, qint64 length)
{
    if (length <= 0)
        return;
    const qint64 end = offset + length;
    // The ranges that overlap or touch [offset, end).
    auto first = std::lower_bound(m_ranges.begin(), m_ranges.end(), offset,
                                  [](const Range &r, qint64 at) { return r.end() < at; });
    auto last = std::upper_bound(first, m_ranges.end(), end, [](qint64 at, const Range &r) { return at < r.offset; });
    if (first == last) {
        const qint64 at = qint64(m_arena.size());
        m_arena.insert(m_arena.end(), data, data + length);
        m_ranges.insert(first, Range{offset, length, at});
        return;
    }
    Range &r = *first;
    if (last - first == 1 && r.offset <= offset) {
        if (end <= r.end()) { // within the range: its bytes change in place
            std::memcpy(m_arena.data() + r.at + (offset - r.offset), data, size_t(length));
            return;
        }
        if (r.at + r.length == qint64(m_arena.size())) { // the range at the arena's end grows
            m_arena.resize(size_t(r.at + (end - r.offset)));
            std::memcpy(m_arena.data() + r.at + (offset - r.offset), data, size_t(length));
            r.length = end - r.offset;
            return;
        }
    }
    const qint64 start = std::min(offset, first->offset);
    const qint64 stop = std::max(end, (last - 1)->end());
    const qint64 at = qint64(m_arena.size());
    m_arena.resize(size_t(at + (stop - start)));
    for (auto it = first; it != last; ++it) {
        std::memcpy(m_arena.data() + at + (it->offset - start), m_arena.data() + it->at, size_t(it->length));
        m_unused += it->length;
    }
    std::memcpy(m_arena.data() + at + (offset - start), data, size_t(length));
    const auto kept = m_ranges.erase(first + 1, last);
    *(kept - 1) = Range{start, stop - start, at};
    compactIfWasteful();
}

void ChangeOverlay::layOver(qint64 offset, char *buffer, qint64 length) const
{
    const qint64 end = offset + length;
    auto it = std::upper_bound(m_ranges.begin(), m_ranges.end(), offset,
                               [](qint64 at, const Range &r) { return at < r.end(); });
    for (; it != m_ranges.end() && it->offset < end; ++it) {
        const qint64 from = std::max(offset, it->offset);
        const qint64 to = std::min(end, it->end());
        std::memcpy(buffer + (from - offset), m_arena.data() + it->at + (from - it->offset), size_t(to - from));
    }
}

qint64 ChangeOverlay::nextChange(qint64 offset) const
{
    auto it = std::upper_bound(m_ranges.begin(), m_ranges.end(), offset,
                               [](qint64 at, const Range &r) { return at < r.end(); });
    return it == m_ranges.end() ? -1 : std::max(offset, it->offset);
}

qint64 ChangeOverlay::changedBytes() const
{
    qint64 total = 0;
    for (const Range &r : m_ranges)
        total += r.length;
    return total;
}

void ChangeOverlay::clear()
{
    m_ranges.clear();
    m_arena.clear();
    m_arena.shrink_to_fit();
    m_unused = 0;
}

void ChangeOverlay::forEach(const std::function<void(qint64, const char *, qint64)> &visit) const
{
    for (const Range &r : m_ranges)
        visit(r.offset, m_arena.data() + r.at, r.length);
}

// Merged ranges leave their old bytes behind in the arena; once they are most of it and
// worth the copy, the arena is rebuilt from the ranges alone.
void ChangeOverlay::compactIfWasteful()
{
    constexpr qint64 Worth = 16 * 1024 * 1024;
    if (m_unused < Worth || m_unused * 2 < qint64(m_arena.size()))
        return;
    std::vector<char> arena;
    arena.reserve(m_arena.size() - size_t(m_unused));
    for (Range &r : m_ranges) {
        const qint64 at = qint64(arena.size());
        arena.insert(arena.end(), m_arena.begin() + r.at, m_arena.begin() + r.at + r.length);
        r.at = at;
    }
    m_arena = std::move(arena);
    m_unused = 0;
}
