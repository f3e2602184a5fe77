// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document/passing_reader.h"

#include <algorithm>
#include <cstring>

PassingReader::PassingReader(ChunkReader read, int unit, bool goOn)
    : m_read(std::move(read)), m_unit(std::max(1, unit)), m_goOn(goOn)
{
}

ChunkReader PassingReader::reader()
{
    return [this](qint64 offset, char *buffer, qint64 length) { return read(offset, buffer, length); };
}

ReadResult PassingReader::read(qint64 offset, char *buffer, qint64 length)
{
    const ReadResult whole = m_read(offset, buffer, length);
    if (whole.ok() || !m_goOn.load())
        return whole;
    // Unit by unit, from the first unit the read touches; a unit that fails is zeros.
    qint64 done = 0;
    while (done < length) {
        const qint64 at = offset + done;
        const qint64 unitEnd = (at / m_unit + 1) * m_unit;
        const qint64 n = std::min(length - done, unitEnd - at);
        const ReadResult part = m_read(at, buffer + done, n);
        if (part.ok() && part.count == 0)
            break; // the end of the device
        if (!part.ok()) {
            std::memset(buffer + done, 0, size_t(n));
            const quint64 number = quint64(at / m_unit);
            const std::lock_guard<std::mutex> hold(m_lock);
            const auto place = std::lower_bound(m_passed.begin(), m_passed.end(), number);
            if (place == m_passed.end() || *place != number)
                m_passed.insert(place, number);
            done += n;
            continue;
        }
        done += part.count;
        if (part.count < n)
            break;
    }
    ReadResult result;
    result.count = done;
    return result;
}

std::vector<quint64> PassingReader::passedOver() const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_passed;
}

bool PassingReader::touchesPassedOver(qint64 offset, qint64 length) const
{
    if (length <= 0)
        return false;
    const quint64 first = quint64(offset / m_unit);
    const quint64 last = quint64((offset + length - 1) / m_unit);
    const std::lock_guard<std::mutex> hold(m_lock);
    const auto place = std::lower_bound(m_passed.begin(), m_passed.end(), first);
    return place != m_passed.end() && *place <= last;
}
