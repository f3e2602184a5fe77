// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Bytes in memory read through a ChunkReader, for the tests of the scans: every read is
// recorded, and a read that reaches a chosen offset fails the way a bad sector does. The
// scans read from two threads at once.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include "core/document/document.h"

struct MemoryChunkReader {
    using Range = QPair<qint64, qint64>; // offset, length

    QByteArray bytes;
    QList<Range> reads;
    qint64 failAt = -1; // a read that reaches this offset fails with EIO
    std::shared_ptr<std::mutex> readsLock = std::make_shared<std::mutex>();

    ChunkReader reader()
    {
        return [this](qint64 offset, char *buffer, qint64 length) {
            {
                const std::lock_guard<std::mutex> lock(*readsLock);
                reads << Range(offset, length);
            }
            ReadResult result;
            if (failAt >= 0 && offset <= failAt && failAt < offset + length) {
                result.status = IoStatus::fromErrno(EIO);
                return result;
            }
            result.count = std::max<qint64>(0, std::min<qint64>(length, bytes.size() - offset));
            std::memcpy(buffer, bytes.constData() + offset, size_t(result.count));
            return result;
        };
    }
};
