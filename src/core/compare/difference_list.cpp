// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/compare/difference_list.h"

#include <algorithm>

// Keeps the differing runs sorted and free of overlap, so that lookups are binary searches.
// append() adds at the end only and relies on its caller for rising offsets, while replaceSpan()
// rewrites the part around an edited span. m_lastSeparate marks a last range that neither of them
// may join to its neighbour.
void DifferenceList::append(qint64 offset, qint64 length, Join join)
{
    if (length <= 0)
        return;
    if (join == Join::Adjacent && !m_lastSeparate && !m_ranges.empty() && m_ranges.back().end() == offset) {
        m_ranges.back().length += length;
        return;
    }
    m_ranges.push_back({offset, length});
    m_lastSeparate = join == Join::Never;
}

void DifferenceList::replaceSpan(qint64 offset, qint64 length, const std::vector<DifferenceRange> &runs)
{
    const qint64 spanEnd = offset + length;
    qsizetype first = indexAtOrAfter(offset);
    qsizetype last = firstFrom(spanEnd); // the ranges [first, last) touch the span
    std::vector<DifferenceRange> middle;
    auto add = [&middle](DifferenceRange r) {
        if (r.length <= 0)
            return;
        if (!middle.empty() && middle.back().end() == r.offset)
            middle.back().length += r.length;
        else
            middle.push_back(r);
    };
    if (first > 0 && m_ranges[size_t(first - 1)].end() == offset)
        --first; // joins what the span begins with
    // The range that stands alone is left out, or a run reaching its start would swallow it.
    if (last < size() && m_ranges[size_t(last)].offset == spanEnd && !(m_lastSeparate && last == size() - 1))
        ++last; // joins what the span ends with
    // A range over both edges gives both its parts: [10, 30) with span [20, 25) and a run [20, 22)
    // becomes [10, 22) and [25, 30).
    if (first < last && m_ranges[size_t(first)].offset < offset)
        add({m_ranges[size_t(first)].offset, offset - m_ranges[size_t(first)].offset});
    for (const DifferenceRange &r : runs)
        add(r);
    if (first < last && m_ranges[size_t(last - 1)].end() > spanEnd)
        add({spanEnd, m_ranges[size_t(last - 1)].end() - spanEnd});
    m_ranges.erase(m_ranges.begin() + first, m_ranges.begin() + last);
    m_ranges.insert(m_ranges.begin() + first, middle.begin(), middle.end());
}

qsizetype DifferenceList::indexAtOrAfter(qint64 offset) const
{
    // Ends rise along with offsets, so they can be searched too. A range ending exactly at offset
    // is passed over: [10, 15) is found for 14, not for 15.
    const auto it = std::upper_bound(m_ranges.begin(), m_ranges.end(), offset,
                                     [](qint64 at, const DifferenceRange &r) { return at < r.end(); });
    return qsizetype(it - m_ranges.begin());
}

// Both wrap as Find does: past the last range the search goes on from the start.
std::optional<qsizetype> DifferenceList::next(qint64 from) const
{
    if (m_ranges.empty())
        return std::nullopt;
    // Only where a range begins counts, so from inside a range the search moves on to the one
    // after it.
    const qsizetype i = firstFrom(from);
    return i < size() ? i : 0;
}

std::optional<qsizetype> DifferenceList::previous(qint64 before) const
{
    if (m_ranges.empty())
        return std::nullopt;
    // This is -1 when no range begins earlier: with ranges at 10 and 40, before 10 gives -1 and
    // wraps to index 1.
    const qsizetype i = firstFrom(before) - 1;
    return i >= 0 ? i : size() - 1;
}

qsizetype DifferenceList::firstFrom(qint64 from) const
{
    const auto it = std::lower_bound(m_ranges.begin(), m_ranges.end(), from,
                                     [](const DifferenceRange &r, qint64 at) { return r.offset < at; });
    return qsizetype(it - m_ranges.begin());
}
