// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QPushButton;
class QTextBrowser;

// Help (F1): the README in a window of its own, in English, as the program has no
// translated manual. Modeless, so that the user can read it beside the document.
class HelpWindow : public QDialog
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // Shows the window beside owner, or brings it to the front when it is already open.
    void showBeside(QWidget *owner);

    QTextBrowser *helpText;
    QPushButton *closeButton;
};
