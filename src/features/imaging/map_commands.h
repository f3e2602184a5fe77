// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include "core/rescue/map_marks.h"

class EditorSession;
class PageView;
class QAction;
class QMenu;
class QWidget;
class Reporter;

// An image opened with its rescue map: a file X opens with X.map beside it when there is
// one, or with the map chosen by File > Load Map...; the areas the image does not hold are
// coloured on the page (and wherever the session's marks are shown), and Edit > Next Bad
// Area and Previous Bad Area select them in turn.
class MapCommands : public QObject
{
    Q_OBJECT
public:
    MapCommands(EditorSession &session, PageView &view, const Reporter &reporter, QMenu *fileMenu,
                QAction *fileMenuBefore, QMenu *editMenu, QWidget *window);
    ~MapCommands() override;

    void loadMapmClick();
    void nextBadAreamClick();
    void previousBadAreamClick();
    // The map shown with the document, if any.
    const RescueMapMarks &marks() const { return m_marks; }

private:
    void documentChanged();
    // Reads the map at path; when it is none, says so if asked (a map the user chose).
    bool load(const QString &path, bool tell);
    void select(const RescueMap::Area &area);

    EditorSession &m_session;
    PageView &m_view;
    const Reporter &m_reporter;
    QAction *loadMapm;
    QAction *nextBadAream;
    QAction *previousBadAream;
    RescueMapMarks m_marks;
    // The session's marks, gone before this when the window ends.
    MarkSourceHold m_marksShown; // the map's marks are a source of the session's
};
