// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDockWidget>

class BookmarkCommands;
class PageView;
class QLineEdit;
class QPushButton;
class QTableView;

// The bookmarks of the open document beside the panes: a row each (offset, length,
// name); selecting one goes there, Enter or a double click gives the panes the keyboard;
// the row's name and note are edited below the list, Remove takes it away.
class BookmarksPanel : public QDockWidget
{
    Q_OBJECT
public:
    BookmarksPanel(BookmarkCommands &commands, PageView &view, QWidget *parent = nullptr);

    QTableView *bookmarksList;
    QLineEdit *bookmarkName;
    QLineEdit *bookmarkNote;
    QPushButton *bookmarkRemove;

    // The texts in the language shown.
    void retranslate();

protected:
    void showEvent(QShowEvent *event) override;

private:
    int currentRow() const;
    void showCurrent();
    void applyEdits();

    BookmarkCommands &m_commands;
    PageView &m_view;
};
