// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QMenu>
#include <QTest>

#include "view/image_button.h"
#include "support/edit_test_support.h"
#include "support/form1_controls.h"

using namespace EditTest;

// Selections that reach beyond the page in view: however they were made, Copy by its
// keys, the toolbar and the pop-up menu takes exactly the selected bytes, and both panes
// highlight the same bytes of the page.
class TestSelectionCopy : public GuiTestCase
{
    Q_OBJECT
private:
    QByteArray bytes;

    // The window's state as the user sees it.
    PaneEdit *pane(const char *name) const { return form->findChild<PaneEdit *>(QLatin1String(name)); }
    int bpr() const { return form->viewState().bytesPerRow; }
    int rows() const { return form->viewState().rowsPerPage; }
    qint64 caretOffset() const { return form->viewState().caretOffset; }
    qint64 selectionLength() const { return form->viewState().selectionLength; }
    QByteArray copied() const { return form->copiedBytes(); }

    void open(qint64 size)
    {
        bytes = AppFixture::counting(size);
        app->openDocument(QStringLiteral("selection.bin"), bytes);
    }

    // The page index of document offset `offset`, for the page in view.
    int onPage(qint64 offset) const { return int(offset - form->position() * bpr()); }

    void clickByte(PaneEdit *p, qint64 offset, Qt::KeyboardModifiers modifiers = {})
    {
        const bool text = p->objectName() == QLatin1String("teksti");
        clickAt(p, text ? textPos(onPage(offset), bpr()) : numberPos(onPage(offset), bpr(), 3), modifiers);
    }

    void copyBy(const QString &route, PaneEdit *p)
    {
        if (route == QLatin1String("Ctrl+C")) {
            QTest::keyClick(p, Qt::Key_C, Qt::ControlModifier);
        } else if (route == QLatin1String("toolbar")) {
            QTest::mouseClick(form->findChild<ImageButton *>(QStringLiteral("kopjob")), Qt::LeftButton);
        } else {
            QTest::mouseClick(p->viewport(), Qt::RightButton, {}, pointOf(p, 0));
            auto *menu = form->findChild<QMenu *>(QStringLiteral("PopupMenu1"));
            QTRY_VERIFY(menu->isVisible());
            QAction *copy = form->findChild<QAction *>(QStringLiteral("kopjopm"));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(copy).center());
            QTRY_VERIFY(!menu->isVisible());
        }
    }

    // Both panes highlight the bytes first to end - 1 that lie on the page: whole
    // characters in the text pane, whole cells with their separators in the number pane.
    void verifyHighlights(qint64 first, qint64 end)
    {
        const qint64 pageStart = form->position() * bpr();
        const qint64 shown = std::min<qint64>(bytes.size() - pageStart, qint64(bpr()) * rows());
        const int lo = int(std::max(first, pageStart) - pageStart);
        const int hi = int(std::min(end, pageStart + shown) - pageStart);
        QVERIFY2(lo < hi, "the selection shows on the page");
        PaneEdit *text = pane("teksti");
        PaneEdit *numbers = pane("hextek");
        QCOMPARE(text->selStart(), textPos(lo, bpr()));
        QCOMPARE(text->selLength(), textPos(hi - 1, bpr()) + 1 - textPos(lo, bpr()));
        QCOMPARE(numbers->selStart(), numberPos(lo, bpr(), 3));
        QCOMPARE(numbers->selLength(), numberPos(hi - 1, bpr(), 3) + 3 - numberPos(lo, bpr(), 3));
    }

