// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// Comparing two buffers of the same length: where their bytes begin to differ, and where they
// agree again.
namespace ByteCompare {

// The index of the first byte where a and b differ, length when they are equal.
qint64 firstDifference(const uchar *a, const uchar *b, qint64 length);
// The index of the first byte where a and b are equal, length when every byte differs.
qint64 firstEqual(const uchar *a, const uchar *b, qint64 length);

// Calls run(index, length) for each run of differing bytes of a and b, in order.
template<typename Run>
void forEachDifferingRun(const uchar *a, const uchar *b, qint64 length, Run run)
{
    qint64 at = 0;
    while (at < length) {
        at += firstDifference(a + at, b + at, length - at);
        if (at >= length)
            return;
        const qint64 n = firstEqual(a + at, b + at, length - at);
        run(at, n);
        at += n;
    }
}

} // namespace ByteCompare
