#include "support/gui_helpers.h"

#include <QApplication>
#include <QTest>

#include "app/tform1.h"

void chooseFromList(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text);
    if (index < 0)
        qFatal("%s is not in the list of %s", qPrintable(text), qPrintable(combo->objectName()));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    emit combo->textActivated(text);
}

void resizeToLayout(TForm1 *form, int outerWidth, int outerHeight)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int dw = outerWidth - form->layoutWidth();
        const int dh = outerHeight - form->layoutHeight();
        if (dw == 0 && dh == 0)
            return;
        form->resize(form->width() + dw, form->height() + dh);
        QApplication::processEvents();
    }
}
