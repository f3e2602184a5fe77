// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <vector>

#include "core/document/document.h"
#include "core/page/view_options.h"
#include "core/session/byte_marks.h"
#include "features/search/offset_list.h"

class Reporter;

// The rows of a results panel (Find All's hits, Strings' runs): an offset and a length per
// row, kept compactly (8 bytes a row, and 4 more where the lengths differ), every cell
// worked out when a view asks for it. As a mark source it puts the rows on the page.
class ResultsModel : public QAbstractTableModel, public MarkSource
{
    Q_OBJECT
public:
    enum Column { OffsetColumn, HexColumn, TextColumn, ColumnCount };
    // What the Text column shows: the bytes around a hit, or the characters of a run
    // (one byte each, or UTF-16LE).
    enum class TextKind { Bytes, Ascii, Utf16 };

    explicit ResultsModel(const Reporter &reporter, QObject *parent = nullptr);

    // Empties the list for a run over the bytes read reads (of size bytes); rows of the
    // same length, or of lengths given with each row when length is 0.
    void start(ChunkReader read, qint64 size, qint64 length, TextKind kind, MarkKind mark);
    // Drops the rows and the reader (the document went).
    void clear();
    // Rows in increasing order of their offsets.
    void append(const qint64 *offsets, qint64 count);
    void appendRuns(const qint64 *offsets, const qint32 *lengths, qint64 count);
    void setRadix(OffsetRadix radix);
    // The column headings in the language shown (looked up now, so that a view laid out
    // while the program ends asks nothing of the catalogue).
    void retranslate();

    qint64 count() const { return m_offsets.size(); }
    qint64 offsetAt(qint64 row) const { return m_offsets[row]; }
    qint64 lengthAt(qint64 row) const { return m_lengths.empty() ? m_length : m_lengths[size_t(row)]; }
    // Bytes the rows take, for the measurements.
    qint64 bytesHeld() const;

    // The CSV text of every row: offset (decimal), length, the row's bytes in hex.
    bool exportCsv(const QString &path, QString *error) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void marksIn(qint64 offset, qint64 length, QList<ByteMark> &out) const override;

private:
    // The bytes of [offset, offset + length), as far as they can be read.
    QByteArray bytesAt(qint64 offset, qint64 length) const;
    QString hexText(qint64 row) const;
    QString textText(qint64 row) const;

    const Reporter &m_reporter;
    ChunkReader m_read;
    qint64 m_size = 0;
    qint64 m_length = 0;
    TextKind m_kind = TextKind::Bytes;
    MarkKind m_mark = MarkKind::Hit;
    QString m_headers[ColumnCount];
    OffsetRadix m_radix = OffsetRadix::Hex;
    OffsetList m_offsets;
    std::vector<qint32> m_lengths;
    qint64 m_longest = 0; // of the rows with lengths of their own
};
