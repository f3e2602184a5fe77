// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// (offset, text) for each run, as binutils' strings prints them with -t d.
using StringsListing = QList<QPair<qint64, QByteArray>>;

// The runs of what `strings -t d` printed: each line is the decimal offset, right-aligned
// with spaces, one space, and the run's text.
inline StringsListing stringsListing(const QByteArray &out)
{
    StringsListing listing;
    for (const QByteArray &line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        qsizetype i = 0;
        while (i < line.size() && line[i] == ' ')
            ++i;
        const qsizetype space = line.indexOf(' ', i);
        listing.append({line.mid(i, space - i).toLongLong(), line.mid(space + 1)});
    }
    return listing;
}
