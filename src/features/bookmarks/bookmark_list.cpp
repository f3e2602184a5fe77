// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/bookmarks/bookmark_list.h"

#include <algorithm>

#include "core/page/renderer.h"
#include "core/session/reporter.h"

namespace {

// Holds the bookmarks sorted by offset, then by length, and serves that one list both as table
// rows and as marks for a range of bytes. Loading sorts the whole list, inserting finds its place
// with the same comparison, and the search for marks stops early because of that order. Changes
// are announced through the model's signals, so attached views follow them without being told
// separately.
bool byOffset(const Bookmark &a, const Bookmark &b)
{
    return a.offset < b.offset || (a.offset == b.offset && a.length < b.length);
}

} // namespace

BookmarkList::BookmarkList(const Reporter &reporter, QObject *parent)
    : QAbstractTableModel(parent), m_reporter(reporter)
{
    retranslate();
}

void BookmarkList::retranslate()
{
    m_headers[OffsetColumn] = m_reporter.text("Bookmarks.offsetText");
    m_headers[LengthColumn] = m_reporter.text("Bookmarks.lengthText");
    m_headers[NameColumn] = m_reporter.text("Bookmarks.nameText");
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void BookmarkList::setBookmarks(QList<Bookmark> bookmarks)
{
    beginResetModel();
    m_bookmarks = std::move(bookmarks);
    // insert() and marksIn() both count on this order, so a list that comes in unsorted must be
    // sorted before any view reads it.
    std::stable_sort(m_bookmarks.begin(), m_bookmarks.end(), byOffset);
    endResetModel();
}

int BookmarkList::rowAt(qint64 offset) const
{
    for (int row = 0; row < m_bookmarks.size(); ++row) {
        // With several bookmarks at one offset this finds the shortest, as they are sorted by
        // length.
        if (m_bookmarks[row].offset == offset)
            return row;
    }
    return -1;
}

int BookmarkList::insert(const Bookmark &b)
{
    // Goes after any equal entry: with offsets 16, 32 and 32 of one length, another 32 gets row 3.
    // The row has to be known before beginInsertRows() announces it.
    const int row = int(std::upper_bound(m_bookmarks.begin(), m_bookmarks.end(), b, byOffset) - m_bookmarks.begin());
    beginInsertRows({}, row, row);
    m_bookmarks.insert(row, b);
    endInsertRows();
    return row;
}

void BookmarkList::remove(int row)
{
    if (row < 0 || row >= m_bookmarks.size())
        return;
    beginRemoveRows({}, row, row);
    m_bookmarks.removeAt(row);
    endRemoveRows();
}

void BookmarkList::setNameAndNote(int row, const QString &name, const QString &note)
{
    if (row < 0 || row >= m_bookmarks.size())
        return;
    m_bookmarks[row].name = name;
    m_bookmarks[row].note = note;
    // Name and note play no part in the order, so the row stays where it is.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void BookmarkList::setRadix(OffsetRadix radix)
{
    if (radix == m_radix)
        return;
    m_radix = radix;
    if (!m_bookmarks.isEmpty())
        emit dataChanged(index(0, OffsetColumn), index(rowCount() - 1, OffsetColumn));
}

int BookmarkList::rowCount(const QModelIndex &parent) const
{
    // A cell has no children, so only the invisible root reports rows.
    return parent.isValid() ? 0 : int(m_bookmarks.size());
}

int BookmarkList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BookmarkList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Bookmark &b = m_bookmarks[index.row()];
    if (role == Qt::ToolTipRole)
        return b.note.isEmpty() ? QVariant() : QVariant(b.note);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case OffsetColumn:
        return Renderer::offsetLabel(b.offset, m_radix);
    case LengthColumn:
        return QString::number(b.length);
    case NameColumn:
        return b.name;
    default:
        return {};
    }
}

QVariant BookmarkList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section >= 0 && section < ColumnCount ? QVariant(m_headers[section]) : QVariant();
}

void BookmarkList::marksIn(qint64 offset, qint64 length, QList<ByteMark> &out) const
{
    // Few enough to be looked at one by one.
    for (const Bookmark &b : m_bookmarks) {
        // Sorted by offset, so no later bookmark can reach the range either. The end is exclusive:
        // for offset 100 and length 16, a bookmark at 116 is out.
        if (b.offset >= offset + length)
            break;
        // Lets in a bookmark that begins before the range: at 90 with length 11 it covers byte
        // 100, with length 10 it does not. The mark keeps its full extent and is not cut to the
        // range.
        if (b.offset + b.length > offset)
            out.append(ByteMark{b.offset, b.length, MarkKind::Bookmark});
    }
}
