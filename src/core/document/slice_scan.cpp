// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document/slice_scan.h"

#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <utility>

// Walks a device slice by slice, reading through the caller's reader and handing the bytes to the
// caller's test. Each step() takes its range from nextSlice(), and m_next moves on only once the
// slice's read is settled. When a read fails, testPastUnreadable() salvages the sectors that do
// read if goOn agrees; otherwise findFailedSector() names the sector to report. Found, Failed and
// End all set m_finished, after which step() answers End. A start beyond the device is cut to
// sectorCount.
SliceScan::SliceScan(Setup setup)
    : m_setup(std::move(setup))
    , m_next(std::min(m_setup.from, m_setup.sectorCount))
{
}

bool SliceScan::nextSlice(quint64 *first, quint64 *count) const
{
    if (m_setup.direction == Direction::Forward) {
        if (m_next >= m_setup.sectorCount)
            return false;
        *first = m_next;
        *count = std::min(SliceSectors, m_setup.sectorCount - m_next);
    } else {
        // Backwards, m_next is the exclusive end. From 10000 the slices are [334, 10000) and then
        // [0, 334): the short one comes last, at the start of the device.
        if (m_next == 0)
            return false;
        *count = std::min(SliceSectors, m_next);
        *first = m_next - *count;
    }
    return true;
}

SliceScan::Step SliceScan::step()
{
    Step result;
    quint64 first = 0, count = 0;
    if (m_finished || !nextSlice(&first, &count)) {
        m_finished = true;
        result.kind = Step::Kind::End;
        return result;
    }
    const quint64 size = quint64(m_setup.sectorSize);
    const quint64 deviceLength = m_setup.sectorCount * size;
    const quint64 offset = first * size;
    const qint64 sliceLength = qint64(count * size);
    // The overlap is cut at the device's end, so the last slice of the device is read without one.
    const qint64 wanted = qint64(std::min<quint64>(quint64(sliceLength + m_setup.overlap), deviceLength - offset));
    if (m_buffer.size() < wanted)
        m_buffer.resize(wanted);

    ReadResult got = m_setup.read(qint64(offset), m_buffer.data(), wanted);
    // -1 already means "looked through, no hit", so a slice read whole needs a value of its own.
    qint64 pastUnreadable = -2; // -2: the slice read whole
    if (!got.ok() && m_setup.goOn && m_setup.goOn()) {
        pastUnreadable = testPastUnreadable(first, count);
        // The failure has been dealt with sector by sector; clearing it keeps the old status from
        // counting below.
        got = ReadResult{};
    }
    if (pastUnreadable == -2 && (!got.ok() || got.count < sliceLength)) {
        // The slice itself must be read whole; the bytes after it only as far as they go.
        m_finished = true;
        result.kind = Step::Kind::Failed;
        if (!got.ok()) {
            result.status = got.status;
            findFailedSector(offset, sliceLength, &result);
        } else {
            // Whole sectors received are skipped: with 512-byte sectors, 1300 bytes hold two, so
            // the sector reported is first + 2.
            result.failedSector = first + quint64(got.count) / size;
            result.status = IoStatus::failure(IoStatus::Cause::DeviceEndedEarly);
        }
        return result;
    }

    // Which slice comes next, so that the system can fetch it while this one is looked at.
    if (m_setup.direction == Direction::Forward)
        m_next = first + count;
    else
        m_next = first;
    // This must follow the move of m_next, which nextSlice() reads. The answer also decides below
    // whether this slice was the last.
    quint64 nextFirst = 0, nextCount = 0;
    const bool more = nextSlice(&nextFirst, &nextCount);
    if (m_setup.advise && more)
        m_setup.advise(nextFirst * size, nextCount * size, true);

    // The index is relative to the slice's start on both paths. got.count may exceed sliceLength
    // by the overlap, or by less where the read came up short after the slice.
    const qint64 hit = pastUnreadable != -2 ? pastUnreadable : m_setup.test(m_buffer.constData(), sliceLength, got.count);
    if (m_setup.advise)
        m_setup.advise(offset, quint64(sliceLength), false);
    if (hit >= 0) {
        m_finished = true;
        result.kind = Step::Kind::Found;
        result.offset = offset + quint64(hit);
        return result;
    }
    // End is reported together with the last slice, so the caller needs no extra step to learn of
    // it.
    if (!more) {
        m_finished = true;
        result.kind = Step::Kind::End;
    }
    return result;
}

