// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/io_status.h"

// Why a file cannot be taken when another open file description holds its advisory lock:
// held by another Morvanex when the holder is known to be one (this very program, or a
// process running the same executable or one named morvanex), by another program
// otherwise. fd is any descriptor of the locked file.
IoStatus::Cause heldElsewhereCause(int fd);

// Takes the advisory lock of the file open as fd without waiting; refused, with the cause
// above, when another open file description holds it. A file system that keeps no locks
// leaves the file unlocked and the take succeeds.
IoStatus lockOrRefuse(int fd);
