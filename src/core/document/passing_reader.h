// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "core/document/document.h"

// A scan reader over a failing device that goes on past its bad sectors when the user asks
// for it: while goOn is set, a read that fails is made again a unit (sector) at a time, the
// units that still fail read as zeros, and their numbers are kept for the list the scan ends
// with. While goOn is clear a failure is handed on as it is: the scan stops at it. Safe to
// read from several threads at once.
class PassingReader
{
public:
    PassingReader(ChunkReader read, int unit, bool goOn);

    // The reader the scan reads through; it must not outlive this.
    ChunkReader reader();
    // Changed from the window's thread while the scan runs (the progress window's box).
    void setGoOn(bool goOn) { m_goOn = goOn; }
    // The units passed over so far, in order, each once.
    std::vector<quint64> passedOver() const;
    // Whether [offset, offset + length) touches a unit passed over: what lies there is not
    // the device's, and a hit there is none.
    bool touchesPassedOver(qint64 offset, qint64 length) const;

private:
    ReadResult read(qint64 offset, char *buffer, qint64 length);

    ChunkReader m_read;
    qint64 m_unit;
    std::atomic<bool> m_goOn;
    mutable std::mutex m_lock;
    std::vector<quint64> m_passed; // sorted
};
