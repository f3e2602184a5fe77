// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "features/search/file_search.h"
#include "core/search/search_engine.h"
#include "core/search/search_pattern.h"

class SliceScan;
class SearchHost;
class QTimer;

// Find on a device: first in the sector on screen, read afresh from the device (edits
// not yet saved are not seen), then over the rest of the device slice by slice on the
// owning dialog's timers while the progress window shows how far it has come. There is
// no wrap-around: forward ends at the last sector, backward at sector 0. A match makes
// its sector the one on screen and selects the match in it.
class DeviceSearch : public QObject
{
    Q_OBJECT
public:
    // forwardTimer runs the slices of a forward search, backwardTimer those of a backward
    // one; both belong to the dialog.
    DeviceSearch(SearchHost &host, QTimer *forwardTimer, QTimer *backwardTimer);
    ~DeviceSearch() override;

    using Outcome = SearchOutcome;

    // Stops every running device scan, then searches. Scanning: the sector on screen
    // holds no match and the slices go on; finished tells how they ended.
    Outcome start(const SearchPattern &pattern, const QString &echo, SearchEngine::Direction direction,
                  const FileSearch::Texts &texts);
    // Stops the slices; the view stays as it is. finished is not called.
    void stop();
    bool running() const;

    // The slice phase ended with a match shown, the not-found message or a failed read.
    std::function<void(Outcome)> finished;

private:
    void tick();
    // The last slice is done: the timers stop and the progress window goes.
    void endSlices();
    // The sectors the slices went on past, told when the search ends with a match or none.
    void reportPassedOver(const QString &path) const;
    void end(Outcome outcome);
    // Selects the occurrence at index of the sector on screen.
    void showInSector(qint64 index) const;

    SearchHost &m_host;
    QTimer *m_forward;
    QTimer *m_backward;
    std::unique_ptr<SliceScan> m_scan;
    std::vector<quint64> m_passedOver;
    SearchPattern m_pattern;
    QString m_echo;
    FileSearch::Texts m_texts;
    bool m_backwards = false;
    quint64 m_counter = 0; // the sector number the caption shows
    QElapsedTimer m_clock; // since the progress window was last brought up to date
};
