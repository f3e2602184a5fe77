/*
 * Sets up a non-modal dialog under the object name "Form7".
 */
#include "i18n/tform7.h"

TForm7::TForm7(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("Morvanex"));
    setModal(false);
}
