// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Paths as the system holds them: bytes, as a rule UTF-8 but not always (a name from a
// damaged disk, from an old system or another language's code page). The program carries
// a path as a QString that keeps every byte: valid UTF-8 as its characters, and each other
// byte b as the lone surrogate U+DC00 + b, which no text holds (Qt's own decoding would
// turn such a byte into U+FFFD and so name another file). Every path given to the system
// goes through nativePath; every text shown to the user through shownText.

// The path of the system's bytes.
QString pathFromNative(const QByteArray &bytes);
// The system's bytes of a path: those it was made from, byte for byte.
QByteArray nativePath(const QString &path);
// The text as the user reads it: each byte of a path that is no text shows as U+FFFD.
QString shownText(const QString &text);
// The absolute path of the file that path names, every symbolic link followed; empty when
// it names nothing.
QString canonicalPath(const QString &path);
// The folder of path (the current folder for a bare name), absolute.
QString absoluteFolderOf(const QString &path);
