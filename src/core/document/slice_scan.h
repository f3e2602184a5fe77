// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

#include "core/document/document.h"

// A scan of a device in slices of whole sectors, one slice per step, forwards to the
// last sector or backwards to sector 0. The device stays open for the whole scan; the
// slice after the one being looked at is announced to the reader so that the system can
// fetch it meanwhile, and the slice done is let go so that a scan of a whole disk does
// not crowd the page cache.
class SliceScan
{
public:
    static constexpr quint64 SliceSectors = 9666;

    enum class Direction { Forward, Backward };

    // Hints that the bytes [offset, offset + length) will be read soon (willNeed) or are
    // done with (!willNeed). May be empty.
    using Advice = std::function<void(quint64 offset, quint64 length, bool willNeed)>;
    // Looks at the sliceLength bytes of a slice, followed by readLength - sliceLength
    // bytes after it; returns the index in the slice of the hit (the first one for a
    // forward scan, the last one for a backward scan) or -1.
    using Test = std::function<qint64(const char *data, qint64 sliceLength, qint64 readLength)>;

    struct Setup {
        ChunkReader read;
        Advice advise;
        Test test;
        int sectorSize = 512;
        quint64 sectorCount = 0; // sectors on the device
        Direction direction = Direction::Forward;
        // Forward: the first sector looked at. Backward: the sector after the last one
        // looked at (the scan covers the sectors before it).
        quint64 from = 0;
        // Bytes read after each slice, as far as the device reaches, for a hit that
        // begins in the slice and reaches beyond it.
        qint64 overlap = 0;
        // Asked when a slice cannot be read whole: true goes on past the sectors that
        // cannot be read (each is recorded, and no hit is looked for across one), false
        // (or empty) ends the scan at the first of them.
        std::function<bool()> goOn;
    };

    struct Step {
        enum class Kind { Continue, Found, End, Failed };
        Kind kind = Kind::Continue;
        quint64 offset = 0;       // Found: the device offset of the hit
        quint64 failedSector = 0; // Failed: the sector that could not be read
        IoStatus status;          // Failed: the system's reason
    };

    explicit SliceScan(Setup setup);

    // Reads and looks through the next slice.
    Step step();

    bool finished() const { return m_finished; }
    // The sectors that could not be read in the slices the scan went on through, in order.
    const std::vector<quint64> &unreadableSectors() const { return m_unreadable; }
    // "12, 13, 14" for the first `most` of them, "..." after that.
    static QString sectorList(const std::vector<quint64> &sectors, size_t most = 50);

private:
    // Looks for a hit in a slice that does not read whole, sector by sector: in each run of
    // sectors that read, with the bytes after it as far as they read.
    qint64 testPastUnreadable(quint64 first, quint64 count);
    // The sectors [first, first + count) of the next slice.
    bool nextSlice(quint64 *first, quint64 *count) const;
    // After a read of [offset, offset + length) failed: the first sector of it that
    // cannot be read, and why.
    void findFailedSector(quint64 offset, qint64 length, Step *step);

    Setup m_setup;
    quint64 m_next;  // Forward: first sector of the next slice. Backward: its end.
    bool m_finished = false;
    QByteArray m_buffer;
    std::vector<quint64> m_unreadable;
};
