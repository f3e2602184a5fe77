// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/session/byte_marks.h"

#include <algorithm>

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
    std::stable_sort(found.begin(), found.end(),
                     [](const ByteMark &a, const ByteMark &b) { return a.offset < b.offset; });
    return found;
}
