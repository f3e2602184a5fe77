// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

#include "core/compare/difference_list.h"
#include "core/document/document.h"
#include "platform/io_status.h"

// A compare of two documents, byte x of the first against byte x + shift of the second,
// read in large chunks on the scans' two-thread pipeline and compared piece by piece while
// the read has just left the piece in the processor's cache. It runs a few chunks at a time,
// so that the window can show the ranges found so far, its progress, and stop it; nothing is
// read between two steps, so the documents may change or go while the compare waits.
//
// The bytes compared are the first's from max(0, -shift) to where either document ends. When
// the two end at different places, the bytes past the shorter end are one more difference:
// the first's own bytes when the first is longer; when the second is longer, a range past the
// first's end, as long as what the second holds beyond it.
class CompareScan
{
public:
    static constexpr qint64 ChunkLength = 8 << 20;
    static constexpr qint64 PieceLength = 256 << 10;

    enum class Side { First, Second };

    struct Source {
        ChunkReader read;
        qint64 size = 0;
        int unit = 1; // what a read failure names: a device's sector
        QString path; // what a read failure names
    };

    struct Setup {
        Source first;
        Source second;
        qint64 shift = 0;
        qint64 chunkLength = ChunkLength;
        qint64 pieceLength = PieceLength;
    };

    enum class State { Running, Finished, Failed, Cancelled };

    // A read that failed: on which side, at which of that side's offsets (the first unit that
    // cannot be read), and why.
    struct Failure {
        Side side = Side::First;
        qint64 offset = 0;
        IoStatus status;
    };

    // Which document the range past the shorter end lies in.
    enum class Tail { None, FirstLonger, SecondLonger };

    explicit CompareScan(Setup setup);
    ~CompareScan();
    CompareScan(const CompareScan &) = delete;
    CompareScan &operator=(const CompareScan &) = delete;

    // Compares up to chunks more chunks; false once the compare has ended.
    bool step(int chunks);
    // Runs the compare to its end.
    void run();
    // Stops the compare; what was found so far stays.
    void cancel();

    // The runs where the first's [offset, offset + length) differs from the second shift on,
    // read at once (after an edit of those bytes); a failed read ends it with its status.
    static std::vector<DifferenceRange> compareSpan(const Setup &setup, qint64 offset, qint64 length,
                                                    IoStatus *status);

    State state() const { return m_state; }
    const DifferenceList &differences() const { return m_differences; }
    // The list, for bringing it up to date after an edit of the first (see compareSpan).
    DifferenceList &differences() { return m_differences; }
    const Setup &setup() const { return m_setup; }
    std::optional<Failure> failure() const { return m_failure; }
    Tail tail() const { return m_tail; }
    // Bytes compared so far and in all (past the shorter end not counted).
    qint64 done() const { return m_done; }
    qint64 total() const { return m_total; }
    // The first's offsets compared: [low, high) of them.
    qint64 low() const { return m_low; }
    qint64 high() const { return m_high; }

    struct Outcome;

private:
    Outcome compareChunk(qint64 first, qint64 count, int worker);
    // The offset in side's own bytes of the first unit from offset on that cannot be read.
    qint64 failedUnit(Side side, qint64 offset, qint64 length) const;
    void finish();

    Setup m_setup;
    qint64 m_low = 0;
    qint64 m_high = 0;
    qint64 m_done = 0;
    qint64 m_total = 0;
    State m_state = State::Running;
    Tail m_tail = Tail::None;
    DifferenceList m_differences;
    std::optional<Failure> m_failure;
    qint64 m_next = 0; // the first's offset the next step compares from
    std::unique_ptr<char[]> m_buffers[2]; // each worker's pieces of both sides
};
