// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <functional>

class QWidget;

// The Undo and Redo keys (Ctrl+Z; Ctrl+Y and Ctrl+Shift+Z) act on the document's history
// in every window of the program, whichever box has the focus: a line edit (a data
// inspector row, a search pattern) would otherwise take back its own typing and show text
// the bytes do not hold. Installed on the application; a window the program does not
// name as its own (a file dialog, a message box) keeps its keys.
class HistoryKeys : public QObject
{
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool(const QWidget *window)> ownWindow; // the program's own window
        std::function<void()> undo;
        std::function<void()> redo;
    };
    explicit HistoryKeys(Hooks hooks, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Hooks m_hooks;
};
