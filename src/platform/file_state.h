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

// How the file at path stands against a state recorded before.
enum class DiskChange {
    Unchanged,
    Changed, // written, truncated, touched or replaced by another file since
    Missing, // nothing is at path any more
};
DiskChange changeOnDisk(const QString &path, const FileState &recorded);

// Whether path names the file whose state was recorded (by another name, perhaps).
bool namesFile(const QString &path, const FileState &recorded);
