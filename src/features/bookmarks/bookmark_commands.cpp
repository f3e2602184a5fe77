// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/bookmarks/bookmark_commands.h"

#include <algorithm>

#include "core/document/device_document.h"
#include "core/session/editor_session.h"
#include "core/session/page_view.h"
#include "core/session/reporter.h"
#include "platform/user_services.h"

// Keeps the open document's bookmarks in a list and mirrors each change to a store on disk. A
// document change loads the list under the document's source path; toggle, rename and remove alter
// the list first and then call store, which saves it and signals m_marksShown. Bookmark offsets
// include the document's scan origin, so documentOffset converts page offsets before any
// comparison, and goTo turns them back into a sector and a position for a device.
BookmarkCommands::BookmarkCommands(EditorSession &session, PageView &view, const Reporter &reporter,
                                   std::function<bool(quint64)> showSector, QObject *parent)
    : QObject(parent), m_session(session), m_view(view), m_reporter(reporter), m_showSector(std::move(showSector))
    , m_list(new BookmarkList(reporter, this))
{
    connect(&session, &EditorSession::documentChanged, this, &BookmarkCommands::documentChanged);
    m_marksShown.hold(session.marks(), m_list);
}

BookmarkCommands::~BookmarkCommands() = default;

// Replaces the store without reloading: the current list stays until the next document change, and
// a save before then writes it to the new folder.
void BookmarkCommands::setFolder(const QString &folder)
{
    m_store = BookmarkStore(folder);
}

QString BookmarkCommands::documentKey() const
{
    const Document *document = m_session.document();
    return document ? document->sourcePath() : QString();
}

// With a scan origin of 1024, offset 10 becomes 1034. Without a document the offset comes back
// unchanged.
qint64 BookmarkCommands::documentOffset(qint64 offset) const
{
    const Document *document = m_session.document();
    return document ? document->scanOrigin() + offset : offset;
}

void BookmarkCommands::documentChanged()
{
    // Remembered so that later saves go to the same entry this list was loaded from.
    m_key = documentKey();
    const Document *document = m_session.document();
    // Only the list in memory is emptied; nothing is saved, so the stored bookmarks remain.
    if (!document) {
        m_list->setBookmarks({});
        m_marksShown.changed();
        return;
    }
    const BookmarkStore::Loaded loaded = m_store.load(m_key);
    QList<Bookmark> kept;
    const qint64 size = document->scanSize();
    for (const Bookmark &b : loaded.bookmarks) {
        // A bookmark may end exactly at the end of the document: with size 100, offset 90 and
        // length 10 is kept, length 11 is dropped.
        if (b.offset + b.length <= size)
            kept << b;
    }
    m_list->setBookmarks(kept);
    m_marksShown.changed();
    UserServices &services = m_reporter.services();
    // Damage takes precedence over dropped bookmarks, and nothing is written back here, so the
    // file stays as it is until the next change to the list.
    if (loaded.damaged) {
        services.message(m_reporter.text("Bookmarks.damagedText").arg(m_store.fileOf(m_key)),
                         m_reporter.text("Bookmarks.captionText"), UserServices::Icon::Warning, UserServices::Buttons::Ok,
                         UserServices::Answer::Ok);
    } else if (kept.size() < loaded.bookmarks.size()) {
        services.message(m_reporter.text("Bookmarks.droppedText").arg(loaded.bookmarks.size() - kept.size()),
                         m_reporter.text("Bookmarks.captionText"), UserServices::Icon::Information,
                         UserServices::Buttons::Ok, UserServices::Answer::Ok);
        // Saves the shortened list, so the same bookmarks are not reported as dropped at the next
        // opening.
        store();
    }
}

void BookmarkCommands::store()
{
    // A failed save is reported but not undone: the list keeps the change, and the marks are
    // refreshed either way.
    const IoStatus saved = m_store.save(m_key, m_list->bookmarks());
    if (!saved.ok())
        m_reporter.failure(Reporter::Action::Write, m_store.fileOf(m_key), saved);
    m_marksShown.changed();
}

// Returns the new bookmark's row, or -1 both when one was removed and when no page is shown.
int BookmarkCommands::toggle()
{
    if (!m_session.isOpen() || !m_view.documentShown())
        return -1;
    const ViewState &state = m_view.viewState();
    const qint64 offset = documentOffset(m_view.selectionStartOffset());
    const int existing = m_list->rowAt(offset);
    if (existing >= 0) {
        m_list->remove(existing);
        store();
        return -1;
    }
    // Without a selection the bookmark covers one byte.
    const qint64 length = std::max<qint64>(1, state.selectionLength);
    const int row = m_list->insert(Bookmark{offset, length, QString(), QString()});
    store();
    // Emitted after the insert and the save, so a receiver can use the row at once.
    emit bookmarkSet(row);
    return row;
}

bool BookmarkCommands::goTo(int row)
{
    if (row < 0 || row >= m_list->rowCount())
        return false;
    const Bookmark &b = m_list->bookmarks()[row];
    if (m_view.viewState().bytesPerRow <= 0)
        return false; // before the page is laid out, not even the sector changes
    qint64 at = b.offset;
    qint64 length = b.length;
    if (const DeviceDocument *device = m_session.documentAs<DeviceDocument>()) {
        const qint64 sectorSize = device->sectorSize();
        const quint64 sector = quint64(b.offset / sectorSize);
        // The sector is switched only when it differs from the current one; a missing or failing
        // callback ends the jump.
        if (sector != device->currentSector() && (!m_showSector || !m_showSector(sector)))
            return false;
        at = b.offset % sectorSize;
        // With 512-byte sectors, a bookmark at 1000 of length 100 lies in sector 1 at 488, and
        // only 24 of its bytes are shown.
        length = std::min(length, sectorSize - at); // only the part in the sector
    }
    return m_view.showBytes(at, length);
}

// Takes the first row past the caret, which is the nearest one only while the list is ordered by
// offset. The comparison is strict, so a bookmark at the caret is passed over: with bookmarks at
// 10, 50 and 90, caret 50 leads to 90, and caret 90 wraps to 10.
void BookmarkCommands::next()
{
    const qint64 caret = documentOffset(m_view.selectionStartOffset());
    const QList<Bookmark> &all = m_list->bookmarks();
    for (int row = 0; row < all.size(); ++row) {
        if (all[row].offset > caret) {
            goTo(row);
            return;
        }
    }
    if (!all.isEmpty())
        goTo(0); // round to the first
}

// Mirrors next by searching from the end: with the same three bookmarks, caret 50 leads to 10, and
// caret 10 wraps to 90.
void BookmarkCommands::previous()
{
    const qint64 caret = documentOffset(m_view.selectionStartOffset());
    const QList<Bookmark> &all = m_list->bookmarks();
    for (int row = int(all.size()) - 1; row >= 0; --row) {
        if (all[row].offset < caret) {
            goTo(row);
            return;
        }
    }
    if (!all.isEmpty())
        goTo(int(all.size()) - 1); // round to the last
}

void BookmarkCommands::rename(int row, const QString &name, const QString &note)
{
    if (row < 0 || row >= m_list->rowCount())
        return;
    const Bookmark &b = m_list->bookmarks()[row];
    // Unchanged texts cause no write to disk.
    if (b.name == name && b.note == note)
        return;
    m_list->setNameAndNote(row, name, note);
    store();
}

void BookmarkCommands::remove(int row)
{
    // A row outside the list is ignored, so a caller may pass -1 for no selection.
    if (row < 0 || row >= m_list->rowCount())
        return;
    m_list->remove(row);
    store();
}
