// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include "core/rescue/rescue_map.h"
#include "core/session/byte_marks.h"

// The areas of a rescue map that the image does not hold, as marks on the document: the
// bad sectors as unreadable, what was not tried, trimmed or scraped as untried. The image's
// offsets are the device's, so the map's positions are the document's offsets.
class RescueMapMarks : public MarkSource
{
public:
    void setMap(std::optional<RescueMap> map) { m_map = std::move(map); }
    const std::optional<RescueMap> &map() const { return m_map; }

    void marksIn(qint64 offset, qint64 length, QList<ByteMark> &out) const override;

    // The first area the image does not hold that starts after offset, and the last one
    // that starts before it.
    std::optional<RescueMap::Area> nextBadArea(qint64 offset) const;
    std::optional<RescueMap::Area> previousBadArea(qint64 offset) const;

private:
    std::optional<RescueMap> m_map;
};
