// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include "core/checksum/checksum_algorithm.h"
#include "core/inspector/view_settings.h"

// The algorithms the user ticked in the checksums window, kept beside the view settings
// (morvanex-view.ini) for the next start.
class ChecksumChoice
{
public:
    // folder: where the file is kept; empty for the user's configuration folder.
    explicit ChecksumChoice(const QString &folder = QString());

    // What was recorded; CRC-32 and SHA-256 when nothing was.
    QList<ChecksumAlgorithm> ticked() const;
    // Records it; false when the file could not be written.
    bool setTicked(const QList<ChecksumAlgorithm> &algorithms) const;

private:
    ViewSettings m_settings; // whose file this shares
};
