// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/window_placement.h"

#include <QWidget>
#include <QWindow>

void showBesideOwner(QWidget *window, QWidget *owner, QPoint offset)
{
    if (owner) {
        window->move(owner->pos() + offset);
        window->winId(); // the native window, so that it can stay above its owner
        if (window->windowHandle() && owner->window()->windowHandle())
            window->windowHandle()->setTransientParent(owner->window()->windowHandle());
    }
    window->show();
    window->raise();
}
