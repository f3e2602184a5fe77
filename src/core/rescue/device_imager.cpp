// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/rescue/device_imager.h"

#include <algorithm>
#include <cstring>

#include "platform/fd_io.h"

// Copies a device into an image file while a map records the state of each range, so that a
// stopped run can go on later. run takes the passes in order: large blocks, trimming of failed
// blocks from their edges, the sectors left between, then retries of bad ones. The passes get
// their ranges from nextArea, read them through copy, record the result in the map and then call
// after, which saves the map and reports progress when their intervals have elapsed.
QString rescueMapPath(const QString &imagePath)
{
    return imagePath + QStringLiteral(".map");
}

ImagingStart imagingStart(const QString &mapPath, qint64 deviceLength)
{
    QByteArray text;
    if (RescueFiles::readWhole(mapPath, &text).ok()) {
        std::optional<RescueMap> map = RescueMap::parse(text);
        // Only a map that covers exactly 0 to deviceLength is continued; any other, like one that
        // is missing or does not parse, gives way to a fresh map and false.
        if (map && map->begin() == 0 && map->end() == deviceLength)
            return {std::move(*map), true};
    }
    return {RescueMap(deviceLength), false};
}

// copy can widen a block by up to a sector at either end, hence the two extra sectors. The size is
// read from m_setup because the parameter has been moved from by then, so m_setup must be declared
// before m_buffer.
DeviceImager::DeviceImager(Setup setup, RescueMap map)
    : m_setup(std::move(setup)), m_map(std::move(map)),
      m_buffer(m_setup.blockSize + 2 * qint64(m_setup.sectorSize))
{
}

qint64 DeviceImager::domainEnd() const
{
    // A negative domainEnd means the end of the map; one beyond the map is cut to it.
    return m_setup.domainEnd < 0 ? m_map.end() : std::min(m_setup.domainEnd, m_map.end());
}

ImagingSnapshot DeviceImager::snapshot() const
{
    ImagingSnapshot s;
    const qint64 from = std::max(m_setup.domainStart, m_map.begin());
    const qint64 to = domainEnd();
    s.total = std::max<qint64>(0, to - from);
    for (size_t i = m_map.areaIndexAt(from); i < m_map.areas().size(); ++i) {
        const RescueMap::Area &a = m_map.areas()[i];
        if (a.pos >= to)
            break;
        // An area that crosses the domain's edge counts only with its inner part: 0 to 1000 in a
        // domain of 200 to 600 adds 400.
        const qint64 size = std::min(a.end(), to) - std::max(a.pos, from);
        switch (a.status) {
        case RescueMap::Finished: s.rescued += size; break;
        case RescueMap::BadSector:
            s.badBytes += size;
            ++s.badAreas;
            break;
        default: s.pending += size; break;
        }
    }
    s.phase = m_map.phase();
    s.pass = m_map.pass();
    s.position = m_map.currentPos();
    return s;
}

bool DeviceImager::nextArea(qint64 pos, const char *statuses, RescueMap::Area *area) const
{
    const qint64 to = domainEnd();
    pos = std::max(pos, m_setup.domainStart);
    for (size_t i = m_map.areaIndexAt(pos); i < m_map.areas().size(); ++i) {
        const RescueMap::Area &a = m_map.areas()[i];
        if (a.pos >= to)
            return false;
        if (!std::strchr(statuses, a.status))
            continue;
        // The caller gets a clipped copy, so its bounds hold while the pass changes the map
        // underneath.
        area->pos = std::max(a.pos, pos);
        area->size = std::min(a.end(), to) - area->pos;
        area->status = a.status;
        return true;
    }
    return false;
}

