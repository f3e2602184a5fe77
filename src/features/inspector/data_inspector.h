// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>
#include <array>

#include "core/inspector/data_decoding.h"

class EditorSession;
class PageView;
class PaneView;
class QCheckBox;
class QLabel;
class QLineEdit;
class Reporter;

// The bytes at the caret (the selection's first byte) read as numbers, characters and
// times, one row each; a value typed into a row and Enter writes its bytes at the caret
// through the session, as one change. It reads nothing while hidden.
class DataInspector : public QWidget
{
    Q_OBJECT
public:
    DataInspector(EditorSession &session, PaneView &pane, const Reporter &reporter,
                  QWidget *parent = nullptr);

    // Reads the bytes at the caret again and shows them (nothing while hidden).
    void refresh();
    // The offset the rows were read from.
    qint64 offset() const { return m_offset; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Writes the value typed into row at the caret.
    void commit(DataDecoding::Row row);
    void warn(const QString &text);
    QString shown(const QString &decoded) const;

    EditorSession &m_session;
    PaneView &m_pane;
    const Reporter &m_reporter;
    QCheckBox *m_bigEndian;
    std::array<QLabel *, DataDecoding::RowCount> m_labels{};
    std::array<QLineEdit *, DataDecoding::RowCount> m_values{};
    qint64 m_offset = 0;
};
