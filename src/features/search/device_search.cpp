// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/search/device_search.h"

#include <QTimer>
#include <algorithm>

#include "core/document/device_document.h"
#include "core/document/sector_rules.h"
#include "core/document/slice_scan.h"
#include "view/tform6.h"
#include "platform/user_services.h"
#include "features/search/search_host.h"
#include "core/session/editor_session.h"
#include "core/session/page_view.h"
#include "core/session/reporter.h"

namespace {

// The candidates of a buffer of readLength bytes that have a whole occurrence's bytes
// in it, up to limit.
qint64 candidatesIn(qint64 readLength, qint64 patternLength, qint64 limit)
{
    return std::clamp<qint64>(readLength - patternLength + 1, 0, limit);
}

} // namespace

DeviceSearch::DeviceSearch(SearchHost &host, QTimer *forwardTimer, QTimer *backwardTimer)
    : m_host(host), m_forward(forwardTimer), m_backward(backwardTimer)
{
    connect(m_forward, &QTimer::timeout, this, &DeviceSearch::tick);
    connect(m_backward, &QTimer::timeout, this, &DeviceSearch::tick);
}

DeviceSearch::~DeviceSearch() = default;

bool DeviceSearch::running() const
{
    return m_forward->isActive() || m_backward->isActive();
}

void DeviceSearch::stop()
{
    m_forward->stop();
    m_backward->stop();
    m_scan.reset();
}

DeviceSearch::Outcome DeviceSearch::start(const SearchPattern &pattern, const QString &echo,
                                          SearchEngine::Direction direction, const FileSearch::Texts &texts)
{
    m_host.stopDeviceScans();
    stop();
    // The progress window's Cancel and close box stop the slices.
    if (TForm6 *progress = m_host.progressWindow())
        connect(progress, &TForm6::stopRequested, this, &DeviceSearch::stop, Qt::UniqueConnection);
    const DeviceDocument *device = m_host.session().documentAs<DeviceDocument>();
    if (!device || m_host.pageView().viewState().bytesPerRow <= 0)
        return Outcome::NotFound;
    m_pattern = pattern;
    m_echo = echo;
    m_texts = texts;
    m_backwards = direction == SearchEngine::Direction::Backward;
    const qint64 length = std::min<qint64>(pattern.length, pattern.data.size());
    if (length <= 0) {
        FileSearch::reportNotFound(m_host.reporter(), m_texts, m_echo, m_pattern.data, m_pattern.mask);
        return Outcome::NotFound;
    }

    // The sector on screen as the device holds it, with the bytes an occurrence that
    // begins in it may reach into.
    const qint64 sectorSize = device->sectorSize();
    const quint64 current = device->currentSector();
    const qint64 wanted = std::min<qint64>(sectorSize + length - 1, qint64(device->length() - device->sectorOffset()));
    QByteArray sector(wanted, Qt::Uninitialized);
    const ReadResult read = device->scanReader()(qint64(device->sectorOffset()), sector.data(), wanted);
    if (!read.ok()) {
        m_host.reporter().failure(Reporter::Action::Read, device->path(), read.status, current);
        return Outcome::Failed;
    }
    qint64 found = -1;
    if (!m_backwards) {
        const qint64 from = std::clamp<qint64>(m_host.pageView().searchStart(), 0, sectorSize);
        const qint64 count = candidatesIn(read.count, length, sectorSize) - from;
        const qint64 at = SearchEngine::findIn(sector.constData() + from, count, pattern, direction);
        found = at < 0 ? -1 : from + at;
    } else {
        // From the byte before the caret down: an occurrence may reach into the selection.
        const qint64 before = std::min<qint64>(m_host.pageView().selectionStartOffset(), sectorSize);
        found = SearchEngine::findIn(sector.constData(), candidatesIn(read.count, length, before), pattern, direction);
    }
    if (found >= 0) {
        showInSector(found);
        return Outcome::Found;
    }

    SliceScan::Setup setup = device->sliceScanSetup();
    setup.test = [pattern, length, direction](const char *data, qint64 sliceLength, qint64 readLength) {
        return SearchEngine::findIn(data, candidatesIn(readLength, length, sliceLength), pattern, direction);
    };
    setup.direction = m_backwards ? SliceScan::Direction::Backward : SliceScan::Direction::Forward;
    setup.from = m_backwards ? current : current + 1;
    setup.overlap = length - 1;
    TForm6 *window = m_host.progressWindow();
    setup.goOn = [window] { return window && window->goOnPastUnreadable(); };
    m_scan = std::make_unique<SliceScan>(setup);

    m_counter = m_backwards ? (current > 0 ? current - 1 : 0) : current + 1;
    if (TForm6 *progress = m_host.progressWindow()) {
        progress->setMaximum(device->lastSector());
        progress->setPosition(current);
        progress->setWindowTitle(m_host.reporter().text(m_texts.searching) + QString::number(m_counter));
        progress->setGoOnOffered(true);
        progress->showBeside(m_host.ownerWindow());
    }
    m_clock.start();
    (m_backwards ? m_backward : m_forward)->start();
    return Outcome::Scanning;
}

