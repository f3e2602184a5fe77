// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Files of a test's own folder: writing them, reading them back and listing what a
// folder holds. Header-only, for the GUI tests and the tests that need no display alike.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/sparse_image.h"

// Writes bytes to path, replacing what is there; a file that cannot be written ends the
// test program.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The bytes of the file at path, or "<missing>" when it cannot be read, so that a missing
// file never equals an expected content (not even an empty one).
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// Whether anything stands at path; a dangling link counts.
inline bool exists(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Every name in a folder, hidden ones included, sorted.
inline QStringList namesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                               | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The descriptor this process holds open on the file at path, or -1 when there is none:
// how a test reaches the descriptor behind a document to make its next write fail.
inline int descriptorOpenOn(const QString &path)
{
    struct stat wanted {};
    if (::stat(QFile::encodeName(path).constData(), &wanted) != 0)
        return -1;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &name : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        bool number = false;
        const int fd = name.toInt(&number);
        struct stat open {};
        if (number && ::fstat(fd, &open) == 0 && open.st_dev == wanted.st_dev
            && open.st_ino == wanted.st_ino)
            return fd;
    }
    return -1;
}

// Puts a descriptor opened on path with flags (O_RDONLY, O_WRONLY, O_RDWR) in the place of
// fd, so that the reads or writes the program makes through fd fail or work again; false
// when it cannot.
inline bool reopenAs(int fd, const QString &path, int flags)
{
    const int other = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (other < 0)
        return false;
    const bool done = ::dup3(other, fd, O_CLOEXEC) == fd;
    ::close(other);
    return done;
}