// Reads the slice again one sector at a time and stops at the first that fails or comes up short.
// On a short read without an error, the status of the slice's own failed read stays in place.
void SliceScan::findFailedSector(quint64 offset, qint64 length, Step *step)
{
    const qint64 size = m_setup.sectorSize;
    QByteArray sector(size, '\0');
    for (qint64 at = 0; at < length; at += size) {
        const ReadResult got = m_setup.read(qint64(offset) + at, sector.data(), size);
        if (!got.ok() || got.count != size) {
            step->failedSector = (offset + quint64(at)) / quint64(size);
            if (!got.ok())
                step->status = got.status;
            return;
        }
    }
    // Every sector reads on its own: the failure lay in the slice as a whole.
    step->failedSector = offset / quint64(size);
}

// Reads each sector separately into its usual place in m_buffer, then runs the test over each
// unbroken run of good sectors. With sector 102 bad in the slice [100, 105), the runs are [100,
// 102) and [103, 105), so no hit can span the gap.
qint64 SliceScan::testPastUnreadable(quint64 first, quint64 count)
{
    const qint64 size = m_setup.sectorSize;
    const quint64 end = first + count;
    // Which sectors of the slice, and of the overlap after it, read.
    const quint64 overlapSectors = quint64((m_setup.overlap + size - 1) / size);
    // The overlap is rounded up to whole sectors, since reads here are a sector each: 15 bytes
    // take one sector, 0 bytes none.
    const quint64 readEnd = std::min(m_setup.sectorCount, end + overlapSectors);
    if (m_buffer.size() < qint64(readEnd - first) * size)
        m_buffer.resize(qint64(readEnd - first) * size);
    std::vector<bool> good(size_t(readEnd - first), false);
    for (quint64 s = first; s < readEnd; ++s) {
        const ReadResult got = m_setup.read(qint64(s) * size, m_buffer.data() + qint64(s - first) * size, size);
        good[size_t(s - first)] = got.ok() && got.count == size;
        // Bad sectors in the overlap are not recorded here: they lie outside this slice, and
        // recording them could list them twice.
        if (!good[size_t(s - first)] && s < end)
            m_unreadable.push_back(s);
    }
    // The runs of sectors that read, in the scan's order.
    struct Run {
        quint64 from, to; // [from, to) within the slice
        quint64 readTo;   // the run's bytes go on that far (the overlap after the slice)
    };
    std::vector<Run> runs;
    for (quint64 s = first; s < end;) {
        if (!good[size_t(s - first)]) {
            ++s;
            continue;
        }
        quint64 t = s;
        while (t < end && good[size_t(t - first)])
            ++t;
        quint64 readTo = t;
        // Only a run that reaches the slice's end may go on into the overlap; one that stopped
        // earlier stopped at a bad sector.
        while (t == end && readTo < readEnd && good[size_t(readTo - first)])
            ++readTo;
        runs.push_back({s, t, readTo});
        s = t;
    }
    // A backward scan wants the last hit, so the run nearest the slice's end is tested first.
    if (m_setup.direction == Direction::Backward)
        std::reverse(runs.begin(), runs.end());
    for (const Run &run : runs) {
        const qint64 at = qint64(run.from - first) * size;
        const qint64 length = qint64(run.to - run.from) * size;
        // Whole overlap sectors were read, but the test is given no more than the overlap asked
        // for.
        const qint64 readLength = std::min<qint64>(qint64(run.readTo - run.from) * size, length + m_setup.overlap);
        const qint64 hit = m_setup.test(m_buffer.constData() + at, length, readLength);
        // The test counts from the run's start; adding at makes the index relative to the slice,
        // as step() expects.
        if (hit >= 0)
            return at + hit;
    }
    return -1;
}

QString SliceScan::sectorList(const std::vector<quint64> &sectors, size_t most)
{
    QStringList numbers;
    for (size_t i = 0; i < std::min(most, sectors.size()); ++i)
        numbers << QString::number(sectors[i]);
    if (sectors.size() > most)
        numbers << QStringLiteral("...");
    return numbers.join(QStringLiteral(", "));
}
