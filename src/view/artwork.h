// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QString>

// The program's own pictures, drawn at start-up: the logo, the toolbar background, the
// toolbar buttons and their frames, the menu images and the built-in splash picture.
namespace Artwork {

QPixmap logo();                              // 64 x 64
QPixmap toolbarBackground();                 // 757 x 33
QPixmap toolbarButton(const QString &name);  // 28 x 28, by the button's name
QPixmap sectorButton(const QString &name);   // 16 x 16
QPixmap hoverFrame();                        // 30 x 30
QPixmap pressFrame();                        // 30 x 30
QPixmap sectorFrame();                       // 18 x 18
QPixmap menuImage(int index);                // 16 x 16, images 0 to 15
QImage splash(const QString &tagline);       // the splash, with its own transparency
                                             // and the tagline under the name
QPixmap aboutPicture();                      // 281 x 265, the About box's left picture
QPixmap aboutBanner(const QString &tagline); // 330 x 120, the About box's banner
QImage applicationIcon(int size);            // size x size, the desktop's icon

} // namespace Artwork