bool DeviceImager::copy(qint64 pos, qint64 length, IoStatus *writeFailure)
{
    // Direct reads take whole sectors: an area that does not start or end on a sector's
    // edge (a map from elsewhere) is read with the rest of its sectors.
    const qint64 sector = m_setup.sectorSize;
    // With 512-byte sectors, pos 100 and length 1000 read from 0 to 1536.
    const qint64 first = pos / sector * sector;
    const qint64 last = (pos + length + sector - 1) / sector * sector;
    const ReadResult got = m_setup.read(first, m_buffer.data(), last - first);
    // A short read will do if it reaches the end of the wanted bytes, 1100 in that example. On
    // failure writeFailure stays as the caller made it, which is how the passes tell a read error
    // from a write error.
    if (!got.ok() || got.count < pos + length - first)
        return false;
    *writeFailure = FdIo::writeFull(m_setup.imageFd, pos, m_buffer.data() + (pos - first), length);
    return writeFailure->ok();
}

bool DeviceImager::saveMap(Outcome *outcome)
{
    m_sinceMap.restart();
    // The image first: the map never calls finished what is not on the disk yet.
    IoStatus status = RescueFiles::syncData(m_setup.imageFd);
    // The last field tells the two failures apart: false for the image, true for the map.
    if (!status.ok()) {
        *outcome = {End::Failed, status, false};
        return false;
    }
    status = RescueFiles::replaceDurably(m_setup.mapPath, m_map.toText(m_setup.writer));
    if (!status.ok()) {
        *outcome = {End::Failed, status, true};
        return false;
    }
    return true;
}

DeviceImager::Step DeviceImager::after(Outcome *outcome, const Progress &progress)
{
    // Runs after the range's status is set, so a map saved here includes it. A failed save has
    // already filled outcome.
    if (m_sinceMap.elapsed() >= m_setup.mapIntervalMs && !saveMap(outcome))
        return Step::Stop;
    if (progress && m_sinceProgress.elapsed() >= m_setup.progressIntervalMs) {
        m_sinceProgress.restart();
        // A callback that returns false cancels the run; it is asked only when the progress
        // interval has passed.
        if (!progress(snapshot())) {
            outcome->end = End::Cancelled;
            return Step::Stop;
        }
    }
    return Step::Go;
}

DeviceImager::Step DeviceImager::copyingPass(Outcome *outcome, const Progress &progress)
{
    RescueMap::Area area;
    qint64 pos = m_setup.domainStart;
    while (nextArea(pos, "?", &area)) {
        const qint64 length = std::min(m_setup.blockSize, area.size);
        m_map.setCurrent(area.pos, RescueMap::Copying, 1);
        IoStatus writeFailure;
        if (copy(area.pos, length, &writeFailure)) {
            m_map.setStatus(area.pos, length, RescueMap::Finished);
        } else if (!writeFailure.ok()) {
            *outcome = {End::Failed, writeFailure, false};
            return Step::Stop;
        } else {
            // The whole block is marked, though perhaps one sector failed; trimming narrows it
            // down.
            m_map.setStatus(area.pos, length, RescueMap::NonTrimmed);
        }
        pos = area.pos + length;
        if (after(outcome, progress) == Step::Stop)
            return Step::Stop;
    }
    return Step::Go;
}

DeviceImager::Step DeviceImager::readSector(qint64 pos, qint64 length, RescueMap::Phase phase, int pass, bool *read,
                                            Outcome *outcome, const Progress &progress)
{
    m_map.setCurrent(pos, phase, pass);
    IoStatus writeFailure;
    *read = copy(pos, length, &writeFailure);
    if (!writeFailure.ok()) {
        *outcome = {End::Failed, writeFailure, false};
        return Step::Stop;
    }
    m_map.setStatus(pos, length, *read ? RescueMap::Finished : RescueMap::BadSector);
    return after(outcome, progress);
}

