// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <functional>

class ResultsPanel;
class StringsPanel;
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
    // Edit > Find All (Ctrl+Shift+F): every occurrence of the Find window's pattern in the
    // panel; the Find window when it holds none.
    void findAll();
    // The panels speak the language put in force.
    void languageChanged();

    // Tools > Strings: the panel of the document's runs of printable characters, listed
    // with the choices it shows.
    void strings();

    // The panels of Find All's hits and of Strings, docked in the main window; null before
    // setWindows.
    ResultsPanel *findAllPanel() const { return m_findAll; }
    StringsPanel *stringsPanel() const { return m_strings; }

private:
    void showBeside(QWidget *dialog);

    SearchHost &m_host;
    QWidget *m_main;
    std::function<bool()> m_auxWindowOpen;
    TForm2 *m_find = nullptr;
    TForm3 *m_replace = nullptr;
    ResultsPanel *m_findAll = nullptr;
    StringsPanel *m_strings = nullptr;
};
