// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/rescue/rescue_map.h"

#include <QList>
#include <algorithm>
#include <limits>

namespace {

bool isStatus(char c)
{
    return c == '?' || c == '*' || c == '/' || c == '-' || c == '+';
}

bool isPhase(char c)
{
    return isStatus(c) || c == 'F' || c == 'G';
}

// A number as ddrescue writes and reads it: C's notation (0x hexadecimal, a leading 0
// octal, decimal otherwise), never negative.
std::optional<qint64> number(const QByteArray &field)
{
    // toLongLong would accept a sign, so signed fields are refused before it sees them.
    if (field.isEmpty() || field.startsWith('-') || field.startsWith('+'))
        return std::nullopt;
    bool ok = false;
    // Base 0 picks the notation from the prefix: "0x10" is 16, "010" is 8, "10" is 10. A value
    // beyond 64 signed bits clears ok.
    const qint64 value = field.toLongLong(&ok, 0);
    if (!ok)
        return std::nullopt;
    return value;
}

QByteArray hex(qint64 value)
{
    // Eight digits at least, upper case, as ddrescue writes them.
    return "0x" + QByteArray::number(value, 16).toUpper().rightJustified(8, '0');
}

} // namespace

RescueMap::RescueMap(qint64 size)
{
    // A size of zero or less leaves the map empty, as an area always has at least one byte.
    if (size > 0)
        m_areas.push_back({0, size, NonTried});
}

// The first line that is neither blank nor a comment must be the status line; each later one is an
// area. The first bad line ends the parse, and no partial map is returned.
std::optional<RescueMap> RescueMap::parse(const QByteArray &text, int *faultyLine)
{
    RescueMap map;
    bool currentRead = false;
    int lineNumber = 0;
    auto fault = [&]() -> std::optional<RescueMap> {
        if (faultyLine)
            *faultyLine = lineNumber;
        return std::nullopt;
    };
    for (const QByteArray &raw : text.split('\n')) {
        ++lineNumber;
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // simplified() turns runs of blanks and tabs into one space, so column alignment does not
        // matter.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (!currentRead) {
            if (fields.size() < 2 || fields.size() > 3 || fields[1].size() != 1 || !isPhase(fields[1][0]))
                return fault();
            const std::optional<qint64> pos = number(fields[0]);
            if (!pos)
                return fault();
            // Stays 0 when the line has only two fields, which tells a missing pass from a written
            // one.
            int pass = 0;
            if (fields.size() == 3) {
                const std::optional<qint64> value = number(fields[2]);
                if (!value || *value < 1 || *value > 5)
                    return fault();
                pass = int(*value);
            }
            map.setCurrent(*pos, Phase(fields[1][0]), pass);
            currentRead = true;
            continue;
        }
        if (fields.size() != 3 || fields[2].size() != 1 || !isStatus(fields[2][0]))
            return fault();
        const std::optional<qint64> pos = number(fields[0]);
        const std::optional<qint64> size = number(fields[1]);
        // The end is checked by subtraction, because pos + size could itself overflow. The size is
        // known to be positive by then.
        if (!pos || !size || *size <= 0 || *pos > std::numeric_limits<qint64>::max() - *size)
            return fault();
        // The areas follow each other without a gap or an overlap.
        if (!map.m_areas.empty() && map.m_areas.back().end() != *pos)
            return fault();
        const Status status = Status(fields[2][0]);
        // Touching areas of one status are joined, as setStatus does: "0 512 +" and "512 512 +"
        // become one area of 1024 bytes.
        if (!map.m_areas.empty() && map.m_areas.back().status == status)
            map.m_areas.back().size += *size;
        else
            map.m_areas.push_back({*pos, *size, status});
    }
    if (!currentRead) {
        // The line after the last one.
        lineNumber = int(text.count('\n')) + (text.isEmpty() || text.endsWith('\n') ? 1 : 2);
        return fault();
    }
    return map;
}

