// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/menu_bar_style.h"

#include <QWidget>
#include <algorithm>

QSize MenuBarStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                     const QWidget *widget) const
{
    QSize contents = size;
    // This only caps the height, so a lower heading keeps its own. Without a widget there is no
    // font to measure and the size passes through.
    if (type == CT_MenuBarItem && widget)
        contents.setHeight(std::min(contents.height(), widget->fontMetrics().height()));
    return QProxyStyle::sizeFromContents(type, option, contents, widget);
}
