// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// Which file a path named at one moment and what it held then: its device and inode, its
// size and its modification time. Another program that writes the file, truncates it or
// puts another file in its place changes at least one of them.
struct FileState {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0; // nanoseconds since the epoch
    bool known = false;    // false: nothing was recorded

    bool operator==(const FileState &) const = default;
};

// The state of the file open as fd; not known when fstat fails.
FileState fileStateOf(int fd);

// Whether two states are the same version of a file: the same inode, size and
// modification time. The device number is left out, since a disk plugged in again may
// get another one.
bool sameVersion(const FileState &a, const FileState &b);

// The state of a file kept on another file open as fd (the working copy made of it), in
// an extended attribute, so that it outlives a crash of the program. A file system that
// keeps no such attributes keeps nothing, and then nothing stale either.
void keepStateOn(int fd, const FileState &state);
// The state kept on the file open as fd; not known when none is kept.
FileState keptStateOn(int fd);

// How the file at path stands against a state recorded before.
enum class DiskChange {
    Unchanged,
    Changed, // written, truncated, touched or replaced by another file since
    Missing, // nothing is at path any more
    Unknown, // no state was recorded to compare with
};
DiskChange changeOnDisk(const QString &path, const FileState &recorded);

// Whether path names the file whose state was recorded (by another name, perhaps).
bool namesFile(const QString &path, const FileState &recorded);
