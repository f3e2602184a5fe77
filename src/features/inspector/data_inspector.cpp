// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/inspector/data_inspector.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "core/session/editor_session.h"
#include "core/session/reporter.h"
#include "platform/user_services.h"
#include "view/pane_view.h"

using DataDecoding::Row;

namespace {

// The rows' object names: "inspector<Name>" for the value, "inspector<Name>Label" for
// its label (the language routines find the labels by these names).
const char *const RowNames[DataDecoding::RowCount] = {
    "Binary", "Int8", "UInt8", "Int16", "UInt16", "Int32", "UInt32", "Int64", "UInt64",
    "Float16", "Float32", "Float64", "Windows1252", "Utf8", "Utf16", "ULeb128", "SLeb128",
    "UnixTime32", "UnixTime64", "FileTime", "DosDateTime", "Guid",
};

} // namespace

// Builds one row for each decoding. The index i ties everything together: the Row value, its entry
// in RowNames, its label and box in the arrays, and grid line i + 1, below the check box. A new
// decoding must take the same place in RowNames as in Row.
DataInspector::DataInspector(EditorSession &session, PaneView &pane, const Reporter &reporter,
                             QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_pane(pane)
    , m_reporter(reporter)
    , m_bigEndian(new QCheckBox(QStringLiteral("Big-endian"), this))
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(2);
    m_bigEndian->setObjectName(QStringLiteral("inspectorBigEndian"));
    grid->addWidget(m_bigEndian, 0, 0, 1, 2);
    for (int i = 0; i < DataDecoding::RowCount; ++i) {
        const QString name = QStringLiteral("inspector") + QLatin1String(RowNames[i]);
        auto *label = new QLabel(DataDecoding::rowName(Row(i)), this);
        label->setObjectName(name + QStringLiteral("Label"));
        auto *value = new QLineEdit(this);
        value->setObjectName(name);
        // Measured in digits of the box's own font, so the width follows the font size.
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 38);
        label->setBuddy(value);
        grid->addWidget(label, i + 1, 0);
        grid->addWidget(value, i + 1, 1);
        m_labels[size_t(i)] = label;
        m_values[size_t(i)] = value;
        connect(value, &QLineEdit::returnPressed, this, [this, i] { commit(Row(i)); });
    }
    // An empty last line takes the spare height and keeps the rows together at the top.
    grid->setRowStretch(DataDecoding::RowCount + 1, 1);
    // Whatever can change the bytes, their order or the caret leads to the same refresh, which
    // reads everything anew.
    connect(m_bigEndian, &QCheckBox::toggled, this, &DataInspector::refresh);
    connect(&m_session, &EditorSession::bytesChanged, this, &DataInspector::refresh);
    connect(&m_session, &EditorSession::documentChanged, this, &DataInspector::refresh);
    connect(&m_session, &EditorSession::contentReloaded, this, &DataInspector::refresh);
    connect(&m_pane, &PaneView::caretMoved, this, &DataInspector::refresh);
}

void DataInspector::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Changes made while hidden were skipped by refresh, so the rows are brought up to date here.
    refresh();
}

QString DataInspector::shown(const QString &decoded) const
{
    // The decoder answers with fixed texts, which are exchanged here for those of the language in
    // use. In a text that ends with the LebBytesText word and a closing parenthesis, only that
    // word is replaced and the value before it is kept.
    if (decoded == QLatin1String(DataDecoding::InvalidText))
        return m_reporter.text("Form1.inspectorInvalidText");
    if (decoded == QLatin1String(DataDecoding::OutOfRangeText))
        return m_reporter.text("Form1.inspectorOutOfRangeText");
    const QString padded = QStringLiteral(" ") + QLatin1String(DataDecoding::LebBytesText) + QLatin1Char(')');
    if (decoded.endsWith(padded))
        return decoded.chopped(padded.size()) + QLatin1Char(' ') + m_reporter.text("Form1.inspectorBytesText")
            + QLatin1Char(')');
    return decoded;
}

