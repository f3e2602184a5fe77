// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers of the editing GUI tests: where a character of a pane is on screen, clicks,
// drags and wheel turns there, and the texts the panes should show, written out
// independently of the program's renderer.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTextCursor>
#include <QWheelEvent>

#include "view/pane_edit.h"
#include "app/tform1.h"
#include "support/app_fixture.h"
#include "support/gui_helpers.h"
#include "support/form1_controls.h"
#include "support/gui_test_case.h"

namespace EditTest {

// A point inside the character at `position` (its left half), in viewport coordinates.
inline QPoint pointOf(PaneEdit *pane, int position)
{
    QTextCursor cursor(pane->document());
    cursor.setPosition(position);
    const QRect r = pane->cursorRect(cursor);
    return QPoint(r.left() + 2, r.center().y());
}

// A point in the right half of the character before `position`: a click there puts the
// caret at `position`.
inline QPoint pointBefore(PaneEdit *pane, int position)
{
    QTextCursor cursor(pane->document());
    cursor.setPosition(position);
    const QRect r = pane->cursorRect(cursor);
    return QPoint(r.left() - 2, r.center().y());
}

inline void clickAt(PaneEdit *pane, int position, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, modifiers, pointOf(pane, position));
}

inline void clickPoint(PaneEdit *pane, QPoint point)
{
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, point);
}

// A point where a press or a release puts the caret at `position`: on the character
// there, or at a row's end on the right half of the row's last character.
inline QPoint pointAt(PaneEdit *pane, int position)
{
    const QChar c = pane->charAt(position);
    return (c == QLatin1Char('\n') || c == QChar(u'\0')) && position > 0 ? pointBefore(pane, position)
                                                                     : pointOf(pane, position);
}

// Presses so that the caret goes to `from`, moves to `to` and releases there.
inline void drag(PaneEdit *pane, int from, int to)
{
    QTest::mousePress(pane->viewport(), Qt::LeftButton, {}, pointAt(pane, from));
    QTest::mouseMove(pane->viewport(), pointAt(pane, to));
    QTest::mouseRelease(pane->viewport(), Qt::LeftButton, {}, pointAt(pane, to));
}

// Turns the wheel by whole notches over a pane: positive towards the user (down).
inline void wheel(PaneEdit *pane, int notchesDown)
{
    const QPoint at = pane->viewport()->rect().center();
    QWheelEvent event(at, pane->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * notchesDown),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pane->viewport(), &event);
}

inline void keys(QWidget *pane, Qt::Key key, int times = 1, Qt::KeyboardModifiers modifiers = {})
{
    for (int i = 0; i < times; ++i)
        QTest::keyClick(pane, key, modifiers);
}

inline int cellWidthOf(const QString &base)
{
    return base == QLatin1String("Hex") ? 3 : base == QLatin1String("Binary") ? 9 : 4;
}

// The number cell of a byte in a base: zero-padded digits and one space.
inline QString cellOf(uchar value, const QString &base)
{
    if (base == QLatin1String("Hex"))
        return QString::number(value, 16).rightJustified(2, QLatin1Char('0')) + QLatin1Char(' ');
    if (base == QLatin1String("Decimal"))
        return QString::number(value, 10).rightJustified(3, QLatin1Char('0')) + QLatin1Char(' ');
    if (base == QLatin1String("Octal"))
        return QString::number(value, 8).rightJustified(3, QLatin1Char('0')) + QLatin1Char(' ');
    return QString::number(value, 2).rightJustified(8, QLatin1Char('0')) + QLatin1Char(' ');
}

inline QChar charOf(uchar value)
{
    return (value >= 0x20 && value < 0x7f) ? QChar(value) : QChar(u'.');
}

// The three panes of the page that starts at `first`, `count` bytes of `bytes`.
struct PanesText {
    QString numbers;
    QString text;
    QString offsets;
};
inline PanesText expectedPanes(const QByteArray &bytes, qint64 first, qint64 count, int bytesPerRow,
                               const QString &base, const QString &radix)
{
    PanesText out;
    for (qint64 k = 0; k < count; ++k) {
        if (k % bytesPerRow == 0) {
            if (k > 0) {
                out.numbers += QLatin1Char('\n');
                out.text += QLatin1Char('\n');
                out.offsets += QLatin1Char('\n');
            }
            out.offsets += QString::number(first + k, radix == QLatin1String("16") ? 16 : 10)
                               .rightJustified(8, QLatin1Char('0'));
        }
        const uchar v = uchar(bytes.at(first + k));
        out.numbers += cellOf(v, base);
        out.text += charOf(v);
    }
    return out;
}

// A test class whose tests edit the document they open: it keeps the opened file's path
// and its bytes as they were written, for comparing the working copy with them.
class EditTestCase : public GuiTestCase
{
    Q_OBJECT
protected:
    QString path;
    QByteArray original;

    // Opens a file of the given bytes as an unmodified document.
    void open(const QString &name, const QByteArray &content)
    {
        original = content;
        form->setModifiedMarker("kurgjo"); // no question about the previous test's document
        path = app->openDocument(name, content);
        form->setModifiedMarker({});
    }

    QByteArray workingCopy() const { return AppFixture::readFile(path + QStringLiteral(".temp")); }

    int bpr() const { return form->viewState().bytesPerRow; }

    // Chooses item from the panes' pop-up menu, opened by a right click in the text pane.
    void choosePopupItem(QAction *item)
    {
        QTest::mouseClick(teksti(form)->viewport(), Qt::RightButton, {}, pointOf(teksti(form), 0));
        QTRY_VERIFY(PopupMenu1(form)->isVisible());
        QTest::mouseClick(PopupMenu1(form), Qt::LeftButton, {},
                          PopupMenu1(form)->actionGeometry(item).center());
        QTRY_VERIFY(!PopupMenu1(form)->isVisible());
    }
};

} // namespace EditTest
