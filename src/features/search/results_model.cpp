// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/search/results_model.h"

#include <QSaveFile>
#include <algorithm>
#include <limits>

#include "core/page/renderer.h"
#include "core/search/windows1252.h"
#include "core/session/reporter.h"

namespace {

// Bytes shown before and after a hit, and at most of the hit itself.
constexpr qint64 Around = 4;
constexpr qint64 MostShown = 16;

} // namespace

ResultsModel::ResultsModel(const Reporter &reporter, QObject *parent)
    : QAbstractTableModel(parent), m_reporter(reporter)
{
    retranslate();
}

void ResultsModel::retranslate()
{
    m_headers[OffsetColumn] = m_reporter.text("Results.offsetText");
    m_headers[HexColumn] = m_reporter.text("Results.hexText");
    m_headers[TextColumn] = m_reporter.text("Results.textText");
    // Views keep painting the old headings until told of the change. The last section is
    // inclusive, so three columns are announced as 0 to 2.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

// Everything changes between the two reset calls, so a view never pairs an old row with the new
// reader. With m_lengths empty, lengthAt answers length for each row until appendRuns brings
// lengths of its own.
void ResultsModel::start(ChunkReader read, qint64 size, qint64 length, TextKind kind, MarkKind mark)
{
    beginResetModel();
    m_read = std::move(read);
    m_size = size;
    m_length = length;
    m_kind = kind;
    m_mark = mark;
    m_offsets.clear();
    m_lengths = {};
    m_longest = 0;
    endResetModel();
}

void ResultsModel::clear()
{
    // The empty reader makes bytesAt return nothing. Kind and mark stay as they were, as no row is
    // left to use them.
    start({}, 0, 0, m_kind, m_mark);
}

void ResultsModel::append(const qint64 *offsets, qint64 count)
{
    if (count <= 0)
        return;
    const qint64 first = m_offsets.size();
    // A view's rows are an int; beyond that the list keeps the count only.
    const qint64 room = std::max<qint64>(0, qint64(std::numeric_limits<int>::max()) - first);
    // With 2147483640 rows held there is room for 7, so of 10 new offsets the first 7 are added
    // and the rest dropped.
    count = std::min(count, room);
    if (count == 0)
        return;
    // The last row is inclusive: 3 rows added after 5 are announced as 5 to 7. A count of 0 would
    // give a last row before the first, hence the returns above.
    beginInsertRows({}, int(first), int(first + count - 1));
    m_offsets.append(offsets, count);
    endInsertRows();
}

// Not to be mixed with append in one run: once m_lengths holds anything, lengthAt looks up every
// row in it, so both lists must grow by the same count.
void ResultsModel::appendRuns(const qint64 *offsets, const qint32 *lengths, qint64 count)
{
    const qint64 first = m_offsets.size();
    count = std::min(count, std::max<qint64>(0, qint64(std::numeric_limits<int>::max()) - first));
    // Also needed for max_element below, whose result on an empty range must not be dereferenced.
    if (count <= 0)
        return;
    beginInsertRows({}, int(first), int(first + count - 1));
    m_offsets.append(offsets, count);
    m_lengths.insert(m_lengths.end(), lengths, lengths + count);
    m_longest = std::max<qint64>(m_longest, *std::max_element(lengths, lengths + count));
    endInsertRows();
}

void ResultsModel::setRadix(OffsetRadix radix)
{
    if (radix == m_radix)
        return;
    m_radix = radix;
    // An empty list has no last row to name. The other columns do not depend on the radix.
    if (!m_offsets.empty())
        emit dataChanged(index(0, OffsetColumn), index(rowCount() - 1, OffsetColumn));
}

qint64 ResultsModel::bytesHeld() const
{
    return m_offsets.bytesHeld() + qint64(m_lengths.capacity() * sizeof(qint32));
}

QByteArray ResultsModel::bytesAt(qint64 offset, qint64 length) const
{
    offset = std::max<qint64>(0, offset);
    // Cuts the request at the end of the data: 24 bytes asked for at offset 98 of 100 become 2,
    // and an offset past the end gives 0. The length passed in must not be negative, as clamp
    // needs its bounds in order.
    length = std::clamp<qint64>(m_size - offset, 0, length);
    if (!m_read || length == 0)
        return {};
    QByteArray bytes(length, Qt::Uninitialized);
    const ReadResult got = m_read(offset, bytes.data(), length);
    // A short read keeps the bytes it got; a failed one gives an empty array, which the cells show
    // as blank.
    bytes.truncate(got.ok() ? got.count : 0);
    return bytes;
}

// A hit of 3 bytes at offset 2 has only 2 bytes before it, so 2 + 3 + 4 bytes are read from offset
// 0 and shown as "00 01 [02 03 04]05 06 07 08". The closing bracket stands in place of the space.
// Runs get neither brackets nor neighbours.
QString ResultsModel::hexText(qint64 row) const
{
    const qint64 offset = offsetAt(row);
    const qint64 length = std::min(lengthAt(row), MostShown);
    const qint64 before = m_kind == TextKind::Bytes ? std::min(offset, Around) : 0;
    const qint64 after = m_kind == TextKind::Bytes ? Around : 0;
    const QByteArray bytes = bytesAt(offset - before, before + length + after);
    QString text;
    for (qint64 i = 0; i < bytes.size(); ++i) {
        if (m_kind == TextKind::Bytes && i == before)
            text += QLatin1Char('[');
        text += QStringLiteral("%1").arg(uchar(bytes[i]), 2, 16, QLatin1Char('0'));
        if (m_kind == TextKind::Bytes && i == before + length - 1)
            text += QLatin1Char(']');
        else if (i + 1 < bytes.size())
            text += QLatin1Char(' ');
    }
    if (lengthAt(row) > MostShown)
        text += QStringLiteral(" ...");
    return text;
}

QString ResultsModel::textText(qint64 row) const
{
    const qint64 offset = offsetAt(row);
    if (m_kind == TextKind::Bytes) {
        const qint64 before = std::min(offset, Around);
        const QByteArray bytes = bytesAt(offset - before, before + std::min(lengthAt(row), MostShown) + Around);
        QString text;
        for (const char c : bytes)
            text += QLatin1Char(Renderer::displayChar(uchar(c)));
        return text;
    }
    // A run is shown whole, as far as a view's cell reasonably holds it.
    const QByteArray bytes = bytesAt(offset, std::min<qint64>(lengthAt(row), 4096));
    if (m_kind == TextKind::Utf16) {
        QString text;
        // Takes the low byte of each pair and skips the high one, so 48 00 69 00 reads "Hi"; this
        // relies on runs whose high bytes are zero. An odd byte at the end is left out.
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            text += QChar(uchar(bytes[i]));
        return text;
    }
    return QString::fromLatin1(bytes);
}

int ResultsModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children. The cast holds because
    // both append methods stop at the largest int.
    return parent.isValid() ? 0 : int(m_offsets.size());
}

int ResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case OffsetColumn:
        return Renderer::offsetLabel(offsetAt(index.row()), m_radix);
    case HexColumn:
        return hexText(index.row());
    case TextColumn:
        return textText(index.row());
    default:
        return {};
    }
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section >= 0 && section < ColumnCount ? QVariant(m_headers[section]) : QVariant();
}

void ResultsModel::marksIn(qint64 offset, qint64 length, QList<ByteMark> &out) const
{
    // Rows are in order of their offsets: the first that may touch the span is found by
    // halving.
    const qint64 longest = m_lengths.empty() ? m_length : m_longest;
    // A row starting before offset - longest ends before the span. For a span at 100 and a longest
    // row of 16 the walk starts at 84: a row at 90 of 16 bytes reaches 106 and is marked, one at
    // 90 of 5 bytes is passed by.
    for (qint64 row = m_offsets.lowerBound(offset - longest); row < m_offsets.size(); ++row) {
        const qint64 at = m_offsets[row];
        if (at >= offset + length)
            break;
        const qint64 len = lengthAt(row);
        if (at + len > offset)
            out.append(ByteMark{at, len, m_mark});
    }
}

bool ResultsModel::exportCsv(const QString &path, QString *error) const
{
    // QSaveFile writes to a temporary file and puts it at path only on commit, so a failed export
    // leaves a file already there as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    QByteArray block = "offset,length,hex\n";
    for (qint64 row = 0; row < count(); ++row) {
        const qint64 length = lengthAt(row);
        // The row's bytes are read in full, without the limits of the cells. Where they cannot be
        // read, the hex field is short or empty while the length field keeps the row's length.
        block += QByteArray::number(offsetAt(row)) + ',' + QByteArray::number(length) + ','
            + bytesAt(offsetAt(row), length).toHex() + '\n';
        // Writes in blocks of about 1 MiB, to hold neither the whole text in memory nor write row
        // by row.
        if (block.size() > (1 << 20)) {
            if (file.write(block) != block.size())
                break;
            block.clear();
        }
    }
    // Writes what the loop left over, which for an empty list is the heading line alone.
    if (file.write(block) != block.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
