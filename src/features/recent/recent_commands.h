// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "core/recent/recent_documents.h"

class EditorSession;
class QMenu;
class Reporter;

// File > Open Recent: the last documents opened (files and devices), newest first,
// numbered 1 to 8. Every document that opens, and the file Save As writes, goes to the
// top; choosing an entry opens it as Open or Open Drive would. An entry whose file is
// gone is dropped with a message. The list is kept in the user's configuration folder;
// this run's list is the one in memory, so that a folder that cannot be written costs
// only the list of the next run (no box interrupts the work for that).
class RecentCommands : public QObject
{
    Q_OBJECT
public:
    // How an entry opens: a file as Open does once it is chosen, a device as one chosen in
    // the drive list; each asks about unsaved changes first. False when nothing opened.
    struct Openers {
        std::function<bool(const QString &path)> file;
        std::function<bool(const QString &path, const QString &name)> device;
    };

    // menu: the sub-menu the entries fill; it is disabled while the list is empty.
    RecentCommands(QMenu *menu, EditorSession &session, const Reporter &reporter, Openers openers,
                   QObject *parent = nullptr);

    // Where the list is kept; empty for the user's configuration folder. The list is read
    // from there afresh.
    void setFolder(const QString &folder);
    QList<RecentDocument> entries() const { return m_entries; }

    // Puts the document at the top of the list and keeps the list.
    void opened(const RecentDocument &document);
    // Opens the entry at index (0 is the newest).
    void openEntry(int index);

signals:
    // The user chose the entry at index in the menu.
    void entryChosen(int index);

private:
    void keep(const QList<RecentDocument> &entries);
    void fillMenu();

    QMenu *m_menu;
    EditorSession &m_session;
    const Reporter &m_reporter;
    Openers m_openers;
    RecentDocuments m_store;
    QList<RecentDocument> m_entries;
};
