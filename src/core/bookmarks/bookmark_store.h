// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

#include "core/document/document.h"

// A named place in a document: length bytes from offset (a device's offsets counted from
// its first byte), with the user's note.
struct Bookmark {
    qint64 offset = 0;
    qint64 length = 1;
    QString name;
    QString note;
    bool operator==(const Bookmark &) const = default;
};

// The bookmarks of each document, one file per document in the user's data folder, named
// by a hash of the document's canonical path (a file) or its device path (a device).
// Written through a temporary file and a rename, so that a crash leaves the old list or
// the new one; read without following the program into a FIFO or a huge file.
class BookmarkStore
{
public:
    // folder: where the files lie; empty for the XDG data folder's "bookmarks".
    explicit BookmarkStore(const QString &folder = {});

    // The file of the document at path ("" without a data folder).
    QString fileOf(const QString &documentPath) const;

    struct Loaded {
        QList<Bookmark> bookmarks;
        bool damaged = false; // a file was there but is no list of ours: read as empty
    };
    Loaded load(const QString &documentPath) const;
    // An empty list removes the file.
    IoStatus save(const QString &documentPath, const QList<Bookmark> &bookmarks) const;

    // The text of a file and back; nothing for a text that is no list.
    static QByteArray encode(const QString &documentPath, const QList<Bookmark> &bookmarks);
    static std::optional<QList<Bookmark>> decode(const QByteArray &content);

    // Far more than any list of bookmarks needs; a larger file is no list of ours.
    static constexpr qint64 MaximumFileSize = 16 * 1024 * 1024;

private:
    QString m_folder;
};
