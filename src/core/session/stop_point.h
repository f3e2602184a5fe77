// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// Where a test stops the editor at a chosen moment, as a kill then would: every write the
// history or the document takes (a record or mark appended to the log, a piece written to
// the document, the start and the end of a Save) passes a stop point. A test's editor
// process arms it for the n-th passing, where it waits to be killed. Unarmed, passing
// costs one test of a counter.
namespace StopPoint {
// After n more passings, stop is called (once).
void arm(long n, std::function<void()> stop);
void pass();
} // namespace StopPoint
