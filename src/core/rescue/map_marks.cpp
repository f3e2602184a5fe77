// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/rescue/map_marks.h"

namespace {

bool isBad(const RescueMap::Area &a)
{
    // Non-tried, non-trimmed and non-scraped areas count as bad too, not only failed sectors.
    return a.status != RescueMap::Finished;
}

} // namespace

void RescueMapMarks::marksIn(qint64 offset, qint64 length, QList<ByteMark> &out) const
{
    if (!m_map)
        return;
    const auto &areas = m_map->areas();
    // The areas lie in ascending order, so the scan starts at the one holding offset and ends at
    // the first that begins past the range.
    for (size_t i = m_map->areaIndexAt(offset); i < areas.size() && areas[i].pos < offset + length; ++i) {
        const RescueMap::Area &a = areas[i];
        if (!isBad(a))
            continue;
        // The mark spans the whole area, uncut: asked for 500 to 600 inside an untried area 0 to
        // 1000, it gives 0 and 1000.
        out << ByteMark{a.pos, a.size, a.status == RescueMap::BadSector ? MarkKind::Unreadable : MarkKind::Untried};
    }
}

std::optional<RescueMap::Area> RescueMapMarks::nextBadArea(qint64 offset) const
{
    if (!m_map)
        return std::nullopt;
    const auto &areas = m_map->areas();
    for (size_t i = m_map->areaIndexAt(offset); i < areas.size(); ++i) {
        // Strictly after: from the first byte of a bad area the result is the next one, so
        // repeated jumps move on.
        if (isBad(areas[i]) && areas[i].pos > offset)
            return areas[i];
    }
    return std::nullopt;
}

std::optional<RescueMap::Area> RescueMapMarks::previousBadArea(qint64 offset) const
{
    if (!m_map)
        return std::nullopt;
    const auto &areas = m_map->areas();
    for (size_t i = std::min(m_map->areaIndexAt(offset), areas.size()); i-- > 0;) {
        if (isBad(areas[i]) && areas[i].pos < offset)
            return areas[i];
    }
    return std::nullopt;
}
