// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/checksum/crc32c.h"

#include <QtEndian>
#include <array>
#include <cstring>

namespace {

constexpr quint32 Polynomial = 0x82F63B78u; // reflected

// Eight tables: eight bytes are folded in per step (slicing by eight).
using Tables = std::array<std::array<quint32, 256>, 8>;

constexpr Tables makeTables()
{
    Tables t{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ Polynomial : c >> 1;
        t[0][i] = c;
    }
    for (quint32 i = 0; i < 256; ++i)
        for (int s = 1; s < 8; ++s)
            t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    return t;
}

constexpr Tables TablesOf = makeTables();

#if defined(__x86_64__)
__attribute__((target("sse4.2"))) quint32 updateSse42(quint32 crc, const uchar *bytes, qsizetype count)
{
    quint64 c = ~crc;
    while (count >= 8) {
        quint64 word;
        std::memcpy(&word, bytes, 8);
        c = __builtin_ia32_crc32di(c, word);
        bytes += 8;
        count -= 8;
    }
    quint32 c32 = quint32(c);
    while (count-- > 0)
        c32 = __builtin_ia32_crc32qi(c32, *bytes++);
    return ~c32;
}

bool haveSse42()
{
    static const bool have = __builtin_cpu_supports("sse4.2");
    return have;
}
#endif

// Products of polynomials over GF(2) modulo the CRC's polynomial, in the reflected bit
// order of the CRC (the top bit is x^0): what joins two parts' values without their bytes.
quint32 multiplyModulo(quint32 a, quint32 b)
{
    quint32 product = 0;
    for (quint32 m = 1u << 31; m != 0; m >>= 1) {
        if (a & m)
            product ^= b;
        b = (b & 1) ? (b >> 1) ^ Polynomial : b >> 1;
    }
    return product;
}

// x^(2^k) modulo the polynomial, k = 0 ... 63.
std::array<quint32, 64> powersOfTwo()
{
    std::array<quint32, 64> table{};
    quint32 p = 1u << 30; // x^1
    for (quint32 &t : table) {
        t = p;
        p = multiplyModulo(p, p);
    }
    return table;
}

// x^(8 * bytes) modulo the polynomial: the shift a value makes over that many bytes.
quint32 shiftOver(qint64 bytes)
{
    static const std::array<quint32, 64> table = powersOfTwo();
    quint32 p = 1u << 31; // x^0
    quint64 n = quint64(bytes);
    for (unsigned k = 3; n != 0 && k < 64; n >>= 1, ++k) {
        if (n & 1)
            p = multiplyModulo(table[k], p);
    }
    return p;
}

} // namespace

namespace Crc32c {

quint32 combine(quint32 first, quint32 second, qint64 secondLength)
{
    return multiplyModulo(shiftOver(secondLength), first) ^ second;
}


quint32 updatePortable(quint32 crc, const uchar *bytes, qsizetype count)
{
    quint32 c = ~crc;
    while (count >= 8) {
        quint32 low;
        quint32 high;
        std::memcpy(&low, bytes, 4);
        std::memcpy(&high, bytes + 4, 4);
        if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
            low = qFromLittleEndian(low);
            high = qFromLittleEndian(high);
        }
        low ^= c;
        c = TablesOf[7][low & 0xFF] ^ TablesOf[6][(low >> 8) & 0xFF] ^ TablesOf[5][(low >> 16) & 0xFF]
            ^ TablesOf[4][low >> 24] ^ TablesOf[3][high & 0xFF] ^ TablesOf[2][(high >> 8) & 0xFF]
            ^ TablesOf[1][(high >> 16) & 0xFF] ^ TablesOf[0][high >> 24];
        bytes += 8;
        count -= 8;
    }
    while (count-- > 0)
        c = (c >> 8) ^ TablesOf[0][(c ^ *bytes++) & 0xFF];
    return ~c;
}

quint32 update(quint32 crc, const uchar *bytes, qsizetype count)
{
#if defined(__x86_64__)
    if (haveSse42())
        return updateSse42(crc, bytes, count);
#endif
    return updatePortable(crc, bytes, count);
}

} // namespace Crc32c
