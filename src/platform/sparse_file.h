// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// Holes of a sparse file read as zeros without being stored; scans for bytes other than
// 0 can jump over them.
//
// The first offset at or after offset that may hold a byte other than 0: offset itself
// when it lies in data or when the file system cannot tell, the start of the next data
// after a hole, or end when only a hole follows.
qint64 nextDataOffset(int fd, qint64 offset, qint64 end);
