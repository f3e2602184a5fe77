// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/compare/difference_list.h"

#include <algorithm>

void DifferenceList::append(qint64 offset, qint64 length, Join join)
{
    if (length <= 0)
        return;
    if (join == Join::Adjacent && !m_ranges.empty() && m_ranges.back().end() == offset) {
        m_ranges.back().length += length;
        return;
    }
    m_ranges.push_back({offset, length});
}

qsizetype DifferenceList::indexAtOrAfter(qint64 offset) const
{
    const auto it = std::upper_bound(m_ranges.begin(), m_ranges.end(), offset,
                                     [](qint64 at, const DifferenceRange &r) { return at < r.end(); });
    return qsizetype(it - m_ranges.begin());
}

// Both wrap as Find does: past the last range the search goes on from the start.
std::optional<qsizetype> DifferenceList::next(qint64 from) const
{
    if (m_ranges.empty())
        return std::nullopt;
    const qsizetype i = firstFrom(from);
    return i < size() ? i : 0;
}

std::optional<qsizetype> DifferenceList::previous(qint64 before) const
{
    if (m_ranges.empty())
        return std::nullopt;
    const qsizetype i = firstFrom(before) - 1;
    return i >= 0 ? i : size() - 1;
}

qsizetype DifferenceList::firstFrom(qint64 from) const
{
    const auto it = std::lower_bound(m_ranges.begin(), m_ranges.end(), from,
                                     [](const DifferenceRange &r, qint64 at) { return r.offset < at; });
    return qsizetype(it - m_ranges.begin());
}
