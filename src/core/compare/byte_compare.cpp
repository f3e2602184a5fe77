// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/compare/byte_compare.h"

#include <bit>
#include <cstring>

namespace ByteCompare {

namespace {

quint64 word(const uchar *p)
{
    quint64 w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The index in a little-endian word of its first byte that is not 0 (w != 0).
int firstSetByte(quint64 w)
{
    return std::countr_zero(w) / 8;
}

// Copies mostly agree: whole blocks are passed with the library's vectorised memcmp, and only
// a block that differs is looked at word by word.
constexpr qint64 Block = 256;

} // namespace

qint64 firstDifference(const uchar *a, const uchar *b, qint64 length)
{
    qint64 at = 0;
    while (at + Block <= length && std::memcmp(a + at, b + at, Block) == 0)
        at += Block;
    for (; at + 8 <= length; at += 8) {
        const quint64 x = word(a + at) ^ word(b + at);
        if (x) {
            if constexpr (std::endian::native == std::endian::little)
                return at + firstSetByte(x);
            else
                break;
        }
    }
    for (; at < length; ++at) {
        if (a[at] != b[at])
            return at;
    }
    return length;
}

qint64 firstEqual(const uchar *a, const uchar *b, qint64 length)
{
    constexpr quint64 ones = 0x0101010101010101ull;
    constexpr quint64 highs = 0x8080808080808080ull;
    qint64 at = 0;
    // A word of the two buffers' XOR with no zero byte differs in all its eight bytes.
    for (; at + 8 <= length; at += 8) {
        const quint64 x = word(a + at) ^ word(b + at);
        if ((x - ones) & ~x & highs)
            break;
    }
    for (; at < length; ++at) {
        if (a[at] == b[at])
            return at;
    }
    return length;
}

} // namespace ByteCompare
