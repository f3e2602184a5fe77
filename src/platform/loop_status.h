// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the kernel says of a loop device (/dev/loopN).
struct LoopStatus {
    bool isLoop = false;       // the device is a loop device
    bool attachedReadOnly = false; // it was attached read-only (losetup -r)
    QString backingFile;       // the file it shows, when the kernel tells it
};

// The loop status of the block device at path; isLoop is false for any other device and
// when the device cannot be asked.
LoopStatus loopStatusOf(const QString &path);
