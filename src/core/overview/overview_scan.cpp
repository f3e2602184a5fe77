// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/overview/overview_scan.h"

#include <algorithm>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/document/zero_scan.h"
#include "platform/fd_io.h"
#include "platform/sparse_file.h"

namespace OverviewScan {

namespace {

constexpr qint64 ReadLength = 1 << 20;  // bytes a read asks for
constexpr qint64 SampleLength = 4096;   // bytes of each read that are counted

bool printable(int value)
{
    return (value >= 0x20 && value < 0x7f) || value == '\t' || value == '\n' || value == '\r';
}

void count(const unsigned char *data, qint64 length, quint64 histogram[256])
{
    // Four tables, so that runs of one value do not wait on the same counter.
    quint32 tables[4][256] = {};
    qint64 i = 0;
    for (; i + 4 <= length; i += 4) {
        ++tables[0][data[i]];
        ++tables[1][data[i + 1]];
        ++tables[2][data[i + 2]];
        ++tables[3][data[i + 3]];
    }
    for (; i < length; ++i)
        ++tables[0][data[i]];
    for (int v = 0; v < 256; ++v)
        histogram[v] += quint64(tables[0][v]) + tables[1][v] + tables[2][v] + tables[3][v];
}

} // namespace

qint64 sliceCount(qint64 size)
{
    if (size <= 0)
        return 0;
    return std::clamp<qint64>((size + 511) / 512, 1, MaximumSlices);
}

qint64 sliceLength(qint64 size)
{
    const qint64 slices = sliceCount(size);
    return slices ? (size + slices - 1) / slices : 0;
}

SliceClass classify(const quint64 histogram[256], qint64 total)
{
    if (total <= 0)
        return SliceClass::Unknown;
    if (histogram[0] == quint64(total))
        return SliceClass::Zeros;
    quint64 text = 0;
    double entropy = 0;
    for (int v = 0; v < 256; ++v) {
        if (printable(v))
            text += histogram[v];
        if (histogram[v]) {
            const double p = double(histogram[v]) / double(total);
            entropy -= p * std::log2(p);
        }
    }
    if (text * 10 >= quint64(total) * 9)
        return SliceClass::Text;
    // A sample of fewer than 256 bytes cannot reach 8 bits; its bound is its own.
    const double ceiling = std::log2(double(std::min<qint64>(total, 256)));
    return entropy > ceiling * 0.9 ? SliceClass::Dense : SliceClass::Binary;
}

SliceClass classifyBytes(const char *data, qint64 length)
{
    quint64 histogram[256] = {};
    count(reinterpret_cast<const unsigned char *>(data), length, histogram);
    return classify(histogram, length);
}

void scan(int fd, qint64 size, const std::atomic<bool> &stop,
          const std::function<void(qint64 slice, SliceClass what)> &found)
{
    const qint64 slices = sliceCount(size);
    const qint64 length = sliceLength(size);
    std::vector<char> buffer(std::size_t(std::min(ReadLength, std::max<qint64>(length, 1))));
    qint64 dataAt = 0; // the next offset that may hold data
    // Bytes beyond the file's end (it became shorter) are not zeros: they are not there.
    struct stat status {};
    if (fstat(fd, &status) != 0)
        return;
    const qint64 stored = qint64(status.st_size);
    for (qint64 slice = 0; slice < slices; ++slice) {
        const qint64 first = slice * length;
        if (first >= stored)
            return;
        const qint64 end = std::min(size, first + length);
        quint64 histogram[256] = {};
        qint64 counted = 0;
        bool zeros = true;
        qint64 at = first;
        while (at < end) {
            if (stop.load(std::memory_order_relaxed))
                return;
            if (dataAt <= at)
                dataAt = nextDataOffset(fd, at, size);
            if (dataAt >= end)
                break; // a hole to the slice's end
            if (dataAt > at)
                at = dataAt;
            const qint64 want = std::min<qint64>(qint64(buffer.size()), end - at);
            const ReadResult read = FdIo::readFull(fd, at, buffer.data(), want);
            const qint64 got = read.count;
            if (!read.ok() || got == 0)
                return; // unreadable or ended early: the rest stays unknown
            if (zeros && ZeroScan::firstNonZero(buffer.data(), got) >= 0)
                zeros = false;
            const qint64 sample = std::min<qint64>(got, SampleLength);
            count(reinterpret_cast<const unsigned char *>(buffer.data()), sample, histogram);
            counted += sample;
            at += got;
            dataAt = std::max(dataAt, at);
        }
        if (zeros) {
            found(slice, SliceClass::Zeros);
        } else {
            // A sample of zeros alone, where other bytes lie further on, is binary data.
            const SliceClass what = classify(histogram, counted);
            found(slice, what == SliceClass::Zeros ? SliceClass::Binary : what);
        }
    }
}

} // namespace OverviewScan