QByteArray RescueMap::toText(const QString &writer) const
{
    QByteArray out;
    out.reserve(qsizetype(64 * m_areas.size() + 256));
    out += "# Mapfile. Created by " + writer.toUtf8() + "\n";
    out += "# current_pos  current_status  current_pass\n";
    // A pass of 0, from a map that named none, is written as 1, since parse accepts only 1 to 5.
    out += hex(m_currentPos) + "     " + char(m_phase) + "               " + QByteArray::number(std::max(m_pass, 1))
        + "\n";
    out += "#      pos        size  status\n";
    for (const Area &a : m_areas)
        out += hex(a.pos) + "  " + hex(a.size) + "  " + char(a.status) + "\n";
    return out;
}

// A binary search, which works because the areas are in order without gaps, so their ends ascend.
// With areas 0-512 and 512-1024, position 511 gives index 0, 512 gives 1 and 1024 gives 2, the
// size of the list.
size_t RescueMap::areaIndexAt(qint64 pos) const
{
    // The first area that ends after pos.
    const auto it = std::upper_bound(m_areas.begin(), m_areas.end(), pos,
                                     [](qint64 p, const Area &a) { return p < a.end(); });
    return size_t(it - m_areas.begin());
}

RescueMap::Status RescueMap::statusAt(qint64 pos) const
{
    const size_t i = areaIndexAt(pos);
    // The area found may begin after pos when pos lies before the map, so its start is checked
    // too.
    if (i < m_areas.size() && m_areas[i].pos <= pos)
        return m_areas[i].status;
    return NonTried;
}

// Replaces the areas the range touches with up to three pieces: the kept head, the new range and
// the kept tail. Marking 100 to 150 finished in an untried area 0 to 512 leaves 0-100 untried,
// 100-150 finished and 150-512 untried.
void RescueMap::setStatus(qint64 pos, qint64 size, Status status)
{
    qint64 from = std::max(pos, begin());
    const qint64 to = std::min(pos + size, end());
    // Also taken for an empty map, whose begin and end are both 0, so the lookups below always
    // find an area.
    if (from >= to)
        return;
    size_t first = areaIndexAt(from);
    // to is exclusive; looking it up instead of to - 1 would draw in an area that merely begins
    // there.
    size_t last = areaIndexAt(to - 1);
    // What is left of the first and the last area outside [from, to).
    std::vector<Area> replacement;
    const Area head = m_areas[first];
    const Area tail = m_areas[last];
    if (head.pos < from)
        replacement.push_back({head.pos, from - head.pos, head.status});
    replacement.push_back({from, to - from, status});
    if (tail.end() > to)
        replacement.push_back({to, tail.end() - to, tail.status});
    // Neighbours of the same status join.
    if (first > 0 && m_areas[first - 1].status == replacement.front().status) {
        // Moving first back puts the neighbour among the areas erased below, now that its bytes
        // are counted in the replacement.
        --first;
        replacement.front().pos = m_areas[first].pos;
        replacement.front().size += m_areas[first].size;
    }
    if (last + 1 < m_areas.size() && m_areas[last + 1].status == replacement.back().status) {
        ++last;
        replacement.back().size += m_areas[last].size;
    }
    // The pieces themselves may share a status: marking part of a finished area finished again
    // makes three equal pieces, which become one area here.
    std::vector<Area> joined;
    for (const Area &a : replacement) {
        if (!joined.empty() && joined.back().status == a.status)
            joined.back().size += a.size;
        else
            joined.push_back(a);
    }
    // last is inclusive, hence the + 1. The indices stay usable because m_areas has not changed
    // since they were looked up.
    m_areas.erase(m_areas.begin() + qsizetype(first), m_areas.begin() + qsizetype(last) + 1);
    m_areas.insert(m_areas.begin() + qsizetype(first), joined.begin(), joined.end());
}

qint64 RescueMap::bytes(Status status) const
{
    qint64 sum = 0;
    for (const Area &a : m_areas) {
        if (a.status == status)
            sum += a.size;
    }
    return sum;
}

// Since touching areas of one status are joined, this counts separate stretches, not sectors.
int RescueMap::areaCount(Status status) const
{
    return int(std::count_if(m_areas.begin(), m_areas.end(), [status](const Area &a) { return a.status == status; }));
}
