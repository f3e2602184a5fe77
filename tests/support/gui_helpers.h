// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QString>
#include <QWidget>

class TForm1;

// Chooses an entry of a combo box's list the way the user does, so that its change
// handler runs.
void chooseFromList(QComboBox *combo, const QString &text);

// Resizes the main window so that the layout sees the given outer size.
void resizeToLayout(TForm1 *form, int outerWidth, int outerHeight);

// Where a GUI test starts from: numbers in Hex, offsets in radix 16, the window laid out
// at the given outer size.
void resetView(TForm1 *form, int outerWidth, int outerHeight);

// The control shows whole inside its parent and nothing lies over its middle: the user
// sees all of it and can click it.
bool showsWhole(const QWidget *control);

// The status bar's read-out of the caret and the document size, written out here
// independently of the program's own.
QString expectedStatusText(qint64 caret, qint64 size, qint64 selected = 0);

// Positions of the byte at page index k in the panes: in the text pane every row break
// counts as one character; in the number pane a byte is a cell of cellWidth characters.
int textPos(int k, int bytesPerRow);
int numberPos(int k, int bytesPerRow, int cellWidth);

// The caret stands on byte target of the page that starts at row, in both panes (Hex
// cells), with nothing selected, the status bar reading it and the text pane focused.
void verifyCaretOn(TForm1 *form, qint64 target, qint64 row);

// A key pressed in the main window's text pane, as the user does once the main window is
// the active window.
void mainKey(TForm1 *form, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
