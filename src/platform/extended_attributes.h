// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/io_status.h"

// Copies the extended attributes of the file open as `from` (access control lists
// included) to the file open as `to`. Attributes the file system or the user's rights do
// not let the program set (a security label, a trusted attribute) are skipped; any other
// failure is returned with the system's reason.
IoStatus copyExtendedAttributes(int from, int to);
