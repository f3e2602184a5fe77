// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// The progress bar counts in int while the scans count sectors in 64 bits. A range that
// fits an int is shown as it is; a larger one is shown scaled onto ScaledRange steps.
namespace ProgressScale {

inline constexpr int ScaledRange = 1 << 30;

// The bar's own maximum for a 64-bit maximum.
int barMaximum(quint64 maximum);

// The bar's own value for a 64-bit position within 0 and maximum.
int barValue(quint64 position, quint64 maximum);

} // namespace ProgressScale
