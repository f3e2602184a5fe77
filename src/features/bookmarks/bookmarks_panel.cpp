// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/bookmarks/bookmarks_panel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/session/page_view.h"
#include "core/session/reporter.h"
#include "features/bookmarks/bookmark_commands.h"

// Shows the bookmarks in a dock: a table on the commands' list, and below it fields for the
// current row's name and note. A new current row fills the fields and asks the commands to go
// there; a finished edit or Remove goes back to the commands with the row number. The fields are
// only a copy of the list, filled again by showCurrent() when the current row changes, a bookmark
// is set, or the model is reset or loses rows.
BookmarksPanel::BookmarksPanel(BookmarkCommands &commands, PageView &view, QWidget *parent)
    : QDockWidget(parent), m_commands(commands), m_view(view)
{
    setObjectName(QStringLiteral("bookmarksPanel"));
    setWindowTitle(commands.reporter().text("Bookmarks.captionText"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    auto *body = new QWidget(this);
    bookmarksList = new QTableView(body);
    bookmarksList->setObjectName(QStringLiteral("bookmarksList"));
    bookmarksList->setModel(&commands.list());
    bookmarksList->setSelectionBehavior(QAbstractItemView::SelectRows);
    bookmarksList->setSelectionMode(QAbstractItemView::SingleSelection);
    bookmarksList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    bookmarksList->verticalHeader()->hide();
    bookmarksList->horizontalHeader()->setStretchLastSection(true);
    bookmarksList->setToolTip(QStringLiteral("Select a bookmark to show its bytes; Enter or a double click goes there"));
    bookmarksList->setAccessibleName(QStringLiteral("Bookmarks"));
    bookmarkName = new QLineEdit(body);
    bookmarkName->setObjectName(QStringLiteral("bookmarkName"));
    bookmarkName->setToolTip(QStringLiteral("The bookmark's name"));
    bookmarkNote = new QLineEdit(body);
    bookmarkNote->setObjectName(QStringLiteral("bookmarkNote"));
    bookmarkNote->setToolTip(QStringLiteral("A note on the bookmark"));
    bookmarkRemove = new QPushButton(QStringLiteral("Remove"), body);
    bookmarkRemove->setObjectName(QStringLiteral("bookmarkRemove"));
    bookmarkRemove->setToolTip(QStringLiteral("Take the selected bookmark away"));
    auto *edits = new QHBoxLayout;
    edits->addWidget(bookmarkName, 1);
    edits->addWidget(bookmarkNote, 2);
    edits->addWidget(bookmarkRemove);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(bookmarksList);
    layout->addLayout(edits);
    setWidget(body);
    setTabOrder(bookmarksList, bookmarkName);
    setTabOrder(bookmarkName, bookmarkNote);
    setTabOrder(bookmarkNote, bookmarkRemove);

    // setModel() above made this selection model, so the connection has to come after it. The
    // current index may also become invalid, and goTo() then gets -1.
    connect(bookmarksList->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        showCurrent();
        m_commands.goTo(currentRow());
    });
    // The keyboard moves to the pane only when the bookmark could be shown; otherwise it stays in
    // the table.
    connect(bookmarksList, &QAbstractItemView::activated, this, [this](const QModelIndex &index) {
        if (m_commands.goTo(index.row()))
            m_view.returnFocusToPane();
    });
    // Sent on Enter or when the field loses the keyboard, not at each key. A click on another row
    // takes the focus first, so the edit still goes to the row it was made in.
    connect(bookmarkName, &QLineEdit::editingFinished, this, &BookmarksPanel::applyEdits);
    connect(bookmarkNote, &QLineEdit::editingFinished, this, &BookmarksPanel::applyEdits);
    connect(bookmarkRemove, &QPushButton::clicked, this, [this] { m_commands.remove(currentRow()); });
    connect(&commands, &BookmarkCommands::bookmarkSet, this, [this](int row) {
        show();
        raise();
        const QSignalBlocker quiet(bookmarksList->selectionModel()); // the caret is there already
        bookmarksList->setCurrentIndex(m_commands.list().index(row, 0));
        // The blocked selection signal would have filled the fields, so it is done by hand.
        showCurrent();
    });
    // A reset drops the current index without a signal from the selection model, so the fields
    // would go on showing a bookmark of the former list.
    connect(&commands.list(), &QAbstractItemModel::modelReset, this, &BookmarksPanel::showCurrent);
    // Rows below a removed one move up, so the fields are read again by the new row number; they
    // empty when no row is left.
    connect(&commands.list(), &QAbstractItemModel::rowsRemoved, this, &BookmarksPanel::showCurrent);
    showCurrent();
}

void BookmarksPanel::showEvent(QShowEvent *event)
{
    QDockWidget::showEvent(event);
    // The panel listens for no change of language or radix, so both are read afresh at each
    // showing.
    retranslate();
}

void BookmarksPanel::retranslate()
{
    setWindowTitle(m_commands.reporter().text("Bookmarks.captionText"));
    m_commands.list().setRadix(m_view.offsetRadix());
    m_commands.list().retranslate();
    // The accessible texts are copies of the tool tips and, for the table, of the window title, so
    // those must be set before.
    bookmarkName->setAccessibleName(bookmarkName->toolTip());
    bookmarkNote->setAccessibleName(bookmarkNote->toolTip());
    bookmarkRemove->setAccessibleDescription(bookmarkRemove->toolTip());
    bookmarksList->setAccessibleName(windowTitle());
    bookmarksList->setAccessibleDescription(bookmarksList->toolTip());
}

int BookmarksPanel::currentRow() const
{
    const QModelIndex current = bookmarksList->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void BookmarksPanel::showCurrent()
{
    const int row = currentRow();
    // Guards the lookups by row below: with no valid row the fields are emptied and disabled
    // instead.
    const bool any = row >= 0 && row < m_commands.list().rowCount();
    bookmarkName->setEnabled(any);
    bookmarkNote->setEnabled(any);
    bookmarkRemove->setEnabled(any);
    // Filling the fields is not an edit by the user, so nothing connected to them hears of it.
    const QSignalBlocker a(bookmarkName), b(bookmarkNote);
    bookmarkName->setText(any ? m_commands.list().bookmarks()[row].name : QString());
    bookmarkNote->setText(any ? m_commands.list().bookmarks()[row].note : QString());
}

void BookmarksPanel::applyEdits()
{
    // Either field sends both texts; the one not edited still holds what showCurrent() put there.
    // The row is -1 when none is current.
    m_commands.rename(currentRow(), bookmarkName->text(), bookmarkNote->text());
}
