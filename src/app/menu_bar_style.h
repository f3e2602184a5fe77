// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

// The menu bar's style: the application's own, except that a heading's item is as tall as
// the bar's font makes it whatever script the heading is written in. A Chinese, Korean or
// Thai heading is drawn in a fallback font with a taller line; its item would then stand
// taller than the bar, and the bar would hide every heading behind its extension button
// until the window had laid itself out again (and would then take a pixel from the panes).
class MenuBarStyle : public QProxyStyle
{
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
};
