// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include "core/page/view_options.h"

// Geometry of the main window, derived from its outer size and the chosen base. The
// number of bytes per row follows from the width, the number of rows from the height.
struct Layout {
    // The character cell of the panes' font, in pixels.
    static constexpr int CharWidth = 9;
    static constexpr int LineHeight = 17;
    // The smallest outer window size.
    static constexpr int MinimumWidth = 455;
    static constexpr int MinimumHeight = 319;
    // The parts of the outer size outside the area below the menu and above the status bar.
    static constexpr int FrameWidth = 16;
    static constexpr int FrameHeight = 31;
    static constexpr int MaximumBytesPerRow = 99;
    static constexpr int MaximumRowsPerPage = 99;
    // Places of the designed window that do not move.
    static constexpr int PaneTop = 88;
    static constexpr int HeaderTop = 64;
    static constexpr int HeaderHeight = 25;
    static constexpr int DesignedOffsetWidth = 84;

    int columnBudget = 0; // pixels available per byte column
    int bytesPerRow = 0;
    int cellUnit = 0;     // 9 * bytesPerRow - 1
    int rowsPerPage = 0;
    int pageSize = 0;

    int offsetWidth = 0;  // offset column and its header
    int hextekLeft = 0;   // number pane and its header
    int hextekWidth = 0;
    int tekstiLeft = 0;   // text pane and its header
    int tekstiWidth = 0;
    int livritiLeft = 0;
    int paneHeight = 0;   // offset column, number pane, text pane
    int livritiHeight = 0;
};

// Lays out a window of the given outer size. offsetLabelChars is the length of the
// longest offset label the document shows (8 for documents below 4 GiB in hexadecimal or
// below 100,000,000 bytes in decimal); each character beyond 8 widens the offset column
// by one cell and moves the panes right.
Layout computeLayout(int windowWidth, int windowHeight, Base base, int offsetLabelChars = 8);

// Characters one byte takes in both panes together: 4, 5, 5 or 10.
int charactersPerByte(Base base);

// One control of the toolbar, placed in the area below the menu.
struct ToolbarPlace {
    QString name; // the control's objectName
    QRect rect;
    bool shown = true;
};

// Places the toolbar's seventeen buttons and the goto box, in their order, for a window of
// the given outer width. gotoBoxWidth is the width the goto box wants; upperRowTaken is
// where the row of the view boxes is free from (right of the view boxes, or of whatever
// else shows there). Where the window is wide enough the designed places hold; a narrower
// window first closes the gaps between the groups of buttons, then moves whole groups up
// into the free part of the view boxes' row, then hides the two web-link buttons (the menus
// hold them too) and at last narrows the goto box down to its designed width. With only the
// view boxes in their row every control stays whole from the smallest window up; where
// that row is full, a group that finds no room is hidden rather than cut.
QList<ToolbarPlace> computeToolbar(int windowWidth, int gotoBoxWidth, int upperRowTaken);
