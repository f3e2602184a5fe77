// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/search/number_text.h"

qint64 hexTextToInt(const QByteArray &text)
{
    // Unsigned, so that shifting out high bits is well defined; sixteen f digits come back as -1.
    quint64 sum = 0;
    for (const char c : text) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        sum = (sum << 4) + quint64(digit);
    }
    return qint64(sum);
}

uchar octalTextToByte(const QByteArray &text)
{
    if (text.size() < 3)
        return 0;
    const int d1 = text[0] - '0';
    const int w = (d1 >= 1 && d1 <= 3) ? d1 : 0;
    // "377" gives 192 + 56 + 7 = 255, while "777" loses its first digit and gives 63.
    return uchar(64 * w + 8 * (text[1] - '0') + (text[2] - '0'));
}

uchar binaryTextToByte(const QByteArray &text)
{
    uchar value = 0;
    for (int i = 0; i < 8 && i < text.size(); ++i) {
        // Missing characters leave their low bits 0: "101" gives 0xa0.
        if (text[i] == '1')
            value |= uchar(1u << (7 - i));
    }
    return value;
}
