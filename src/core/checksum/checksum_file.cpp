// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/checksum/checksum_file.h"

namespace ChecksumFile {

// Writes computed values as text and compares them with a typed one. The two sides meet as bare
// lower-case hex: ChecksumRun::hex gives the computed side, normalizedValue the typed one.
QString checksumFileText(const QList<ChecksumRun::Value> &values, const QString &name)
{
    QString text;
    for (const ChecksumRun::Value &value : values)
        text += Checksums::fileTag(value.algorithm) + QStringLiteral(" (") + name + QStringLiteral(") = ")
            + ChecksumRun::hex(value.bytes) + QLatin1Char('\n');
    return text;
}

QString resultLines(const QList<ChecksumRun::Value> &values)
{
    QString text;
    for (const ChecksumRun::Value &value : values)
        text += Checksums::displayName(value.algorithm) + QStringLiteral("  ") + ChecksumRun::hex(value.bytes)
            + QLatin1Char('\n');
    return text;
}

QString normalizedValue(const QString &typed)
{
    QString digits;
    for (QChar c : typed) {
        if (!c.isSpace())
            digits += c.toLower();
    }
    // Spaces and capitals are gone by now, so "0X 5A" arrives as "0x5a" and leaves "5a".
    if (digits.startsWith(QLatin1String("0x")))
        digits.remove(0, 2);
    // Two digits make one byte, so "abc" is refused, as is a lone "0x".
    if (digits.isEmpty() || digits.size() % 2 != 0)
        return {};
    for (QChar c : digits) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return {};
    }
    return digits;
}

QList<Verdict> verify(const QList<ChecksumRun::Value> &values, const QString &typed)
{
    const QString value = normalizedValue(typed);
    QList<Verdict> verdicts;
    for (const ChecksumRun::Value &v : values) {
        const QString mine = ChecksumRun::hex(v.bytes);
        // The length picks the candidates: 64 typed digits are judged against both SHA-256 and
        // SHA3-256, so one may match while the other mismatches, and CRC-32 with its 8 digits gets
        // None.
        if (value.isEmpty() || value.size() != mine.size())
            verdicts << Verdict::None;
        else
            verdicts << (value == mine ? Verdict::Match : Verdict::Mismatch);
    }
    return verdicts;
}

} // namespace ChecksumFile
