// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// Rules of the sector controls and of showing a byte of the sector on screen.
namespace SectorRules {

// The sector number typed into the sector box: decimal digits, a fractional part dropped
// ("12.5" is 12), spaces around ignored. Nothing when the text is not such a number or
// does not fit 64 bits.
std::optional<quint64> readSectorNumber(const QString &text);

// The message for a sector box text that is not a number: "\"12x\" is not a sector number."
// notANumber: the sentence, %1 the text typed.
QString notANumberText(const QString &text, const QString &notANumber);

// Where a byte at sector index i is shown: the row the view scrolls to (the byte's row
// the last row in view, but never above the sector's top) and the byte's page index.
struct Placement {
    qint64 row = 0;
    qint64 pageIndex = 0;
};
Placement placeInSector(qint64 index, int bytesPerRow, int rowsPerPage, qint64 scrollMaximum);

// The progress caption of a device scan: "Searching...   sector 19333 of 2097151".
// sectorOfText places the two numbers: %1 the sector, %2 the last sector.
QString progressCaption(const QString &searchingText, quint64 sector, quint64 lastSector,
                        const QString &sectorOfText);

} // namespace SectorRules
