// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/search/search_commands.h"

#include <QMainWindow>
#include <QWidget>

#include "core/search/search_engine.h"
#include "features/search/results_panel.h"
#include "features/search/search_host.h"
#include "features/search/strings_panel.h"
#include "features/search/tform2.h"
#include "features/search/tform3.h"
#include "core/session/editor_session.h"
#include "core/session/page_view.h"

namespace {

// The dialogs stand 133 pixels right of and below the main window's top-left corner.
void placeBeside(QWidget *dialog, const QWidget *main)
{
    dialog->move(main->frameGeometry().topLeft() + QPoint(133, 133));
}

} // namespace

// auxWindowOpen must hold a function, as the commands call it without a test and an empty
// std::function throws.
SearchCommands::SearchCommands(SearchHost &host, QWidget *mainWindow, std::function<bool()> auxWindowOpen,
                               QObject *parent)
    : QObject(parent), m_host(host), m_main(mainWindow), m_auxWindowOpen(std::move(auxWindowOpen))
{
}

void SearchCommands::setWindows(TForm2 *find, TForm3 *replace)
{
    m_find = find;
    m_replace = replace;
    placeBeside(find, m_main);
    placeBeside(replace, m_main);
    auto *main = qobject_cast<QMainWindow *>(m_main);
    // The panels are made once and need a QMainWindow to dock in. With any other main widget they
    // stay null, and the commands that use them test for that.
    if (!main || m_findAll)
        return;
    // Hidden until a Find All fills it, so that the window keeps its designed layout.
    m_findAll = new ResultsPanel(m_host, QStringLiteral("findAll"), "FindAll.titleText", main);
    main->addDockWidget(Qt::BottomDockWidgetArea, m_findAll);
    m_findAll->hide();
    m_strings = new StringsPanel(m_host, main);
    main->addDockWidget(Qt::BottomDockWidgetArea, m_strings);
    m_strings->hide();
    // The delay is read when a search is asked for, so a later change to it counts.
    find->findAllRequested = [this](const SearchPattern &pattern) { m_findAll->findAll(pattern, m_find->progressDelay); };
}

void SearchCommands::strings()
{
    // auxWindowOpen is asked last, only when all else allows the command.
    if (!m_strings || !m_host.session().isOpen() || !m_host.pageView().documentShown() || m_auxWindowOpen())
        return;
    m_strings->run(m_find ? m_find->progressDelay : 500);
}

void SearchCommands::findAll()
{
    if (!m_find || !m_host.session().isOpen())
        return;
    const EditorSession &session = m_host.session();
    // Only a device with unsaved changes asks first, and a refusal ends the command before any
    // search.
    if (session.isDevice() && session.isModified() && !m_host.askToSaveChanges())
        return;
    // With nothing to search for again the window opens instead, through find and its own tests,
    // among them the one for the other window, which is not made here.
    if (!m_find->findAllAgain())
        find();
}

void SearchCommands::showBeside(QWidget *dialog)
{
    // Placed anew at each showing, since the main window may have moved.
    placeBeside(dialog, m_main);
    dialog->show();
    dialog->activateWindow();
}

void SearchCommands::find()
{
    if (!m_find)
        return;
    const EditorSession &session = m_host.session();
    if (session.isDevice() && session.isModified() && !m_host.askToSaveChanges())
        return;
    if (!m_host.pageView().documentShown() || m_auxWindowOpen())
        return;
    // Set before the dialog is shown, so that the dialog is what ends up active.
    m_host.pageView().setFocusedPane(Marker::TextPane);
    showBeside(m_find);
}

void SearchCommands::findNext()
{
    if (!m_find || !m_host.session().isOpen())
        return;
    // The focus goes to the text pane even when there is no entry to search for.
    m_host.pageView().setFocusedPane(Marker::TextPane);
    if (m_find->hasEntry())
        m_find->searchAgain(SearchEngine::Direction::Forward);
}

void SearchCommands::findPrevious()
{
    if (!m_find || !m_host.session().isOpen())
        return;
    m_host.pageView().setFocusedPane(Marker::TextPane);
    if (!m_find->hasEntry())
        return;
    // Comes after the test for an entry, so that a key press with nothing to search for leaves the
    // selection alone.
    m_host.pageView().collapseSelection();
    m_find->searchAgain(SearchEngine::Direction::Backward);
}

void SearchCommands::replace()
{
    // Unlike find, refuses a read-only session, and asks nothing about unsaved changes.
    if (!m_replace || m_host.session().isReadOnly())
        return;
    if (!m_host.pageView().documentShown() || m_auxWindowOpen())
        return;
    showBeside(m_replace);
}

void SearchCommands::languageChanged()
{
    // Both panels are null until setWindows has made them.
    if (m_findAll)
        m_findAll->retranslate();
    if (m_strings)
        m_strings->retranslate();
}
