// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QRandomGenerator>

#include <algorithm>
#include <cstring>

// length pseudo-random bytes, the same for the same seed: data that is neither text nor
// zeros nor any structure, for a test that compares copies or checksums of it.
inline QByteArray randomBytes(qint64 length, quint32 seed)
{
    QByteArray bytes(length, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (qint64 at = 0; at < length; at += 4) {
        const quint32 word = generator.generate();
        std::memcpy(bytes.data() + at, &word, size_t(std::min<qint64>(4, length - at)));
    }
    return bytes;
}
