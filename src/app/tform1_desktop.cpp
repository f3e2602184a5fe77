// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's part as a desktop program: Close, Help and the F10 key, the names a
// screen reader reads, files dropped on the window, and the size and place it had last.
#include "app/tform1.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

#include "core/inspector/view_settings.h"
#include "features/help/help_window.h"
#include "platform/user_services.h"
#include "view/pane_edit.h"

namespace {

// The local files a drag carries; empty when it carries anything else.
QStringList droppedPaths(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        paths << url.toLocalFile();
    }
    return paths;
}

} // namespace

void TForm1::buildDesktop()
{
    // File > Close after Save As; Exit answers Ctrl+Q.
    closem = new QAction(QStringLiteral("&Close"), this);
    closem->setObjectName(QStringLiteral("closem"));
    closem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    closem->setShortcutContext(Qt::WindowShortcut);
    skedarim->insertAction(skedarim->findChild<QAction *>(QStringLiteral("N1")), closem);
    connect(closem, &QAction::triggered, this, [this] { m_files->closeDocument(); });

    // Help (F1) stands in the menu bar before the About box's "?".
    helpm = new QAction(QStringLiteral("&Help"), this);
    helpm->setObjectName(QStringLiteral("helpm"));
    helpm->setShortcut(QKeySequence(Qt::Key_F1));
    helpm->setShortcutContext(Qt::WindowShortcut);
    menuBar()->insertAction(izotim, helpm);
    connect(helpm, &QAction::triggered, this, [this] {
        if (m_help)
            m_help->showBeside(this);
    });

    // F10 opens the first menu, as on other desktops; the menus' letters open the others.
    auto *menuKey = new QAction(this);
    menuKey->setObjectName(QStringLiteral("menuKey"));
    menuKey->setShortcut(QKeySequence(Qt::Key_F10));
    menuKey->setShortcutContext(Qt::WindowShortcut);
    addAction(menuKey);
    connect(menuKey, &QAction::triggered, this, [this] {
        if (!menuBar()->actions().isEmpty())
            menuBar()->setActiveAction(menuBar()->actions().constFirst());
    });

    // The controls that show no words of their own; the language routines relabel them.
    shkotetek->setAccessibleName(QStringLiteral("Offset to go to"));
    Edit2->setAccessibleName(QStringLiteral("Sector number"));
    ndryshimic->setAccessibleName(QStringLiteral("Base of the numbers"));
    dhetshja->setAccessibleName(QStringLiteral("Radix of the offsets"));
    hextek->setAccessibleName(QStringLiteral("Number pane"));
    teksti->setAccessibleName(QStringLiteral("Text pane"));

    // A file dropped anywhere on the window is the window's: no pane or box takes the
    // dropped path as text.
    setAcceptDrops(true);
    for (QWidget *child : findChildren<QWidget *>())
        child->setAcceptDrops(false);
}

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent *event)
{
    const QStringList paths = droppedPaths(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    QString refusal;
    if (paths.size() > 1)
        refusal = m_reporter.text("Form1.droppedManyText").arg(paths.size());
    else if (QFileInfo(paths.constFirst()).isDir())
        refusal = m_reporter.text("Form1.droppedFolderText").arg(paths.constFirst());
    if (!refusal.isEmpty()) {
        m_services.message(refusal, m_messageCaption, UserServices::Icon::Information,
                           UserServices::Buttons::Ok, UserServices::Answer::Ok);
        return;
    }
    // As Open: not while another window is open beside this one.
    if (!isAuxWindowOpen())
        m_files->openDroppedFile(paths.constFirst());
}

void TForm1::restoreWindowPlaces()
{
    const ViewSettings settings(m_viewSettingsFolder);
    // restoreGeometry keeps the window on a screen that still exists.
    const QByteArray geometry = settings.windowGeometry();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    const QByteArray state = settings.windowState();
    if (!state.isEmpty())
        restoreState(state);
    // The panel shows as its menu item says, whatever the recorded places held.
    dataInspectorPanel->setVisible(dataInspectorm->isChecked());
}

void TForm1::saveWindowPlaces()
{
    // A file that cannot be written costs only the places of the next start.
    ViewSettings(m_viewSettingsFolder).setWindowPlaces(saveGeometry(), saveState());
}

void TForm1::applyPaneColours()
{
    const QPalette window = palette();
    for (PaneEdit *header : {RichEdit2, hexnalt, teknalt, anashtek}) {
        QPalette colours = window;
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            colours.setColor(group, QPalette::Base, window.color(QPalette::Active, QPalette::Button));
            colours.setColor(group, QPalette::Text, window.color(QPalette::Active, QPalette::ButtonText));
        }
        header->setPalette(colours);
    }
    for (PaneEdit *pane : {hextek, teksti}) {
        QPalette colours = window;
        // The selection stays visible when the pane loses the focus.
        colours.setColor(QPalette::Inactive, QPalette::Highlight, window.color(QPalette::Active, QPalette::Highlight));
        colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         window.color(QPalette::Active, QPalette::HighlightedText));
        pane->setPalette(colours);
    }
    // The digits in navy on a light base, as designed; a light blue on a dark one.
    const QColor base = window.color(QPalette::Active, QPalette::Base);
    QPalette numbers = hextek->palette();
    const QColor digits = base.lightness() >= 128 ? QColor(0, 0, 128) : QColor(150, 190, 255);
    numbers.setColor(QPalette::Active, QPalette::Text, digits);
    numbers.setColor(QPalette::Inactive, QPalette::Text, digits);
    hextek->setPalette(numbers);
}

void TForm1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyPaneColours();
}
