// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class Reporter;

// Fill Selection: one byte, a repeated hex pattern, or random bytes. OK asks the commands
// to fill; a value they refuse keeps the dialog open.
class FillDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FillDialog(const Reporter &reporter);

    QRadioButton *byteChoice;
    QRadioButton *patternChoice;
    QRadioButton *randomChoice;
    QLineEdit *valueEdit; // the byte or the pattern, in hex
    QPushButton *okButton;
    QPushButton *cancelButton;

    void applyTexts();

signals:
    void fillChosen();

private:
    const Reporter &m_reporter;
};
