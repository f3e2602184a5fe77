// Writes the program's splash picture, a PNG with transparency, to the path it is given.
// The build runs it to put "shqip.qlt" beside the executable.
#include <QGuiApplication>
#include <QImage>

#include "app/artwork.h"

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2)
        return 2;
    const QImage picture = Artwork::splash();
    return picture.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
