// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where the program's data files (the splash picture) lie: beside the executable first
// (a build tree, or a folder the program was unpacked into), then in ../share/morvanex
// next to the bin folder of an installation.
namespace DataFiles {

// The path of the data file name for an executable in executableDir: the first of the
// two places that holds it, or the place beside the executable when neither does.
QString locate(const QString &executableDir, const QString &name);

// The same for the running program.
QString locate(const QString &name);

} // namespace DataFiles