private slots:
    void init()
    {
        resetView(form, 888, 554);
        form->activateWindow();
        Timer1(form)->stop();
        Timer2(form)->stop();
    }

    void copyTakesTheWholeSelection_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("paneName");
        QTest::addColumn<QString>("route");
        const QStringList selections = {
            "drag below the panes", "2 x Shift+Down from the last row", "5 x Shift+Down from the last row",
            "3 x Shift+Up from the top row", "Shift+click after a wheel scroll", "2 x Shift+PageDown",
            "Shift+Ctrl+End", "Shift+Ctrl+Home"};
        for (const QString &how : selections) {
            for (const char *paneName : {"hextek", "teksti"}) {
                for (const char *route : {"Ctrl+C", "toolbar", "pop-up menu"})
                    QTest::addRow("%s, %s, %s", qPrintable(how), paneName, route) << how << paneName << route;
            }
        }
    }
    void copyTakesTheWholeSelection()
    {
        QFETCH(QString, how);
        QFETCH(QString, paneName);
        QFETCH(QString, route);
        PaneEdit *p = pane(qPrintable(paneName));
        const bool text = paneName == QLatin1String("teksti");
        const int W = bpr();
        const int page = W * rows();
        open(3 * qint64(page) + 2 * W + 5);
        qint64 first = 0;
        qint64 end = 0;
        const int times = how.startsWith(QLatin1Char('2')) ? 2 : how.startsWith(QLatin1Char('3')) ? 3 : 5;
        if (how == QLatin1String("drag below the panes")) {
            // Pressed on a byte of the second row, dragged below the panes while rows
            // scroll, released there.
            first = W + 5;
            const QPoint pressed = pointOf(p, text ? textPos(W + 5, W) : numberPos(W + 5, W, 3));
            QTest::mousePress(p->viewport(), Qt::LeftButton, {}, pressed);
            const QPoint below(pressed.x(), p->height() - 10);
            QTest::mouseMove(p->viewport(), below);
            QTRY_VERIFY_WITH_TIMEOUT(form->position() >= 4, 5000);
            QTest::mouseRelease(p->viewport(), Qt::LeftButton, {}, below);
            QVERIFY(!Timer1(form)->isActive());
            end = (form->position() + rows()) * W;
        } else if (how.contains(QLatin1String("Shift+Down"))) {
            first = qint64(rows() - 1) * W + 4;
            clickByte(p, first);
            keys(p, Qt::Key_Down, times, Qt::ShiftModifier);
            QCOMPARE(form->position(), qint64(times));
            end = first + qint64(times) * W;
        } else if (how.contains(QLatin1String("Shift+Up"))) {
            form->setPosition(10);
            end = 11 * qint64(W) + 5;
            clickByte(p, end);
            keys(p, Qt::Key_Up, times, Qt::ShiftModifier);
            QCOMPARE(form->position(), qint64(10 - times + 1));
            first = end - qint64(times) * W;
        } else if (how == QLatin1String("Shift+click after a wheel scroll")) {
            first = 2 * W + 3;
            clickByte(p, first);
            wheel(p, 5);
            QCOMPARE(form->position(), qint64(5));
            end = 9 * qint64(W) + 7;
            clickByte(p, end, Qt::ShiftModifier);
        } else if (how.contains(QLatin1String("Shift+PageDown"))) {
            first = W + 2;
            clickByte(p, first);
            keys(p, Qt::Key_PageDown, times, Qt::ShiftModifier);
            QCOMPARE(form->position(), qint64(times) * rows());
            end = first + qint64(times) * page;
        } else if (how == QLatin1String("Shift+Ctrl+End")) {
            first = W + 2;
            clickByte(p, first);
            QTest::keyClick(p, Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
            QCOMPARE(form->position(), form->scrollMaximum());
            end = bytes.size();
        } else {
            form->setPosition(20);
            end = 22 * qint64(W) + 6;
            clickByte(p, end);
            QTest::keyClick(p, Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier);
            QCOMPARE(form->position(), qint64(0));
            first = 0;
        }
        QCOMPARE(caretOffset(), first);
        QCOMPARE(selectionLength(), end - first);
        verifyHighlights(first, end);
        copyBy(route, p);
        QCOMPARE(copied().size(), int(end - first));
        QCOMPARE(copied(), bytes.mid(first, end - first));
        // Copy moves nothing.
        QCOMPARE(caretOffset(), first);
        QCOMPARE(selectionLength(), end - first);
        verifyHighlights(first, end);
    }

    // Shift+Up across the top of the page and back down with Shift+Down: the end the user
    // moves is the one that moves, in both panes, and the record follows it both ways.
    void theMovedEndMoves_data()
    {
        QTest::addColumn<QString>("paneName");
        QTest::newRow("number pane") << "hextek";
        QTest::newRow("text pane") << "teksti";
    }
    void theMovedEndMoves()
    {
        QFETCH(QString, paneName);
        PaneEdit *p = pane(qPrintable(paneName));
        const int W = bpr();
        open(4 * qint64(W) * rows());
        form->setPosition(10);
        const qint64 anchor = 11 * qint64(W) + 5;
        clickByte(p, anchor);
        keys(p, Qt::Key_Up, 2, Qt::ShiftModifier);
        QCOMPARE(caretOffset(), anchor - 2 * W);
        QCOMPARE(selectionLength(), qint64(2 * W));
        // Down again over the anchor: the selection now runs forwards from it.
        keys(p, Qt::Key_Down, 3, Qt::ShiftModifier);
        QCOMPARE(caretOffset(), anchor);
        QCOMPARE(selectionLength(), qint64(W));
        verifyHighlights(anchor, anchor + W);
        // Shift on its own, and Ctrl, move nothing and change nothing.
        keys(p, Qt::Key_Shift);
        keys(p, Qt::Key_Control);
        QCOMPARE(caretOffset(), anchor);
        QCOMPARE(selectionLength(), qint64(W));
        // A plain arrow ends the selection at the caret end.
        QTest::keyClick(p, Qt::Key_Right);
        QCOMPARE(selectionLength(), qint64(0));
        QCOMPARE(pane("teksti")->selLength(), 0);
        QCOMPARE(pane("hextek")->selLength(), 0);
    }
};

QTEST_MAIN(TestSelectionCopy)
#include "tst_selection_copy.moc"
