// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QList>

#include "core/bookmarks/bookmark_store.h"
#include "core/page/view_options.h"
#include "core/session/byte_marks.h"

class Reporter;

// The bookmarks of the open document in order of their offsets, as the panel's rows
// (offset, length, name) and as marks on the page.
class BookmarkList : public QAbstractTableModel, public MarkSource
{
    Q_OBJECT
public:
    enum Column { OffsetColumn, LengthColumn, NameColumn, ColumnCount };

    explicit BookmarkList(const Reporter &reporter, QObject *parent = nullptr);

    const QList<Bookmark> &bookmarks() const { return m_bookmarks; }
    void setBookmarks(QList<Bookmark> bookmarks);
    // The row of the bookmark that starts at offset, or -1.
    int rowAt(qint64 offset) const;
    // Puts b in its place by offset; returns its row.
    int insert(const Bookmark &b);
    void remove(int row);
    void setNameAndNote(int row, const QString &name, const QString &note);
    void setRadix(OffsetRadix radix);
    // The column headings in the language shown (looked up now, so that a view laid out
    // while the program ends asks nothing of the catalogue).
    void retranslate();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void marksIn(qint64 offset, qint64 length, QList<ByteMark> &out) const override;

private:
    const Reporter &m_reporter;
    QList<Bookmark> m_bookmarks;
    OffsetRadix m_radix = OffsetRadix::Hex;
    QString m_headers[ColumnCount];
};
