// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/session/byte_marks.h"

class DifferenceList;

// The differences of a compare as marks on the open document's bytes; none past its end.
class DifferenceMarks : public MarkSource
{
public:
    // list: null for none; it must outlive its use here.
    void setList(const DifferenceList *list, qint64 end)
    {
        m_list = list;
        m_end = end;
    }
    void marksIn(qint64 offset, qint64 length, QList<ByteMark> &out) const override;

private:
    const DifferenceList *m_list = nullptr;
    qint64 m_end = 0;
};
