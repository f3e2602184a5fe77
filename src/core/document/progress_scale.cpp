// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document/progress_scale.h"

#include <algorithm>
#include <climits>

namespace ProgressScale {

// Scales 64-bit scan positions to a progress bar's int, both functions splitting at INT_MAX.
int barMaximum(quint64 maximum)
{
    return maximum <= quint64(INT_MAX) ? int(maximum) : ScaledRange;
}

int barValue(quint64 position, quint64 maximum)
{
    position = std::min(position, maximum);
    if (maximum <= quint64(INT_MAX))
        return int(position);
    // The product needs 128 bits: times 2^30, a position from 2^34 on overflows 64.
    return int((unsigned __int128)position * ScaledRange / maximum);
}

} // namespace ProgressScale
