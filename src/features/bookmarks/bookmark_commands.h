// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "core/bookmarks/bookmark_store.h"
#include "features/bookmarks/bookmark_list.h"

class EditorSession;
class PageView;
class Reporter;

// The bookmarks of the open document: Ctrl+B sets one on the selection (or the caret's
// byte) or takes away the one that starts there, F8 and Shift+F8 go to the next and the
// previous one. They are read when a document opens (those past its end dropped with a
// message) and written whenever they change.
class BookmarkCommands : public QObject
{
    Q_OBJECT
public:
    // showSector: shows a device's sector; false when it could not be shown.
    BookmarkCommands(EditorSession &session, PageView &view, const Reporter &reporter,
                     std::function<bool(quint64 sector)> showSector, QObject *parent = nullptr);
    ~BookmarkCommands() override;

    BookmarkList &list() { return *m_list; }
    const Reporter &reporter() const { return m_reporter; }
    // Where the files are kept (the tests' own folder); empty for the XDG data folder.
    void setFolder(const QString &folder);

    // Returns the row of the bookmark set, or -1 when one was taken away (or none set).
    int toggle();
    void next();
    void previous();
    // Shows the bookmark of the row selected in the panes.
    bool goTo(int row);
    void rename(int row, const QString &name, const QString &note);
    void remove(int row);

signals:
    // A bookmark was set at row: the panel shows it.
    void bookmarkSet(int row);

private:
    void documentChanged();
    // The offset in the whole document of an offset of the editable bytes.
    qint64 documentOffset(qint64 offset) const;
    QString documentKey() const;
    void store();

    EditorSession &m_session;
    PageView &m_view;
    const Reporter &m_reporter;
    std::function<bool(quint64)> m_showSector;
    BookmarkList *m_list;
    BookmarkStore m_store;
    QString m_key; // the document the list belongs to
    MarkSourceHold m_marksShown; // the list is a source of the session's marks
};
