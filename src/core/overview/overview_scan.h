// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <atomic>
#include <functional>

// What a slice of the document holds, at a glance: nothing but zeros, text, other binary
// data, or data as dense as compressed or encrypted bytes are. Unknown: not looked at yet.
enum class SliceClass : quint8 { Unknown, Zeros, Text, Binary, Dense };

namespace OverviewScan {

// The number of slices a document of size bytes is looked at in: one per 512 bytes for a
// small document, at most MaximumSlices.
inline constexpr qint64 MaximumSlices = 4096;
qint64 sliceCount(qint64 size);
// The bytes of each slice (the last may be shorter).
qint64 sliceLength(qint64 size);

// The class of bytes whose byte values were counted in histogram (count bytes in all):
// zeros when every byte is 0, text when nine in ten are printable ASCII or white space,
// dense when their entropy is above 7.2 bits a byte, binary otherwise.
SliceClass classify(const quint64 histogram[256], qint64 count);

// Looks at the bytes of fd (a file of size bytes, read with pread), slice by slice from
// the first, and hands each slice's class to found in order. Every byte is looked at for
// the zeros; the classes of the others are taken from pieces spread over the slice, so
// that the look costs little more than reading. The holes of a sparse file are zeros
// without being read. stop, set from another thread, ends the look between pieces; a
// read that fails ends it too, the slices from there on staying Unknown.
void scan(int fd, qint64 size, const std::atomic<bool> &stop,
          const std::function<void(qint64 slice, SliceClass what)> &found);

// The class of the length bytes in data, looked at whole (for a few changed slices).
SliceClass classifyBytes(const char *data, qint64 length);

} // namespace OverviewScan
