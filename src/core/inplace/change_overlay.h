// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <functional>
#include <vector>

// The bytes changed in a document not yet saved, laid over the bytes of the file when it
// is read: sorted ranges that never overlap or touch (a change next to or over another
// merges with it), each 24 bytes of bookkeeping, their new bytes in one arena. A change
// that overwrites part of a range writes into its bytes in place; one that extends the
// range written last grows it at the arena's end, so that a run of changes one after the
// other (typing, a Replace All) costs no copying. Not safe against concurrent use by
// itself: the document guards it.
class ChangeOverlay
{
public:
    void put(qint64 offset, const char *data, qint64 length);
    // Lays the changed bytes within [offset, offset + length) over buffer, which holds the
    // file's bytes there.
    void layOver(qint64 offset, char *buffer, qint64 length) const;
    // The first offset at or after offset that a change covers; -1 when none does.
    qint64 nextChange(qint64 offset) const;

    bool empty() const { return m_ranges.empty(); }
    qsizetype rangeCount() const { return qsizetype(m_ranges.size()); }
    qint64 changedBytes() const;
    void clear();
    // Each range in order of offset, with its bytes.
    void forEach(const std::function<void(qint64 offset, const char *bytes, qint64 length)> &visit) const;

    static constexpr qsizetype BookkeepingPerRange = 3 * sizeof(qint64);

private:
    struct Range {
        qint64 offset;
        qint64 length;
        qint64 at; // in m_arena
        qint64 end() const { return offset + length; }
    };
    void compactIfWasteful();
    std::vector<Range> m_ranges;
    std::vector<char> m_arena;
    qint64 m_unused = 0; // arena bytes no range holds any more
};
