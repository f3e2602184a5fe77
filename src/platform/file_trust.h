// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "platform/io_status.h"

struct stat;

// Whether a file that the program did not just create itself may be taken up: recovered,
// replayed or written into. Only a file of the user the program runs as, which neither its
// group nor other users may write, is; anything else may have been planted or changed by
// someone else. ok, or OwnedByAnotherUser (detail: the owner's name) or WritableByOthers.
// modesKept: whether the file system keeps permissions at all; one that does not (FAT,
// exFAT, NTFS, most FUSE file systems) shows every file writable by everyone, which says
// nothing of who wrote it.
IoStatus trustOf(const struct stat &st, bool modesKept = true);
// The same for the file open as fd; the system's reason when it cannot be looked at.
IoStatus trustOfOpen(int fd);
// Whether the file system of the file open as fd, or of the file at path, keeps permissions.
bool modesKeptOn(int fd);
bool modesKeptAt(const QString &path);

// The name of the user with the number uid ("nobody"), or the number itself when the
// system knows no such user.
QString userNameOf(unsigned uid);
