// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <functional>

#include "core/page/view_options.h"

class DifferenceList;
class Reporter;

// The rows of the differences panel over the list of a compare: offset, length, and for a
// short range the bytes of both documents. It holds nothing per row, so that millions of
// ranges cost the list's memory alone; a row's bytes are read when it is shown.
class DifferencesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { OffsetColumn, LengthColumn, FirstColumn, SecondColumn, ColumnCount };
    // Ranges of at most this many bytes show their bytes.
    static constexpr qint64 ShownBytes = 16;

    // bytes(second, offset, length): the bytes of the first (false) or second document at
    // the first's offset; fewer where the document ends.
    using Bytes = std::function<QByteArray(bool second, qint64 offset, qint64 length)>;

    DifferencesModel(const Reporter &reporter, QObject *parent = nullptr);

    // list: null for none. firstEnd, secondEnd: where the documents end, in the first's offsets.
    void setList(const DifferenceList *list, Bytes bytes, qint64 firstEnd, qint64 secondEnd);
    // The list grew at its end (its last range may have grown too).
    void grown();
    // The list changed anywhere.
    void changed();
    void setRadix(OffsetRadix radix);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The headers speak the language in force.
    void retranslate() { emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1); }

private:
    QString bytesText(bool second, qint64 offset, qint64 length) const;

    const Reporter &m_reporter;
    const DifferenceList *m_list = nullptr;
    Bytes m_bytes;
    qint64 m_firstEnd = 0;
    qint64 m_secondEnd = 0;
    int m_rows = 0;
    OffsetRadix m_radix = OffsetRadix::Hex;
};