void DeviceSearch::tick()
{
    const DeviceDocument *device = m_host.session().documentAs<DeviceDocument>();
    if (!m_scan || !device) {
        stop();
        return;
    }
    const SliceScan::Step step = m_scan->step();
    if (step.kind != SliceScan::Step::Kind::Continue)
        m_passedOver = m_scan->unreadableSectors();
    switch (step.kind) {
    case SliceScan::Step::Kind::Continue: {
        const quint64 slice = SliceScan::SliceSectors;
        m_counter = m_backwards ? (m_counter > slice ? m_counter - slice : 0) : m_counter + slice;
        TForm6 *progress = m_host.progressWindow();
        if (progress && m_clock.elapsed() >= m_host.progressInterval()) {
            progress->setPosition(m_counter);
            progress->setWindowTitle(SectorRules::progressCaption(m_host.reporter().text(m_texts.searching), m_counter,
                                                                  device->lastSector(),
                                                                  m_host.reporter().text(m_texts.sectorOf)));
            m_clock.restart();
        }
        return;
    }
    case SliceScan::Step::Kind::Found: {
        endSlices();
        const quint64 sectorSize = quint64(device->sectorSize());
        if (!m_host.showSector(step.offset / sectorSize)) {
            end(Outcome::Failed); // the user kept the sector on screen, or it could not be read
            return;
        }
        showInSector(qint64(step.offset % sectorSize));
        reportPassedOver(device->path());
        end(Outcome::Found);
        return;
    }
    case SliceScan::Step::Kind::End:
        endSlices();
        reportPassedOver(device->path());
        FileSearch::reportNotFound(m_host.reporter(), m_texts, m_echo, m_pattern.data, m_pattern.mask);
        end(Outcome::NotFound);
        return;
    case SliceScan::Step::Kind::Failed:
        endSlices();
        m_host.reporter().failure(Reporter::Action::Read, device->path(), step.status, step.failedSector);
        end(Outcome::Failed);
        return;
    }
}

void DeviceSearch::reportPassedOver(const QString &path) const
{
    m_host.reporter().tellPassedOver(path, m_passedOver, m_host.reporter().caption());
}

void DeviceSearch::endSlices()
{
    stop();
    if (TForm6 *progress = m_host.progressWindow())
        progress->hide();
}

void DeviceSearch::end(Outcome outcome)
{
    if (finished)
        finished(outcome);
}

void DeviceSearch::showInSector(qint64 index) const
{
    const DeviceDocument *device = m_host.session().documentAs<DeviceDocument>();
    if (!device)
        return;
    // Only the part of an occurrence inside the sector can be selected.
    FileSearch::showMatch(m_host, index, std::min<qint64>(m_pattern.length, device->sectorSize() - index));
}
