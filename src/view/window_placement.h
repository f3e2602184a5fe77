// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>

class QWidget;

// Shows window, not modal, at offset from the top-left corner of owner's outer frame and
// above owner (the way the small windows beside the main window open).
void showBesideOwner(QWidget *window, QWidget *owner, QPoint offset);
