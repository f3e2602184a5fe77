// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/checksum/checksum_choice.h"

#include <QStringList>

namespace {
// Stores the ticked algorithms as a list of key words under one settings entry, so the stored form
// does not rest on the enum's numbers.
const QString TickedKey = QStringLiteral("checksums/algorithms");
}

ChecksumChoice::ChecksumChoice(const QString &folder) : m_settings(folder) {}

QList<ChecksumAlgorithm> ChecksumChoice::ticked() const
{
    const std::optional<QVariant> recorded = m_settings.recorded(TickedKey);
    // Only an absent entry gives this default; an entry without a known word gives an empty list.
    if (!recorded)
        return {ChecksumAlgorithm::Crc32, ChecksumAlgorithm::Sha256};
    const QStringList keys = recorded->toStringList();
    QList<ChecksumAlgorithm> ticked;
    // The result takes the order of all(), not the stored one, and words that match no algorithm
    // drop out.
    for (ChecksumAlgorithm algorithm : Checksums::all()) {
        if (keys.contains(Checksums::key(algorithm)))
            ticked << algorithm;
    }
    return ticked;
}

bool ChecksumChoice::setTicked(const QList<ChecksumAlgorithm> &algorithms) const
{
    QStringList keys;
    for (ChecksumAlgorithm algorithm : algorithms)
        keys << Checksums::key(algorithm);
    return m_settings.record({{TickedKey, keys}});
}
