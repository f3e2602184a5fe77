// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document/sector_rules.h"

#include <QRegularExpression>
#include <algorithm>

namespace SectorRules {

// Parses the sector box's text, places a byte on the page and builds the sector controls'
// messages, each function working from its arguments alone.
std::optional<quint64> readSectorNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([0-9]+)(\\.[0-9]*)?\\s*$"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const quint64 value = match.captured(1).toULongLong(&ok);
    // The pattern admits digit strings of any length, so ok is what catches a value beyond 64
    // bits.
    if (!ok)
        return std::nullopt;
    return value;
}

QString notANumberText(const QString &text, const QString &notANumber)
{
    return notANumber.arg(text);
}

Placement placeInSector(qint64 index, int bytesPerRow, int rowsPerPage, qint64 scrollMaximum)
{
    Placement at;
    if (bytesPerRow <= 0 || scrollMaximum == 0) {
        at.pageIndex = index;
        return at;
    }
    // Index 100 with 16 bytes per row and 4 rows: row 6 - 4 + 1 = 3, page index 100 - 48 = 52.
    at.row = std::min(scrollMaximum, std::max<qint64>(0, index / bytesPerRow - rowsPerPage + 1));
    at.pageIndex = index - at.row * bytesPerRow;
    return at;
}

QString progressCaption(const QString &searchingText, quint64 sector, quint64 lastSector,
                        const QString &sectorOfText)
{
    return searchingText + sectorOfText.arg(sector).arg(lastSector);
}

} // namespace SectorRules
