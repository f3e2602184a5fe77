// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/compare/differences_model.h"

#include <algorithm>
#include <climits>

#include "core/compare/difference_list.h"
#include "core/page/renderer.h"
#include "core/session/reporter.h"

DifferencesModel::DifferencesModel(const Reporter &reporter, QObject *parent)
    : QAbstractTableModel(parent), m_reporter(reporter)
{
}

void DifferencesModel::setList(const DifferenceList *list, Bytes bytes, qint64 firstEnd, qint64 secondEnd)
{
    beginResetModel();
    m_list = list;
    m_bytes = std::move(bytes);
    m_firstEnd = firstEnd;
    m_secondEnd = secondEnd;
    m_rows = m_list ? int(std::min<qsizetype>(m_list->size(), INT_MAX)) : 0;
    endResetModel();
}

void DifferencesModel::grown()
{
    if (!m_list)
        return;
    const int rows = int(std::min<qsizetype>(m_list->size(), INT_MAX));
    if (m_rows > 0)
        emit dataChanged(index(m_rows - 1, 0), index(m_rows - 1, ColumnCount - 1));
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
}

void DifferencesModel::changed()
{
    beginResetModel();
    m_rows = m_list ? int(std::min<qsizetype>(m_list->size(), INT_MAX)) : 0;
    endResetModel();
}

void DifferencesModel::setRadix(OffsetRadix radix)
{
    if (radix == m_radix)
        return;
    m_radix = radix;
    if (m_rows > 0)
        emit dataChanged(index(0, OffsetColumn), index(m_rows - 1, OffsetColumn));
}

int DifferencesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DifferencesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString DifferencesModel::bytesText(bool second, qint64 offset, qint64 length) const
{
    const qint64 end = second ? m_secondEnd : m_firstEnd;
    if (offset >= end)
        return m_reporter.text(second ? "Compare.pastSecondEndText" : "Compare.pastFirstEndText");
    if (length > ShownBytes || !m_bytes)
        return {};
    const QByteArray bytes = m_bytes(second, offset, length);
    QString text;
    for (const char c : bytes)
        Renderer::appendCell(text, uchar(c), Base::Hex);
    return text.trimmed();
}

QVariant DifferencesModel::data(const QModelIndex &index, int role) const
{
    if (!m_list || !index.isValid() || index.row() >= m_rows)
        return {};
    const DifferenceRange &r = m_list->at(index.row());
    if (role == Qt::TextAlignmentRole && index.column() <= LengthColumn)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case OffsetColumn: return Renderer::offsetLabel(r.offset, m_radix);
    case LengthColumn: return QString::number(r.length);
    case FirstColumn: return bytesText(false, r.offset, r.length);
    case SecondColumn: return bytesText(true, r.offset, r.length);
    }
    return {};
}

QVariant DifferencesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    switch (section) {
    case OffsetColumn: return m_reporter.text("Compare.offsetText");
    case LengthColumn: return m_reporter.text("Compare.lengthText");
    case FirstColumn: return m_reporter.text("Compare.openDocumentText");
    case SecondColumn: return m_reporter.text("Compare.secondDocumentText");
    }
    return {};
}
