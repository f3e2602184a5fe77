// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <optional>
#include <vector>

// A run of bytes where two documents differ, in the offsets of the first (the open one).
struct DifferenceRange {
    qint64 offset = 0;
    qint64 length = 0;
    qint64 end() const { return offset + length; }
    bool operator==(const DifferenceRange &) const = default;
};

// The differing runs of a compare in the order of their offsets, sixteen bytes each: a
// compare of two damaged copies may find millions. A run that begins where the last one
// ends (a run across the boundary of two chunks) joins it.
class DifferenceList
{
public:
    enum class Join { Adjacent, Never };
    void append(qint64 offset, qint64 length, Join join = Join::Adjacent);
    void clear()
    {
        m_ranges.clear();
        m_lastSeparate = false;
    }
    // After the bytes of [offset, offset + length) changed and were compared again: the
    // ranges there give way to runs (in order, within the span); a range reaching over an
    // edge of the span keeps its part outside it. The range appended to stand alone is never
    // in the span.
    void replaceSpan(qint64 offset, qint64 length, const std::vector<DifferenceRange> &runs);

    qsizetype size() const { return qsizetype(m_ranges.size()); }
    bool isEmpty() const { return m_ranges.empty(); }
    const DifferenceRange &at(qsizetype index) const { return m_ranges[size_t(index)]; }
    const std::vector<DifferenceRange> &ranges() const { return m_ranges; }
    // Bytes the list holds beyond its ranges, for telling its memory.
    size_t capacityBytes() const { return m_ranges.capacity() * sizeof(DifferenceRange); }

    // The index of the first range that ends after offset (the one holding it, or the next).
    qsizetype indexAtOrAfter(qint64 offset) const;
    // The first range that begins at or after from, wrapping to the first; nothing when empty.
    std::optional<qsizetype> next(qint64 from) const;
    // The last range that begins before `before`, wrapping to the last.
    std::optional<qsizetype> previous(qint64 before) const;

private:
    // The index of the first range that begins at or after from.
    qsizetype firstFrom(qint64 from) const;
    std::vector<DifferenceRange> m_ranges;
    bool m_lastSeparate = false; // the last range was appended to stand alone
};
