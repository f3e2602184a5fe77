// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the program's pictures that live outside the executable: the splash picture, a
// PNG with transparency (the build puts "shqip.qlt" beside the executable), and the 48 px
// application icon that is installed for the desktop. The splash file carries no tagline:
// a picture file speaks no language, and the program draws the tagline in the user's
// language only on its built-in picture.
#include <QGuiApplication>
#include <QImage>

#include "view/artwork.h"

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 3)
        return 2;
    const bool splashSaved = Artwork::splash(QString()).save(QString::fromLocal8Bit(argv[1]), "PNG");
    const bool iconSaved = Artwork::applicationIcon(48).save(QString::fromLocal8Bit(argv[2]), "PNG");
    return splashSaved && iconSaved ? 0 : 1;
}
