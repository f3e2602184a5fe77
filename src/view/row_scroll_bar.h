// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QScrollBar>

// The vertical scroll bar whose position is the first visible row. Rows are 64-bit; when
// there are more rows than an int range holds, the bar's own range is a scaled image of
// the rows, and single steps still move by exactly one row.
class RowScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    explicit RowScrollBar(const QString &name, QWidget *parent = nullptr);

    qint64 rowMaximum() const { return m_maximum; }
    // Sets the position, kept within 0 and the maximum; a changed position emits
    // rowValueChanged before this returns, an unchanged one emits nothing.
    void setRowValue(qint64 row);
    // Sets the maximum; a position beyond it moves down to it (and emits the change).
    void setRowMaximum(qint64 maximum);
    // The rows one page shows: a click in the trough moves by them, and the thumb's
    // length stands for them.
    void setPageRows(int rows);

signals:
    void rowValueChanged(qint64 row);

private:
    static constexpr int ScaledRange = 1 << 30;
    bool scaled() const { return m_maximum > ScaledRange; }
    int barValueOf(qint64 row) const;
    qint64 rowOfBarValue(int value) const;
    void onBarValueChanged(int value);
    void onActionTriggered(int action);
    void applyPageStep();

    qint64 m_row = 0;
    qint64 m_maximum = 0;
    int m_pageRows = 1;
    bool m_settingBar = false;
    qint64 m_pendingRow = -1;
};
