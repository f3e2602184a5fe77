// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/session/byte_marks.h"

#include <algorithm>

// Gathers marks from registered sources, which are held as plain pointers and asked afresh on each
// query, so nothing is cached. Adding or removing a source emits changed only when the list really
// changes. The byte count is built on the clipped, sorted list that marksIn returns.
void ByteMarks::addSource(const MarkSource *source)
{
    if (source && !m_sources.contains(source)) {
        m_sources.append(source);
        emit changed();
    }
}

void ByteMarks::removeSource(const MarkSource *source)
{
    if (m_sources.removeAll(source) > 0)
        emit changed();
}

QList<ByteMark> ByteMarks::marksIn(qint64 offset, qint64 length) const
{
    QList<ByteMark> found;
    if (length <= 0)
        return found;
    const qint64 end = offset + length;
    QList<ByteMark> some;
    for (const MarkSource *source : m_sources) {
        some.clear();
        source->marksIn(offset, length, some);
        for (ByteMark mark : std::as_const(some)) {
            // A source may hand over more than the span; only what touches it counts.
            const qint64 first = std::max(mark.offset, offset);
            const qint64 last = std::min(mark.offset + mark.length, end);
            if (first >= last)
                continue;
            mark.offset = first;
            mark.length = last - first;
            found.append(mark);
        }
    }
    // Stable, so marks at the same offset keep the order in which their sources were added.
    std::stable_sort(found.begin(), found.end(),
                     [](const ByteMark &a, const ByteMark &b) { return a.offset < b.offset; });
    return found;
}

qint64 ByteMarks::coveredBytes(std::initializer_list<MarkKind> kinds, qint64 offset, qint64 length) const
{
    qint64 covered = 0;
    qint64 reached = offset; // bytes before this are counted already
    for (const ByteMark &mark : marksIn(offset, length)) {
        if (std::find(kinds.begin(), kinds.end(), mark.kind) == kinds.end())
            continue;
        const qint64 end = mark.offset + mark.length;
        // The sorted order lets one running end prevent double counting: marks over [0, 10) and
        // [5, 15) add 10, then 5. A mark lying wholly inside counted bytes adds nothing.
        const qint64 from = std::max(mark.offset, reached);
        if (end > from) {
            covered += end - from;
            reached = end;
        }
    }
    return covered;
}
