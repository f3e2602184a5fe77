// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/program/program_version.h"

#include "morvanex_version.h"

// Returns the MORVANEX_VERSION macro, which has to be a string literal.
QString programVersion()
{
    return QStringLiteral(MORVANEX_VERSION);
}
