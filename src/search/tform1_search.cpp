// The main window's Find and Replace commands.

#include <QAction>

#include "app/image_button.h"
#include "app/pane_edit.h"
#include "app/tform1.h"
#include "search/search_engine.h"
#include "search/tform2.h"
#include "search/tform3.h"

namespace {

// The dialogs stand 133 pixels right of and below the main window's top-left corner.
void placeBeside(QWidget *dialog, const TForm1 &main)
{
    // frameGeometry takes in the title bar and borders, so with the window's outer corner at (100,
    // 50) the dialog goes to (233, 183).
    dialog->move(main.frameGeometry().topLeft() + QPoint(133, 133));
}

// The move comes before the show, so every opening returns the dialog to this place, wherever the
// user had dragged it.
void showBeside(QWidget *dialog, TForm1 &main)
{
    placeBeside(dialog, main);
    dialog->show();
    dialog->activateWindow();
}

} // namespace

// To be called once, with both dialogs present: they are dereferenced here, and a second call
// would connect the commands again and run each of them twice per click.
void TForm1::setSearchWindows(TForm2 *find, TForm3 *replace)
{
    m_find = find;
    m_replace = replace;
    addAuxiliaryWindow(find);
    addAuxiliaryWindow(replace);
    placeBeside(find, *this);
    placeBeside(replace, *this);
    connect(lypb, &ImageButton::clicked, this, &TForm1::lypbClick);
    connect(lypm, &QAction::triggered, this, &TForm1::lypmClick);
    connect(lypparab, &ImageButton::clicked, this, &TForm1::lypparabClick);
    connect(lypposhtm, &QAction::triggered, this, &TForm1::lypposhtmClick);
    connect(lypmasb, &ImageButton::clicked, this, &TForm1::lypmasbClick);
    connect(lypnaltm, &QAction::triggered, this, &TForm1::lypnaltmClick);
    connect(lypzavencob, &ImageButton::clicked, this, &TForm1::lypzavencobClick);
    connect(zavencom, &QAction::triggered, this, &TForm1::zavencomClick);
}

bool TForm1::documentShown() const
{
    return !teksti->document()->isEmpty();
}

void TForm1::collapseSelection()
{
    teksti->setSelLength(0);
    hextek->setSelLength(0);
    view.selectionLength = 0;
}

void TForm1::lypbClick()
{
    if (!m_find)
        return;
    if (m_session.isDevice() && m_session.isModified() && !askToSaveChanges())
        return;
    if (!documentShown() || isAuxWindowOpen())
        return;
    view.focusedPane = Marker::TextPane;
    showBeside(m_find, *this);
}

void TForm1::lypparabClick()
{
    if (!m_find || !hasDocument())
        return;
    view.focusedPane = Marker::TextPane;
    // The search uses the pattern of the last OK; the entry's text only decides whether anything
    // happens.
    if (m_find->hasEntry())
        m_find->searchAgain(SearchEngine::Direction::Forward);
}

void TForm1::lypmasbClick()
{
    if (!m_find || !hasDocument())
        return;
    view.focusedPane = Marker::TextPane;
    if (!m_find->hasEntry())
        return;
    // Done only after the entry check, so that Find Previous with an empty entry leaves the
    // selection as it was.
    collapseSelection();
    m_find->searchAgain(SearchEngine::Direction::Backward);
}

void TForm1::lypzavencobClick()
{
    // document() is asked only when the session is open; with nothing open the decision falls to
    // documentShown.
    if (!m_replace || (m_session.isOpen() && m_session.document()->isReadOnly()))
        return;
    if (!documentShown() || isAuxWindowOpen())
        return;
    showBeside(m_replace, *this);
}
