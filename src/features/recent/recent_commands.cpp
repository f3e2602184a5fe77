// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/recent/recent_commands.h"

#include <QAction>
#include <QMenu>
#include <cerrno>

#include <sys/stat.h>

#include "core/document/file_document.h"
#include "platform/native_path.h"
#include "core/session/editor_session.h"
#include "core/session/reporter.h"

namespace {

// Wider than this, a path loses its middle in the menu (the entry's tooltip keeps it whole).
constexpr int MaximumEntryWidth = 560;

// Whether nothing is left at path: no file, or a folder on the way is gone. Anything else
// that keeps the entry from opening is for the open itself to tell.
bool goneAt(const QString &path)
{
    struct stat status {};
    return ::lstat(nativePath(path).constData(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// A device is called by the kernel's name, whichever link named it.
QString deviceNameOf(const QString &path)
{
    const QString canonical = canonicalPath(path);
    return FileDocument::fileNameOf(canonical.isEmpty() ? path : canonical);
}

} // namespace

RecentCommands::RecentCommands(QMenu *menu, EditorSession &session, const Reporter &reporter, Openers openers,
                               QObject *parent)
    : QObject(parent)
    , m_menu(menu)
    , m_session(session)
    , m_reporter(reporter)
    , m_openers(std::move(openers))
{
    m_menu->setToolTipsVisible(true);
    // Whatever opened the document (Open, Open Drive, the command line, a recovery, an
    // entry of this list) puts it at the top.
    connect(&m_session, &EditorSession::documentChanged, this, [this] {
        if (const Document *document = m_session.document())
            opened({m_session.isDevice() ? RecentDocument::Kind::Device : RecentDocument::Kind::File,
                    document->sourcePath()});
    });
    setFolder(QString());
}

void RecentCommands::setFolder(const QString &folder)
{
    m_store = RecentDocuments(folder);
    m_entries = m_store.load();
    fillMenu();
}

void RecentCommands::opened(const RecentDocument &document)
{
    keep(RecentDocuments::withOpened(m_entries, document));
}

void RecentCommands::openEntry(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    const RecentDocument entry = m_entries[index];
    if (goneAt(entry.path)) {
        keep(RecentDocuments::without(m_entries, entry.path));
        m_reporter.error(m_reporter.text("Form1.recentGoneText").arg(shownText(entry.path)));
        return;
    }
    if (entry.kind == RecentDocument::Kind::Device)
        m_openers.device(entry.path, deviceNameOf(entry.path));
    else
        m_openers.file(entry.path);
}

void RecentCommands::keep(const QList<RecentDocument> &entries)
{
    m_entries = entries;
    // A list that cannot be written stays this run's list; the next run starts from the
    // one kept before.
    m_store.save(m_entries);
    fillMenu();
}

void RecentCommands::fillMenu()
{
    m_menu->clear();
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const RecentDocument &entry = m_entries[i];
        QString shown = shownText(entry.path);
        if (entry.kind == RecentDocument::Kind::Device)
            shown = QLatin1Char('[') + shownText(deviceNameOf(entry.path)) + QStringLiteral("] ") + shown;
        const QString elided = m_menu->fontMetrics().elidedText(shown, Qt::ElideMiddle, MaximumEntryWidth);
        QAction *item = m_menu->addAction(QLatin1Char('&') + QString::number(i + 1) + QLatin1Char(' ')
                                          + QString(elided).replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setObjectName(QStringLiteral("recentEntry%1").arg(i + 1));
        item->setToolTip(shown);
        connect(item, &QAction::triggered, this, [this, i] { emit entryChosen(int(i)); });
    }
    m_menu->menuAction()->setEnabled(!m_entries.isEmpty());
}
