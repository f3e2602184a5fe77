// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/session/stop_point.h"

#include <utility>

namespace {
// Counts down the passings and, at the armed one, calls the stored function once; until arm() is
// called, pass() does nothing.
long remaining = 0;
std::function<void()> stopHere;
} // namespace

void StopPoint::arm(long n, std::function<void()> stop)
{
    remaining = n;
    stopHere = std::move(stop);
}

void StopPoint::pass()
{
    if (remaining <= 0 || --remaining > 0)
        return;
    if (const std::function<void()> stop = std::exchange(stopHere, {}))
        stop();
}