DeviceImager::Step DeviceImager::trimmingPass(Outcome *outcome, const Progress &progress)
{
    const qint64 sector = m_setup.sectorSize;
    RescueMap::Area area;
    qint64 pos = m_setup.domainStart;
    while (nextArea(pos, "*", &area)) {
        qint64 low = area.pos;
        qint64 high = area.end();
        bool failed = false;
        // From the leading edge forwards to the first sector that fails ...
        while (low < high) {
            // The first step may be short, to reach a sector's edge: from 700 with 512-byte
            // sectors it takes 324 bytes, to 1024.
            const qint64 length = std::min(sector - low % sector, high - low);
            bool read = false;
            if (readSector(low, length, RescueMap::Trimming, 1, &read, outcome, progress) == Step::Stop)
                return Step::Stop;
            low += length;
            if (!read) {
                failed = true;
                break;
            }
        }
        // ... and from the trailing edge backwards to the first sector that fails.
        while (failed && low < high) {
            // The same from the other end: a high of 1300 takes 276 bytes, back to 1024. If the
            // forward loop met no failure, nothing is left to read here.
            const qint64 length = high % sector ? std::min(high % sector, high - low) : std::min(sector, high - low);
            const qint64 at = high - length;
            bool read = false;
            if (readSector(at, length, RescueMap::Trimming, 1, &read, outcome, progress) == Step::Stop)
                return Step::Stop;
            high = at;
            if (!read)
                break;
        }
        // readSector has already recorded both edges, so only the unread middle is left for
        // scraping.
        if (low < high)
            m_map.setStatus(low, high - low, RescueMap::NonScraped);
        pos = area.end();
    }
    return Step::Go;
}

// Reads the areas of status `from` sector by sector: scraping (non-scraped areas) and
// retrying (bad sectors).
DeviceImager::Step DeviceImager::sectorPass(RescueMap::Status from, Outcome *outcome, const Progress &progress)
{
    const qint64 sector = m_setup.sectorSize;
    // nextArea searches this with strchr, which needs the closing zero.
    const char statuses[2] = {char(from), '\0'};
    const RescueMap::Phase phase = from == RescueMap::NonScraped ? RescueMap::Scraping : RescueMap::Retrying;
    const int pass = m_map.phase() == phase ? std::max(m_map.pass(), 1) : 1;
    RescueMap::Area area;
    qint64 pos = m_setup.domainStart;
    while (nextArea(pos, statuses, &area)) {
        const qint64 length = std::min(sector - area.pos % sector, area.size);
        bool read = false;
        if (readSector(area.pos, length, phase, pass, &read, outcome, progress) == Step::Stop)
            return Step::Stop;
        // Moves on even when the sector stays bad, so a pass tries each one once and comes to an
        // end.
        pos = area.pos + length;
    }
    return Step::Go;
}

DeviceImager::Outcome DeviceImager::run(const Progress &progress)
{
    Outcome outcome;
    m_sinceMap.start();
    m_sinceProgress.start();
    // A map that stood in the retry passes goes on with the pass it names.
    int retried = m_map.phase() == RescueMap::Retrying ? std::max(m_map.pass(), 1) - 1 : 0;
    if (copyingPass(&outcome, progress) == Step::Go && trimmingPass(&outcome, progress) == Step::Go
        && sectorPass(RescueMap::NonScraped, &outcome, progress) == Step::Go) {
        for (;;) {
            // Asked again before each retry pass, so the limit may change during the run; without
            // a function it is 0.
            const int retries = m_setup.retries ? m_setup.retries() : 0;
            if (retried >= retries || m_map.bytes(RescueMap::BadSector) == 0)
                break;
            // A map that stood in pass 3 starts with retried at 2, so this gives 3 again and the
            // pass restarts at the domain's start.
            ++retried;
            m_map.setCurrent(m_setup.domainStart, RescueMap::Retrying, retried);
            if (sectorPass(RescueMap::BadSector, &outcome, progress) == Step::Stop)
                break;
        }
    }
    if (outcome.end == End::Failed)
        return outcome;
    // Only a finished run is marked Done; a cancelled one keeps its phase and pass for the next
    // start.
    if (outcome.end == End::Finished)
        m_map.setCurrent(m_map.currentPos(), RescueMap::Done, std::max(m_map.pass(), 1));
    // saveMap writes to its argument only on failure, so a cancelled run whose map cannot be saved
    // is returned as Failed.
    Outcome saved = outcome;
    if (!saveMap(&saved))
        return saved;
    // Reports the final state whatever the interval; the answer is ignored, as nothing is left to
    // cancel.
    if (progress)
        progress(snapshot());
    return outcome;
}
