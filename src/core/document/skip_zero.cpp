// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document/skip_zero.h"

#include <algorithm>

#include "core/document/slice_scan.h"
#include "core/document/zero_scan.h"

SkipZero::SkipZero(const Document &document, qint64 start, qint64 pageStart)
    : m_document(document)
    , m_start(start)
    , m_pageStart(pageStart)
{
}

SkipZero::~SkipZero() = default;

qint64 SkipZero::editableOffset(qint64 scanOffset) const
{
    const qint64 offset = scanOffset - m_document.scanOrigin();
    return offset >= 0 && offset < m_document.size() ? offset : -1;
}

SkipZero::Step SkipZero::first(const std::function<bool(qint64 done, qint64 total)> &progress)
{
    Step step;
    const Document &document = m_document;
    const qint64 size = document.size();
    const qint64 origin = document.scanOrigin();
    const qint64 scanSize = document.scanSize();
    const bool whole = origin == 0 && size == scanSize;

    // Where the editable bytes are the scan space, what the document knows of its holes
    // (a sparse file's) spares their reading.
    const DataFinder finder = document.scanDataFinder();
    DataFinder nextData;
    if (finder)
        nextData = [finder, origin](qint64 offset) { return finder(origin + offset) - origin; };
    // A scan that goes on beyond the editable bytes does not wrap: no page start.
    const ZeroScan::Result held = ZeroScan::findNonZero(document.reader(), size, m_start, whole ? m_pageStart : 0,
                                                        ZeroScan::FileChunkLength, nextData, progress);
    if (held.cancelled) {
        step.kind = Step::Kind::Cancelled;
        return step;
    }
    if (held.failed()) {
        step.kind = Step::Kind::Failed;
        step.status = held.status;
        return step;
    }
    if (held.offset >= 0) {
        step.kind = Step::Kind::Found;
        step.offset = origin + held.offset;
        return step;
    }
    if (whole)
        return step; // End

    // Beyond: from the unit after the editable bytes (after the sector on screen, even
    // when it could not be read and holds none) to the end of the scan space.
    const qint64 unit = std::max(1, document.scanUnit());
    SliceScan::Setup setup;
    setup.read = document.scanReader();
    setup.advise = [&document](quint64 offset, quint64 length, bool willNeed) {
        document.adviseScan(qint64(offset), qint64(length), willNeed);
    };
    setup.test = [](const char *data, qint64 sliceLength, qint64) {
        return ZeroScan::firstNonZero(data, sliceLength);
    };
    setup.sectorSize = int(unit);
    setup.sectorCount = quint64(std::max<qint64>(0, scanSize) / unit);
    setup.direction = SliceScan::Direction::Forward;
    setup.from = quint64((origin + std::max<qint64>(size, 1) + unit - 1) / unit);
    setup.goOn = m_goOn;
    m_beyond = std::make_unique<SliceScan>(setup);
    step.kind = Step::Kind::Continue;
    return step;
}

SkipZero::Step SkipZero::next()
{
    Step step;
    if (!m_beyond)
        return step; // End
    const SliceScan::Step slice = m_beyond->step();
    switch (slice.kind) {
    case SliceScan::Step::Kind::Continue:
        step.kind = Step::Kind::Continue;
        return step;
    case SliceScan::Step::Kind::Found:
        step.kind = Step::Kind::Found;
        step.offset = qint64(slice.offset);
        break;
    case SliceScan::Step::Kind::Failed:
        step.kind = Step::Kind::Failed;
        step.status = slice.status;
        step.failedAt = qint64(slice.failedSector) * std::max(1, m_document.scanUnit());
        break;
    case SliceScan::Step::Kind::End:
        break;
    }
    m_unreadable = m_beyond->unreadableSectors();
    m_beyond.reset();
    return step;
}

std::vector<quint64> SkipZero::unreadableSectors() const
{
    return m_beyond ? m_beyond->unreadableSectors() : m_unreadable;
}
