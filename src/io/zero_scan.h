#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

class WorkingCopy;

// The skip-zero scan: the first byte that is not 0, from the caret on.
namespace ZeroScan {

// Bytes read from a file at a time.
inline constexpr qint64 FileChunkLength = 6666666;

// Index of the first byte in data[0, length) that is not 0, or -1 when all are 0.
qint64 firstNonZero(const char *data, qint64 length);

// Reads up to length bytes at offset into buffer; returns the count read (short only at
// the end of the data) or -1 with the reason in *error.
using ChunkReader = std::function<qint64(qint64 offset, char *buffer, qint64 length, QString *error)>;

struct Result {
    qint64 offset = -1; // the byte found; -1 when there is none
    bool failed = false; // a read failed; error holds the reason
    QString error;
};

// Scans a document of size bytes in chunks of chunkLength, from start to the end and
// then, wrapping, from offset 0 up to pageStart, the first byte of the page in view.
// The bytes from pageStart up to start (the page in view before the caret) are never
// looked at. A failed read ends the scan.
Result findNonZero(const ChunkReader &read, qint64 size, qint64 start, qint64 pageStart,
                   qint64 chunkLength = FileChunkLength);

// The same over the working copy of a file document.
Result findNonZero(const WorkingCopy &copy, qint64 size, qint64 start, qint64 pageStart);

} // namespace ZeroScan
