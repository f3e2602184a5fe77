// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/io_status.h"

// One document the user opened: a file, or a block device (its path under /dev).
struct RecentDocument {
    enum class Kind { File, Device };
    Kind kind = Kind::File;
    QString path; // as the program carries paths (see platform/native_path.h)

    bool operator==(const RecentDocument &other) const = default;
};

// The last documents the user opened, newest first, as File > Open Recent lists them, and
// the file in the user's configuration folder that keeps them from one run to the next.
class RecentDocuments
{
public:
    static constexpr int Capacity = 8;

    // folder: where the list file is kept; empty for the user's configuration folder
    // (under $XDG_CONFIG_HOME when set).
    explicit RecentDocuments(const QString &folder = QString());
    QString filePath() const { return m_path; }

    // The list the file holds. A missing, unreadable or damaged file is an empty list.
    QList<RecentDocument> load() const;
    // Replaces the file with one holding the list, through a temporary file renamed into
    // place, so that the file is always either the old list or the new one whole.
    IoStatus save(const QList<RecentDocument> &list) const;

    // The list with document in front: any entry naming the same file or device (by
    // another path too: links and ".." followed) goes, and only the Capacity newest stay.
    static QList<RecentDocument> withOpened(const QList<RecentDocument> &list, const RecentDocument &document);
    // The list without the entries naming the file at path.
    static QList<RecentDocument> without(const QList<RecentDocument> &list, const QString &path);

    // The file's content for a list, and the list of a content; a content that is not
    // such a list in every line gives an empty list.
    static QByteArray encode(const QList<RecentDocument> &list);
    static QList<RecentDocument> decode(const QByteArray &content);

private:
    QString m_path;
};
