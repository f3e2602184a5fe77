// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/compare/difference_marks.h"

#include <algorithm>

#include "core/compare/difference_list.h"

void DifferenceMarks::marksIn(qint64 offset, qint64 length, QList<ByteMark> &out) const
{
    if (!m_list)
        return;
    const qint64 end = std::min(offset + length, m_end);
    for (qsizetype i = m_list->indexAtOrAfter(offset); i < m_list->size(); ++i) {
        const DifferenceRange &r = m_list->at(i);
        if (r.offset >= end)
            break;
        out << ByteMark{r.offset, std::min(r.end(), m_end) - r.offset, MarkKind::Difference};
    }
}
