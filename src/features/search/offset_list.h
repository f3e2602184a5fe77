// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <algorithm>
#include <memory>
#include <vector>

// Offsets in increasing order, 8 bytes each, kept in blocks of a fixed size: a list of
// millions grows without copying what it holds and never holds more than one block
// beyond what it needs (a vector that doubles would, for a moment, hold three times).
class OffsetList
{
public:
    static constexpr qint64 BlockLength = 1 << 16;

    qint64 size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    qint64 operator[](qint64 i) const { return m_blocks[size_t(i / BlockLength)][size_t(i % BlockLength)]; }

    void append(const qint64 *offsets, qint64 count)
    {
        while (count > 0) {
            const qint64 at = m_size % BlockLength;
            if (at == 0 && qint64(m_blocks.size()) * BlockLength == m_size)
                m_blocks.push_back(std::make_unique_for_overwrite<qint64[]>(size_t(BlockLength)));
            const qint64 n = std::min(count, BlockLength - at);
            std::copy(offsets, offsets + n, m_blocks.back().get() + at);
            m_size += n;
            offsets += n;
            count -= n;
        }
    }

    void clear()
    {
        m_blocks.clear();
        m_size = 0;
    }

    // The first index whose offset is not below value.
    qint64 lowerBound(qint64 value) const
    {
        qint64 low = 0, high = m_size;
        while (low < high) {
            const qint64 mid = low + (high - low) / 2;
            if ((*this)[mid] < value)
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    }

    qint64 bytesHeld() const
    {
        return qint64(m_blocks.size()) * BlockLength * qint64(sizeof(qint64))
            + qint64(m_blocks.capacity() * sizeof(m_blocks[0]));
    }

private:
    std::vector<std::unique_ptr<qint64[]>> m_blocks;
    qint64 m_size = 0;
};
