// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

#include "core/search/search_pattern.h"

class PatternEdit;
class SearchHost;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class DeviceSearch;

// The Replace dialog: a pattern and its replacement of the same length, Find, Replace
// (the match the dialog's last Find selected) and Replace All. Modeless; created once and
// only shown and hidden.
class TForm3 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm3(SearchHost &host, QWidget *parent = nullptr);

    QGroupBox *RadioGroup1;
    QLabel *Label6;
    QComboBox *ndryshimic;
    QLabel *Label7;
    PatternEdit *hextek1;
    QLabel *Label3;
    QLineEdit *teksti1;
    QLabel *Label4;
    PatternEdit *hextek2;
    QLabel *Label5;
    QLineEdit *teksti2;
    QGroupBox *RadioGroup3;
    QCheckBox *fjala;
    QGroupBox *RadioGroup2;
    QRadioButton *nalt;
    QRadioButton *posht;
    QPushButton *lypparab;
    QPushButton *zavencob;
    QPushButton *zavencojtanab;
    QPushButton *anulob;
    QTimer *Timer1; // device search forward
    QTimer *Timer2; // device search backward

    // Milliseconds a search or Replace All runs before the progress window with Cancel shows.
    int progressDelay = 500;

    // "mire" while each entry is a well-formed pattern, "keq" when it is not.
    QByteArray hextek1Validity = QByteArrayLiteral("mire");
    QByteArray hextek2Validity = QByteArrayLiteral("mire");

    void lypparabClick();
    void zavencobClick();
    void zavencojtanabClick();
    void anulobClick();
    void hextekChange(); // both entries: validation, echo and the buttons
    void ndryshimicChange();

    // A click or a typed key in one of the main window's panes: the match this dialog
    // selected is no longer the selection, so Replace is disabled.
    void mainPaneInput();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override; // Escape is Cancel

private:
    // A pattern of more bytes than a pattern holds was refused: the user is told the limit.
    void tellTooLong(qsizetype bytes);
    void buildPatterns();
    // Replace All works on a file's working copy only.
    bool hasFile() const;

    SearchHost &m_host;
    DeviceSearch *m_deviceSearch;
    SearchPattern m_find;
    SearchPattern m_replacement;
};
