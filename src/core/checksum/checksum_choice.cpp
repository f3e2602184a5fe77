// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/checksum/checksum_choice.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "core/inspector/view_settings.h"

namespace {
const QString TickedKey = QStringLiteral("checksums/algorithms");
}

ChecksumChoice::ChecksumChoice(const QString &folder) : m_path(ViewSettings(folder).filePath()) {}

QList<ChecksumAlgorithm> ChecksumChoice::ticked() const
{
    const QSettings settings(m_path, QSettings::IniFormat);
    if (!settings.contains(TickedKey))
        return {ChecksumAlgorithm::Crc32, ChecksumAlgorithm::Sha256};
    const QStringList keys = settings.value(TickedKey).toStringList();
    QList<ChecksumAlgorithm> ticked;
    for (ChecksumAlgorithm algorithm : Checksums::all()) {
        if (keys.contains(Checksums::key(algorithm)))
            ticked << algorithm;
    }
    return ticked;
}

bool ChecksumChoice::setTicked(const QList<ChecksumAlgorithm> &algorithms) const
{
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return false;
    QStringList keys;
    for (ChecksumAlgorithm algorithm : algorithms)
        keys << Checksums::key(algorithm);
    QSettings settings(m_path, QSettings::IniFormat);
    settings.setValue(TickedKey, keys);
    settings.sync();
    return settings.status() == QSettings::NoError;
}
