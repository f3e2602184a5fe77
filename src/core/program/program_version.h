// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The program's version, "major.minor.patch", as the build sets it.
QString programVersion();
