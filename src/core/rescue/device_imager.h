// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>
#include <functional>

#include "core/rescue/rescue_map.h"
#include "platform/io_status.h"
#include "platform/rescue_io.h"

// The map beside an image: "<image>.map".
QString rescueMapPath(const QString &imagePath);

// How a copy into an image starts: from the map beside it when that map covers a device of
// this length (the copy goes on where it stopped), else from a map where nothing was tried.
struct ImagingStart {
    RescueMap map;
    bool resumed = false;
};
ImagingStart imagingStart(const QString &mapPath, qint64 deviceLength);

// Where a copy of a device stands, for its progress window and its summary.
struct ImagingSnapshot {
    qint64 rescued = 0;  // bytes read and in the image
    qint64 badBytes = 0; // bytes of sectors that failed
    int badAreas = 0;
    qint64 pending = 0;  // bytes still to try (not tried, not trimmed, not scraped)
    qint64 total = 0;
    RescueMap::Phase phase = RescueMap::Copying;
    int pass = 1;
    qint64 position = 0;
};

// Copies a device into an image file past its bad sectors, as GNU ddrescue does, keeping a
// map of what was read beside it:
//  1. copying: what was not tried is read in large blocks; a block that fails is left for
//     later (non-trimmed);
//  2. trimming: each failed block is read sector by sector from both its edges up to the
//     first sector that fails; what lies between is left non-scraped;
//  3. scraping: what is left is read sector by sector;
//  4. retrying: the bad sectors are read again, as many passes as the user chose.
// Bytes that were read are written into the image at their own offsets; what failed stays
// zeros there (a hole where the file system allows). The map is written at least every few
// seconds and at the end, after the image's bytes have reached the disk, so that the image
// always holds every byte the map calls finished: a run killed at any moment goes on where
// the map says, and GNU ddrescue can go on from it as well.
class DeviceImager
{
public:
    using Read = std::function<ReadResult(qint64 offset, char *buffer, qint64 length)>;
    struct Setup {
        Read read;               // the device, in whole aligned sectors
        int imageFd = -1;
        QString mapPath;
        QString writer;          // who wrote the map, for its first comment
        int sectorSize = 512;
        qint64 blockSize = qint64(4) << 20;
        int mapIntervalMs = 3000;
        int progressIntervalMs = 100; // 0: after every read
        // How many retry passes, asked when they come (the user may change it meanwhile).
        std::function<int()> retries;
        // The part of the device to copy; the map's areas outside it are left as they are.
        qint64 domainStart = 0;
        qint64 domainEnd = -1;   // -1: the end of the map
    };
    // Asked as the copy goes on; false cancels it.
    using Progress = std::function<bool(const ImagingSnapshot &)>;

    enum class End { Finished, Cancelled, Failed };
    struct Outcome {
        End end = End::Finished;
        IoStatus status;       // why it failed
        bool mapFailed = false; // the map could not be written (else the image)
    };

    DeviceImager(Setup setup, RescueMap map);

    // Runs the passes to their end, to a cancel or to a failure to write the image or the
    // map; the map on disk agrees with the image whichever way it ends.
    Outcome run(const Progress &progress);

    const RescueMap &map() const { return m_map; }
    ImagingSnapshot snapshot() const;

private:
    enum class Step { Go, Stop };
    // Reads [pos, pos + length) whole; on success its bytes are in the image.
    bool copy(qint64 pos, qint64 length, IoStatus *writeFailure);
    Step after(Outcome *outcome, const Progress &progress);
    // Reads the part of a sector [pos, pos + length) in phase and pass and marks it
    // finished or bad (*read says which); Stop when the image could not be written or the
    // run is to end.
    Step readSector(qint64 pos, qint64 length, RescueMap::Phase phase, int pass, bool *read, Outcome *outcome,
                    const Progress &progress);
    bool saveMap(Outcome *outcome);
    // The next area of one of the statuses in the domain at or after pos, cut to the domain.
    bool nextArea(qint64 pos, const char *statuses, RescueMap::Area *area) const;
    qint64 domainEnd() const;
    Step copyingPass(Outcome *outcome, const Progress &progress);
    Step trimmingPass(Outcome *outcome, const Progress &progress);
    Step sectorPass(RescueMap::Status from, Outcome *outcome, const Progress &progress);

    Setup m_setup;
    RescueMap m_map;
    RescueBuffer m_buffer;
    QElapsedTimer m_sinceMap;
    QElapsedTimer m_sinceProgress;
};
