// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QPushButton;

// The language picker: a list of the sixteen languages and OK. It has no close button;
// Escape hides it and leaves the language as it was.
class TForm7 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm7(QWidget *parent = nullptr);

    QGroupBox *RadioGroup1;
    QComboBox *gjuhac;
    QPushButton *Button1; // "OK"

    // OK: asks for the chosen language and hides the picker.
    void Button1Click();
    // Shows the picker 300 pixels right of and below the top-left corner of owner (its
    // outer frame): a dialog of owner's that stays above it and takes the keyboard, and
    // owner waits for it (modal to owner, so that no command runs behind it unseen).
    void showBeside(QWidget *owner);

signals:
    // The picker name in the list when OK was pressed.
    void languageChosen(const QString &pickerName);
    // The picker was shown or hidden.
    void visibilityChanged(bool visible);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void reject() override;
};
