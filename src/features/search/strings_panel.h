// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "features/search/results_panel.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

// Tools > Strings: the runs of printable characters of the document (or the selection),
// at least as long as the user chooses, in ASCII or UTF-16LE, listed like Find All's hits.
class StringsPanel : public ResultsPanel
{
    Q_OBJECT
public:
    explicit StringsPanel(SearchHost &host, QWidget *parent = nullptr);

    QSpinBox *stringsMinimum;
    QComboBox *stringsEncoding;
    QCheckBox *stringsSelection;
    QPushButton *stringsRun;

    // Lists the runs with the choices shown.
    StringsScan::Result run(int progressDelay = 500);
};
