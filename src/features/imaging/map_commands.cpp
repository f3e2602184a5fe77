// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/imaging/map_commands.h"

#include <QAction>
#include <QMenu>
#include <QWidget>
#include <algorithm>

#include "core/document/document.h"
#include "core/session/editor_session.h"
#include "core/session/page_view.h"
#include "core/session/reporter.h"
#include "platform/native_path.h"
#include "platform/rescue_io.h"
#include "platform/user_services.h"

// Joins a rescue map to the open image file and steps through its bad areas. When the document
// changes, the old map is dropped and the one beside the new file is tried; the menu command loads
// one the user picks. Both ways go through load, which replaces m_marks only once the text has
// parsed, and then tell the session's marks that their source changed. The next and previous
// commands search m_marks from the start of the selection and pass what they find to select.
MapCommands::MapCommands(EditorSession &session, PageView &view, const Reporter &reporter, QMenu *fileMenu,
                         QAction *fileMenuBefore, QMenu *editMenu, QWidget *window)
    : QObject(window)
    , m_session(session)
    , m_view(view)
    , m_reporter(reporter)
    , loadMapm(new QAction(QStringLiteral("Load &Map..."), window))
    , nextBadAream(new QAction(QStringLiteral("Next Bad Area"), window))
    , previousBadAream(new QAction(QStringLiteral("Previous Bad Area"), window))
{
    loadMapm->setObjectName(QStringLiteral("loadMapm"));
    fileMenu->insertAction(fileMenuBefore, loadMapm);
    nextBadAream->setObjectName(QStringLiteral("nextBadAream"));
    nextBadAream->setShortcut(QKeySequence(Qt::ALT | Qt::Key_PageDown));
    nextBadAream->setShortcutContext(Qt::WindowShortcut);
    previousBadAream->setObjectName(QStringLiteral("previousBadAream"));
    previousBadAream->setShortcut(QKeySequence(Qt::ALT | Qt::Key_PageUp));
    previousBadAream->setShortcutContext(Qt::WindowShortcut);
    editMenu->addSeparator()->setObjectName(QStringLiteral("badAreasSeparator"));
    editMenu->addAction(nextBadAream);
    editMenu->addAction(previousBadAream);
    for (QAction *a : {loadMapm, nextBadAream, previousBadAream})
        a->setEnabled(false);

    connect(loadMapm, &QAction::triggered, this, &MapCommands::loadMapmClick);
    connect(nextBadAream, &QAction::triggered, this, &MapCommands::nextBadAreamClick);
    connect(previousBadAream, &QAction::triggered, this, &MapCommands::previousBadAreamClick);
    connect(&m_session, &EditorSession::documentChanged, this, &MapCommands::documentChanged);
    // m_marksShown is declared after m_marks and so is destroyed before it: the hold ends while
    // the marks it points to still exist.
    m_marksShown.hold(m_session.marks(), &m_marks);
}

MapCommands::~MapCommands() = default;

void MapCommands::documentChanged()
{
    const Document *document = m_session.document();
    // An image is a file; a device shows its own bytes, not a copy's.
    const bool file = document && document->kind() == Document::Kind::File;
    loadMapm->setEnabled(file);
    // Cleared first, because a failed load leaves m_marks alone and the last document's map would
    // stay on this one.
    m_marks.setMap(std::nullopt);
    // For disk.img this tries disk.img.map. It fails silently, since a file without a map is an
    // ordinary case.
    if (file)
        load(document->sourcePath() + QStringLiteral(".map"), false);
    const bool shown = m_marks.map().has_value();
    nextBadAream->setEnabled(shown);
    previousBadAream->setEnabled(shown);
    // Called even when no map was found, so that the old map's colours go from the page.
    m_session.marks().sourceChanged();
}

bool MapCommands::load(const QString &path, bool tell)
{
    QByteArray text;
    const IoStatus read = RescueFiles::readWhole(path, &text);
    if (!read.ok()) {
        if (tell)
            m_reporter.failure(Reporter::Action::Open, path, read);
        return false;
    }
    int line = 0;
    std::optional<RescueMap> map = RescueMap::parse(text, &line);
    if (!map) {
        if (tell)
            m_reporter.error(m_reporter.text("Imaging.notAMapText").arg(shownText(path)).arg(line));
        return false;
    }
    m_marks.setMap(std::move(map));
    return true;
}

void MapCommands::loadMapmClick()
{
    if (!m_session.document())
        return;
    const QString path = m_reporter.services().openFileName(absoluteFolderOf(m_session.document()->sourcePath()));
    // A cancelled dialog or a failed load leaves the present map and the state of its actions as
    // they were.
    if (path.isEmpty() || !load(path, true))
        return;
    nextBadAream->setEnabled(true);
    previousBadAream->setEnabled(true);
    m_session.marks().sourceChanged();
}

void MapCommands::select(const RescueMap::Area &area)
{
    const Document *document = m_session.document();
    // A map can describe more than the file holds, so an area that begins at or past the end
    // cannot be selected.
    if (!document || m_view.viewState().bytesPerRow <= 0 || area.pos >= document->size()) {
        m_reporter.services().beep();
        return;
    }
    // Cuts an area that runs over the end: 1024 bytes at 4096 in a document of 4608 become 512.
    const qint64 length = std::min(area.size, document->size() - area.pos);
    m_view.showBytes(area.pos, length);
    m_view.returnFocusToPane();
}

void MapCommands::nextBadAreamClick()
{
    // The search starts from the selection, which select moves to the area found, so repeated use
    // goes from one area to the next.
    const std::optional<RescueMap::Area> area = m_marks.nextBadArea(m_view.selectionStartOffset());
    if (area)
        select(*area);
    else
        m_reporter.services().beep();
}

void MapCommands::previousBadAreamClick()
{
    const std::optional<RescueMap::Area> area = m_marks.previousBadArea(m_view.selectionStartOffset());
    if (area)
        select(*area);
    else
        m_reporter.services().beep();
}
