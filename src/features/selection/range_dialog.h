// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Reporter;

// Select Range: the start, and the end (the last byte) or the length. OK asks the
// commands to select it; a range they refuse keeps the dialog open with what was typed.
class RangeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RangeDialog(const Reporter &reporter);

    QLineEdit *startEdit;
    QRadioButton *endChoice;
    QRadioButton *lengthChoice;
    QLineEdit *endEdit; // the end or the length
    QPushButton *okButton;
    QPushButton *cancelButton;

    void applyTexts();

signals:
    void rangeChosen();

private:
    const Reporter &m_reporter;
    QLabel *startLabel;
};
