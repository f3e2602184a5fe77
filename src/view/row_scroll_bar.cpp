// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/row_scroll_bar.h"

#include <algorithm>

RowScrollBar::RowScrollBar(const QString &name, QWidget *parent)
    : QScrollBar(Qt::Vertical, parent)
{
    setObjectName(name);
    setRange(0, 0);
    setSingleStep(1);
    // Painted on a background of its own, the bar hides what lies under its edge, so the
    // window no longer paints the text pane's edge below it again every time the bar moves
    // (with every row step); it looks the same.
    setAutoFillBackground(true);
    connect(this, &QScrollBar::valueChanged, this, &RowScrollBar::onBarValueChanged);
    connect(this, &QScrollBar::actionTriggered, this, &RowScrollBar::onActionTriggered);
}

int RowScrollBar::barValueOf(qint64 row) const
{
    if (!scaled())
        return int(row);
    return int((__int128(row) * ScaledRange) / m_maximum);
}

qint64 RowScrollBar::rowOfBarValue(int value) const
{
    if (!scaled())
        return value;
    return qint64((__int128(value) * m_maximum) / ScaledRange);
}

void RowScrollBar::setRowValue(qint64 row)
{
    row = std::clamp<qint64>(row, 0, m_maximum);
    if (row == m_row)
        return;
    m_row = row;
    m_settingBar = true;
    setValue(barValueOf(row));
    m_settingBar = false;
    emit rowValueChanged(m_row);
}

void RowScrollBar::setRowMaximum(qint64 maximum)
{
    maximum = std::max<qint64>(0, maximum);
    m_maximum = maximum;
    m_settingBar = true;
    setRange(0, scaled() ? ScaledRange : int(maximum));
    applyPageStep();
    setValue(barValueOf(std::min(m_row, maximum)));
    m_settingBar = false;
    if (m_row > maximum) {
        m_row = maximum;
        emit rowValueChanged(m_row);
    }
}

void RowScrollBar::setPageRows(int rows)
{
    m_pageRows = std::max(1, rows);
    applyPageStep();
}

void RowScrollBar::applyPageStep()
{
    if (!scaled()) {
        setPageStep(m_pageRows);
        return;
    }
    // In the scaled range a page is its share of all rows.
    setPageStep(int(std::clamp<__int128>(__int128(m_pageRows) * ScaledRange / m_maximum, 1, ScaledRange)));
}

void RowScrollBar::onBarValueChanged(int value)
{
    if (m_settingBar)
        return;
    qint64 row = rowOfBarValue(value);
    if (m_pendingRow >= 0) {
        row = m_pendingRow;
        m_pendingRow = -1;
    }
    row = std::clamp<qint64>(row, 0, m_maximum);
    if (row == m_row)
        return;
    m_row = row;
    emit rowValueChanged(m_row);
}

void RowScrollBar::onActionTriggered(int action)
{
    if (!scaled())
        return;
    // Arrow steps and page steps move by rows even when the bar is scaled.
    qint64 target = m_row;
    switch (action) {
    case SliderSingleStepAdd: target = m_row + 1; break;
    case SliderSingleStepSub: target = m_row - 1; break;
    case SliderPageStepAdd: target = m_row + m_pageRows; break;
    case SliderPageStepSub: target = m_row - m_pageRows; break;
    default: return;
    }
    target = std::clamp<qint64>(target, 0, m_maximum);
    m_pendingRow = target;
    setSliderPosition(barValueOf(target));
    if (m_pendingRow >= 0 && target != m_row) {
        // The scaled bar value did not move; apply the row step directly.
        m_pendingRow = -1;
        m_row = target;
        emit rowValueChanged(m_row);
    }
    m_pendingRow = -1;
}
