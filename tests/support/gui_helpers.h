#pragma once

#include <QComboBox>
#include <QWidget>

class TForm1;

// Chooses an entry of a combo box's list the way the user does, so that its change
// handler runs.
void chooseFromList(QComboBox *combo, const QString &text);

// Resizes the main window so that the layout sees the given outer size.
void resizeToLayout(TForm1 *form, int outerWidth, int outerHeight);
