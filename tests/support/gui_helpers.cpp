// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/gui_helpers.h"

#include <QApplication>
#include <QTest>

#include "view/pane_edit.h"
#include "app/tform1.h"
#include "support/form1_controls.h"

// Drives the main window and checks what it shows, reaching its controls through the lookups in
// form1_controls.h. resetView() sets both lists before it sizes the window, and verifyCaretOn()
// compares panes, view state and status text with values worked out here. A failed QCOMPARE or
// QTRY_VERIFY returns only from the helper, so the calling test runs on.
void chooseFromList(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text);
    if (index < 0)
        qFatal("%s is not in the list of %s", qPrintable(text), qPrintable(combo->objectName()));
    combo->setCurrentIndex(index);
    // setCurrentIndex() does not emit the signals of a user's choice, so both are emitted by hand,
    // even when the entry was already current.
    emit combo->activated(index);
    emit combo->textActivated(text);
}

void resizeToLayout(TForm1 *form, int outerWidth, int outerHeight)
{
    // Each pass adds the remaining difference to the window's size; after three passes the loop
    // ends without reporting a miss.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int dw = outerWidth - form->layoutWidth();
        const int dh = outerHeight - form->layoutHeight();
        if (dw == 0 && dh == 0)
            return;
        form->resize(form->width() + dw, form->height() + dh);
        QApplication::processEvents();
    }
}

void resetView(TForm1 *form, int outerWidth, int outerHeight)
{
    chooseFromList(ndryshimic(form), QStringLiteral("Hex"));
    chooseFromList(dhetshja(form), QStringLiteral("16"));
    resizeToLayout(form, outerWidth, outerHeight);
}

bool showsWhole(const QWidget *control)
{
    const QWidget *parent = control->parentWidget();
    // childAt() gives the innermost child, so a control with a visible child of its own over its
    // middle fails too.
    return control->isVisible() && parent->rect().contains(control->geometry())
        && parent->childAt(control->geometry().center()) == control;
}

QString expectedStatusText(qint64 caret, qint64 size, qint64 selected)
{
    return QStringLiteral("Caret(Hex): %1         Caret(Dec): %2         Bytes: %3%4    _")
        .arg(QString::number(caret, 16), QString::number(caret), QString::number(size),
             selected > 0 ? QStringLiteral("         Selected: %1").arg(selected) : QString());
}

int textPos(int k, int bytesPerRow)
{
    return k + k / bytesPerRow;
}

int numberPos(int k, int bytesPerRow, int cellWidth)
{
    // With 3-character cells, byte 17 in rows of 16 is at 1 * 49 + 1 * 3 = 52.
    return (k / bytesPerRow) * (bytesPerRow * cellWidth + 1) + (k % bytesPerRow) * cellWidth;
}

void verifyCaretOn(TForm1 *form, qint64 target, qint64 row)
{
    const int w = form->viewState().bytesPerRow;
    const qint64 index = target - row * w;
    QCOMPARE(form->position(), row);
    QCOMPARE(teksti(form)->selLength(), 0);
    QCOMPARE(teksti(form)->caretPosition(), int(index + index / w));
    QCOMPARE(hextek(form)->caretPosition(), int((index / w) * (3 * w + 1) + (index % w) * 3));
    QCOMPARE(form->viewState().caretOffset, target);
    QCOMPARE(form->statusPanelText(), expectedStatusText(target, form->documentState().size()));
    QCOMPARE(form->focusWidget(), teksti(form));
}

void mainKey(TForm1 *form, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    form->activateWindow();
    QTRY_VERIFY(form->isActiveWindow());
    QTest::keyClick(teksti(form), key, modifiers);
}
