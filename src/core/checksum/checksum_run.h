// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <functional>

#include "core/checksum/checksum_algorithm.h"
#include "core/document/document.h"

// Checksums of one byte range: the range is read once, chunk by chunk, on the caller's
// thread, and every chunk is handed to one worker thread per algorithm, so that the
// algorithms work side by side on the bytes read and the slowest of them sets the pace.
namespace ChecksumRun {

// Called between chunks with the bytes read so far and in all; false cancels the run.
using Progress = std::function<bool(qint64 done, qint64 total)>;

struct Options {
    qint64 chunkLength = 1 << 20; // chunks start at multiples of this (device sectors align)
    int buffers = 16;             // chunks in memory at most: read ahead of the slowest worker
};

struct Value {
    ChecksumAlgorithm algorithm;
    QByteArray bytes;
};

struct Outcome {
    enum class End { Finished, Cancelled, Failed };
    End end = End::Finished;
    IoStatus status;           // why it failed
    qint64 failedOffset = -1;  // the first byte that could not be read
    QList<Value> values;       // in the order asked for; empty unless finished

    bool finished() const { return end == End::Finished; }
};

// The values of algorithms over [offset, offset + length) of what read reads. A failed
// read, or data that ends before the range does, fails the run with no value.
Outcome compute(const ChunkReader &read, qint64 offset, qint64 length, const QList<ChecksumAlgorithm> &algorithms,
                const Progress &progress = {}, const Options &options = {});

// The lower-case hex of a value.
QString hex(const QByteArray &value);

// What the checksums of a document run over: the selection, or the whole document when
// nothing is selected. A file's bytes are its working copy's, the unsaved edits included;
// a device's are read from the device, its selection lying in the sector in memory.
struct DocumentRange {
    ChunkReader read;
    qint64 offset = 0;
    qint64 length = 0;
    bool whole = false; // the whole document, not a selection
};
DocumentRange documentRange(const Document &document, qint64 selectionStart, qint64 selectionLength);

} // namespace ChecksumRun
