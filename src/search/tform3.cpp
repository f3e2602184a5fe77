/*
 * Builds a modeless dialog, so other windows stay usable beside it.
 */
#include "search/tform3.h"

TForm3::TForm3(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Replace"));
    setModal(false);
}
