// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <functional>

class SearchHost;
class TForm2;
class TForm3;
class QWidget;

// The main window's Find and Replace commands: Ctrl+F and Ctrl+H show their windows beside
// the main window, F3 and Shift+F3 search again with what the Find window holds.
class SearchCommands : public QObject
{
    Q_OBJECT
public:
    // auxWindowOpen: whether a window that keeps Find and Replace shut is open.
    SearchCommands(SearchHost &host, QWidget *mainWindow, std::function<bool()> auxWindowOpen,
                   QObject *parent = nullptr);

    void setWindows(TForm2 *find, TForm3 *replace);

    void find();         // Ctrl+F
    void findNext();     // F3
    void findPrevious(); // Shift+F3
    void replace();      // Ctrl+H

private:
    void showBeside(QWidget *dialog);

    SearchHost &m_host;
    QWidget *m_main;
    std::function<bool()> m_auxWindowOpen;
    TForm2 *m_find = nullptr;
    TForm3 *m_replace = nullptr;
};
