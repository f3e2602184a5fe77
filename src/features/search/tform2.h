// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <functional>

#include "core/search/search_engine.h"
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

// The Find dialog: a pattern in one of five input types, Match Case and the direction;
// OK searches the open document. Modeless; created once and only shown and hidden.
class TForm2 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm2(SearchHost &host, QWidget *parent = nullptr);

    QGroupBox *RadioGroup1;
    QLabel *Label1;
    QComboBox *ndryshimic;
    QLabel *Label2;
    PatternEdit *hextek;
    QLabel *Label3;
    QLineEdit *teksti;
    QGroupBox *RadioGroup3;
    QCheckBox *fjala;
    QGroupBox *RadioGroup2;
    QRadioButton *nalt;
    QRadioButton *posht;
    QPushButton *findAllButton;
    QPushButton *Button1;
    QPushButton *Button2;
    QTimer *Timer1; // device search forward
    QTimer *Timer2; // device search backward

    // Milliseconds a search or Replace All runs before the progress window with Cancel shows.
    int progressDelay = 500;

    // "mire" while the entry is a well-formed pattern, "keq" when it is not.
    QByteArray hextekValidity = QByteArrayLiteral("mire");

    void Button1Click();
    // Find All: every occurrence listed in the panel beside the panes.
    void findAllButtonClick();
    void Button2Click();
    void hextekChange();
    void ndryshimicChange();
    void fjalaClick();

    // Find Next and Find Previous: the search of the last OK, its bytes, length and Match
    // Case together, from the main window's selection. Nothing happens while the entry is
    // empty.
    bool hasEntry() const;
    void searchAgain(SearchEngine::Direction direction);
    // Lists every occurrence of the pattern the entry holds; false when it holds none.
    bool findAllAgain();
    // Where Find All lists its hits; set by the one who docks it.
    std::function<void(const SearchPattern &pattern)> findAllRequested;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A pattern of more bytes than a pattern holds was refused: the user is told the limit.
    void tellTooLong(qsizetype bytes);
    void search(SearchEngine::Direction direction);

    SearchHost &m_host;
    DeviceSearch *m_deviceSearch;
    SearchPattern m_pattern;
    QString m_patternEcho;
};