void DataInspector::refresh()
{
    if (!isVisible())
        return; // read when shown
    char buffer[DataDecoding::MaxBytes];
    QByteArray bytes;
    const qint64 size = m_session.size();
    // Kept for commit, which writes where the rows were read. A caret at the end, or an empty
    // document, leaves nothing to read: with a size of 100, offset 95 allows at most 5 bytes and
    // offset 100 none.
    m_offset = std::clamp<qint64>(m_pane.caretByte(), 0, size);
    // Never past the end: a row that needs more bytes than remain stays empty.
    const qint64 wanted = std::min<qint64>(DataDecoding::MaxBytes, size - m_offset);
    if (m_session.isOpen() && wanted > 0) {
        // A failed read leaves bytes empty and the rows are decoded from nothing; a short one
        // gives only the bytes that came.
        const ReadResult got = m_session.document()->read(m_offset, buffer, wanted);
        if (got.ok())
            bytes = QByteArray(buffer, int(got.count));
    }
    const bool big = m_bigEndian->isChecked();
    const bool writable = m_session.isOpen() && !m_session.isReadOnly();
    // A box is touched only where its text changes: most rows stay as they were when the
    // caret moves over like bytes, and a line edit's relayout is the cost of an update.
    for (int i = 0; i < DataDecoding::RowCount; ++i) {
        QLineEdit *value = m_values[size_t(i)];
        const QString text = shown(DataDecoding::decode(Row(i), bytes, big));
        if (text != value->text()) {
            value->setText(text);
            // setText leaves the cursor at the end, which would scroll a long value's beginning
            // out of sight.
            value->setCursorPosition(0);
        }
        // The two are opposites when the box is right, so equal values mean that it must be
        // switched.
        if (value->isReadOnly() == writable)
            value->setReadOnly(!writable);
    }
}

void DataInspector::warn(const QString &text)
{
    m_reporter.services().message(text, m_reporter.caption(), UserServices::Icon::Warning,
                                  UserServices::Buttons::Ok, UserServices::Answer::Ok);
}

void DataInspector::commit(Row row)
{
    // The session is asked again after awaitComplete, because the document may no longer be open
    // once the wait is over.
    if (!m_session.isOpen() || m_session.isReadOnly() || !m_session.awaitComplete() || !m_session.isOpen())
        return;
    QLineEdit *value = m_values[size_t(row)];
    const QString typed = value->text();
    const QString rowName = m_labels[size_t(row)]->text();
    // Uses the same byte order as refresh. When the text is refused, the method returns without a
    // refresh, so what was typed stays in the box to be corrected.
    const DataDecoding::Encoded encoded = DataDecoding::encode(row, typed, m_bigEndian->isChecked());
    if (encoded.refusal == DataDecoding::Refusal::NotParsed) {
        warn(m_reporter.text("Form1.inspectorNotValueText").arg(typed.trimmed(), rowName));
        return;
    }
    if (encoded.refusal == DataDecoding::Refusal::DoesNotFit) {
        warn(m_reporter.text("Form1.inspectorDoesNotFitText").arg(typed.trimmed(), rowName));
        return;
    }
    // A value may replace bytes but never lengthen the document: 4 bytes at offset 98 of 100 find
    // only 2 remaining and are refused with both numbers.
    const qint64 remaining = m_session.size() - m_offset;
    if (encoded.bytes.size() > remaining) {
        warn(m_reporter.text("Form1.inspectorPastEndText").arg(rowName).arg(encoded.bytes.size()).arg(remaining));
        return;
    }
    // One write, so that the change is one step for the user.
    const IoStatus written = m_session.write(m_offset, encoded.bytes);
    if (!written.ok()) {
        m_reporter.failure(Reporter::Action::Write, m_session.document()->path(), written);
        return;
    }
    // Replaces the typed text with the decoded form of the bytes now stored, and updates the other
    // rows that share them.
    refresh(); // the page follows the session by itself
}
