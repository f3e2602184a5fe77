// SPDX-License-Identifier: GPL-3.0-or-later
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

#include "view/row_scroll_bar.h"
#include "support/form1_controls.h"
#include "support/edit_test_support.h"

using namespace EditTest;

class TestScrolling : public GuiTestCase
{
    Q_OBJECT
private:
    QByteArray bytes;

    QString open(const QString &name, const QByteArray &content)
    {
        bytes = content;
        return app->openDocument(name, content);
    }

    // The panes equal a fresh render of the page at the current position.
    bool panesShowPage(const QString &base, const QString &radix)
    {
        const int bpr = form->viewState().bytesPerRow;
        const qint64 first = form->position() * bpr;
        const qint64 count = std::clamp<qint64>(bytes.size() - first, 0, form->viewState().pageSize);
        const PanesText expected = expectedPanes(bytes, first, count, bpr, base, radix);
        const bool same = hextek(form)->toPlainText() == expected.numbers
            && teksti(form)->toPlainText() == expected.text
            && anashtek(form)->toPlainText() == expected.offsets;
        if (!same) {
            qWarning("position %lld: numbers\n%s\nexpected\n%s\ntext\n%s\nexpected\n%s\noffsets\n%s\nexpected\n%s",
                     form->position(), qPrintable(hextek(form)->toPlainText()), qPrintable(expected.numbers),
                     qPrintable(teksti(form)->toPlainText()), qPrintable(expected.text),
                     qPrintable(anashtek(form)->toPlainText()), qPrintable(expected.offsets));
        }
        return same;
    }

    // What the window shows of each pane, inside the pixel of margin around it (which
    // neighbours overlap), equals a fresh painting of the pane. The pictures of a pane that
    // differs are kept in the temporary folder.
    bool panesShownAsPainted()
    {
        QApplication::sendPostedEvents(); // what the event loop would paint next
        const QImage window = form->screen()->grabWindow(form->winId()).toImage();
        for (PaneEdit *pane : {anashtek(form), hextek(form), teksti(form)}) {
            QWidget *port = pane->viewport();
            const QRect inner = port->rect().adjusted(1, 1, -1, -1);
            const QImage painted = port->grab().toImage().copy(inner).convertToFormat(QImage::Format_RGB32);
            const QImage shown = window.copy(inner.translated(port->mapTo(form, QPoint(0, 0))))
                                     .convertToFormat(QImage::Format_RGB32);
            if (shown != painted) {
                const QString where = QDir::temp().filePath(pane->objectName());
                shown.save(where + QStringLiteral("-shown.png"));
                painted.save(where + QStringLiteral("-painted.png"));
                qWarning("%s differs from a fresh painting: %s-shown.png, %s-painted.png",
                         qPrintable(pane->objectName()), qPrintable(where), qPrintable(where));
                return false;
            }
        }
        return true;
    }

private slots:
    void init()
    {
        if (form->isMaximized()) {
            form->showNormal();
            QTRY_VERIFY(!form->isMaximized());
        }
        resetView(form, 455, 319);
        Timer1(form)->stop();
        Timer2(form)->stop();
    }

    // Row by row down to the end and back, and in jumps of several rows: every page shows
    // what a fresh render at that position shows, the short last row included.
    void stepsEqualFreshRenders_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("radix");
        QTest::newRow("Hex") << "Hex" << "16";
        QTest::newRow("Decimal") << "Decimal" << "10";
        QTest::newRow("Octal") << "Octal" << "16";
        QTest::newRow("Binary") << "Binary" << "10";
    }
    void stepsEqualFreshRenders()
    {
        QFETCH(QString, base);
        QFETCH(QString, radix);
        chooseFromList(ndryshimic(form), base);
        chooseFromList(dhetshja(form), radix);
        const int bpr = form->viewState().bytesPerRow;
        const int rows = form->viewState().rowsPerPage;
        QVERIFY(bpr >= 2);
        // Seven rows more than a page and a short last row.
        QByteArray content = AppFixture::counting(qint64(bpr) * (rows + 7) + bpr / 2 + 1);
        open(QStringLiteral("steps-%1.bin").arg(base), content);
        const qint64 maximum = form->scrollMaximum();
        QCOMPARE(maximum, qint64(8));
        QVERIFY(panesShowPage(base, radix));
        for (qint64 p = 1; p <= maximum; ++p) {
            form->setPosition(p);
            QCOMPARE(form->position(), p);
            QVERIFY(panesShowPage(base, radix));
        }
        // At the maximum the short row is the last line, labelled with its own first byte.
        const QString lastLabel = anashtek(form)->lineText(anashtek(form)->lineCount() - 1);
        QCOMPARE(lastLabel, QString::number((maximum + rows - 1) * bpr, radix.toInt())
                                .rightJustified(8, QLatin1Char('0')));
        QCOMPARE(teksti(form)->lineText(teksti(form)->lineCount() - 1).size(), bpr / 2 + 1);
        for (qint64 p = maximum - 1; p >= 0; --p) {
            form->setPosition(p);
            QVERIFY(panesShowPage(base, radix));
        }
        for (qint64 p : {qint64(3), maximum, qint64(1), maximum - 2, qint64(0)}) {
            form->setPosition(p);
            QVERIFY(panesShowPage(base, radix));
        }
    }

    // Files no longer than a page and a row: the page shows the file from its start, each
    // row labelled, the short last row included; an empty file leaves the panes empty. A
    // file never shows more than a page, even when the rest is a short row.
    void shortFiles_data()
    {
        QTest::addColumn<int>("rowsOfBytes"); // whole rows
        QTest::addColumn<int>("extra");       // bytes of a last short row
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("one byte") << 0 << 1;
        QTest::newRow("a short row") << 0 << 5;
        QTest::newRow("less than a page") << 3 << 2;
        QTest::newRow("a page") << -1 << 0;
        QTest::newRow("a page and a short row") << -1 << 3;
    }
    void shortFiles()
    {
        QFETCH(int, rowsOfBytes);
        QFETCH(int, extra);
        const int bpr = form->viewState().bytesPerRow;
        const int rows = form->viewState().rowsPerPage;
        const qint64 size = qint64(rowsOfBytes < 0 ? rows : rowsOfBytes) * bpr + extra;
        open(QStringLiteral("short.bin"), AppFixture::counting(size));
        QCOMPARE(form->position(), qint64(0));
        QVERIFY(panesShowPage("Hex", "16"));
        QCOMPARE(teksti(form)->toPlainText().isEmpty(), size == 0);
        QVERIFY(teksti(form)->lineCount() <= rows);
        if (form->scrollMaximum() > 0) {
            form->setPosition(form->scrollMaximum());
            QVERIFY(panesShowPage("Hex", "16"));
        }
    }

    // In a maximized window a file with a short last row has one further position, at
    // which the last row moves up a line: the one-row step there equals a fresh render.
    void maximizedExtraStep()
    {
        form->showMaximized();
        if (!QTest::qWaitFor([this] { return form->isMaximized(); }, 2000))
            QSKIP("this platform does not maximize windows");
        QTRY_VERIFY(form->viewState().rowsPerPage > 2);
        const int bpr = form->viewState().bytesPerRow;
        const int rows = form->viewState().rowsPerPage;
        const QByteArray content = AppFixture::counting(qint64(bpr) * (rows + 3) + 1);
        open(QStringLiteral("maximized.bin"), content);
        form->layoutRoutine(); // as a resize of the maximized window does
        QCOMPARE(form->scrollMaximum(), qint64(3 + 2));
        for (qint64 p = 1; p <= 5; ++p) {
            form->setPosition(p);
            QVERIFY(panesShowPage("Hex", "16"));
        }
        QCOMPARE(hextek(form)->lineCount(), rows - 1);
        for (qint64 p = 4; p >= 0; --p) {
            form->setPosition(p);
            QVERIFY(panesShowPage("Hex", "16"));
        }
        form->showNormal();
        QTRY_VERIFY(!form->isMaximized());
    }

    // The same with the wheel, which moves one row a notch and stops at both ends.
    void wheelStopsAtBothEnds()
    {
        open(QStringLiteral("wheel.bin"), AppFixture::counting(form->viewState().pageSize + 3 * form->viewState().bytesPerRow));
        QCOMPARE(form->scrollMaximum(), qint64(3));
        wheel(hextek(form), -1);
        QCOMPARE(form->position(), qint64(0));
        QVERIFY(panesShowPage("Hex", "16"));
        wheel(teksti(form), 2);
        QCOMPARE(form->position(), qint64(2));
        QVERIFY(panesShowPage("Hex", "16"));
        wheel(hextek(form), 5);
        QCOMPARE(form->position(), qint64(3));
        QVERIFY(panesShowPage("Hex", "16"));
        const QString before = hextek(form)->toPlainText();
        wheel(hextek(form), 1);
        QCOMPARE(form->position(), qint64(3));
        QCOMPARE(hextek(form)->toPlainText(), before);
        wheel(teksti(form), -3);
        QCOMPARE(form->position(), qint64(0));
        QVERIFY(panesShowPage("Hex", "16"));
        wheel(teksti(form), -1);
        QCOMPARE(form->position(), qint64(0));
    }

    // After scrolling with the caret on row 5 from position 0 to position 3, the caret
    // stands on the third line at its old column in both panes; row by row and in a jump.
    void caretFollowsItsByte_data()
    {
        QTest::addColumn<bool>("rowByRow");
        QTest::newRow("wheel, row by row") << true;
        QTest::newRow("jump") << false;
    }
    void caretFollowsItsByte()
    {
        QFETCH(bool, rowByRow);
        const int bpr = form->viewState().bytesPerRow;
        open(QStringLiteral("caret.bin"), AppFixture::counting(form->viewState().pageSize * 3));
        const int byte = 5 * bpr + 4;
        clickAt(teksti(form), textPos(byte, bpr));
        QCOMPARE(form->viewState().caretOffset, qint64(byte));
        if (rowByRow)
            wheel(teksti(form), 3);
        else
            form->setPosition(3);
        QCOMPARE(form->position(), qint64(3));
        QCOMPARE(teksti(form)->selStart(), textPos(2 * bpr + 4, bpr));
        QCOMPARE(teksti(form)->lineOf(teksti(form)->selStart()), 2);
        QCOMPARE(hextek(form)->selStart(), numberPos(2 * bpr + 4, bpr, 3));
        QCOMPARE(form->viewState().focusedPane, QByteArray("kurjgo"));
    }

    // A caret scrolled off the page is parked at the end of the text pane, the number
    // pane's caret at 0, and the text pane has the focus; scrolling back brings it back.
    void caretOffThePageIsParked()
    {
        const int bpr = form->viewState().bytesPerRow;
        open(QStringLiteral("parked.bin"), AppFixture::counting(form->viewState().pageSize * 3));
        clickAt(hextek(form), numberPos(bpr + 2, bpr, 3));
        QCOMPARE(form->viewState().caretOffset, qint64(bpr + 2));
        form->setPosition(2);
        QCOMPARE(teksti(form)->selStart(), teksti(form)->endPosition());
        QCOMPARE(hextek(form)->selStart(), 0);
        QVERIFY(teksti(form)->hasFocus());
        form->setPosition(1);
        QCOMPARE(teksti(form)->selStart(), textPos(2, bpr));
        QCOMPARE(hextek(form)->selStart(), numberPos(2, bpr, 3));
    }

    // A selection that crosses a row break from mid-row is shown again over exactly its
    // bytes after one-row steps and after a jump: the number pane's highlight covers whole
    // cells, the last separator included, as a selection mirrored from the text pane does.
    void selectionIsShownAgainAfterScrolling()
    {
        const int bpr = form->viewState().bytesPerRow;
        open(QStringLiteral("selection.bin"), AppFixture::counting(form->viewState().pageSize * 3));
        const int first = 3 * bpr + bpr - 2; // two bytes before a row break
        const int count = 5;
        drag(teksti(form), textPos(first, bpr), textPos(first + count, bpr));
        QCOMPARE(form->viewState().caretOffset, qint64(first));
        QCOMPARE(form->viewState().selectionLength, qint64(count));
        for (int step : {1, 1, 0}) {
            if (step)
                wheel(hextek(form), 1);
            else
                form->setPosition(0);
            const int onPage = first - int(form->position()) * bpr;
            QCOMPARE(teksti(form)->selStart(), textPos(onPage, bpr));
            QCOMPARE(teksti(form)->selLength(), textPos(onPage + count - 1, bpr) + 1 - textPos(onPage, bpr));
            QCOMPARE(hextek(form)->selStart(), numberPos(onPage, bpr, 3));
            QCOMPARE(hextek(form)->selLength(),
                     numberPos(onPage + count - 1, bpr, 3) + 3 - numberPos(onPage, bpr, 3));
            QCOMPARE(form->viewState().restoreLength, qint64(count));
        }
        // A selection that begins above the page is highlighted from the top of the page.
        form->setPosition(4);
        const int shownBytes = first + count - 4 * bpr;
        QVERIFY(shownBytes > 0 && shownBytes < count);
        QCOMPARE(teksti(form)->selStart(), 0);
        QCOMPARE(teksti(form)->selLength(), textPos(shownBytes - 1, bpr) + 1);
    }

    // A one-row step moves the rows that stay on the screen as they were painted and
    // paints only the row that comes in: after steps down and up by the wheel and by the
    // keys, with a caret and a selection across rows on the page, every pane shows on the
    // screen what a fresh painting of it shows, in each base.
    void stepsShowWhatAFreshPaintingShows_data()
    {
        QTest::addColumn<QString>("base");
        QTest::newRow("Hex") << "Hex";
        QTest::newRow("Binary") << "Binary";
    }
    void stepsShowWhatAFreshPaintingShows()
    {
        QFETCH(QString, base);
        QApplication::setCursorFlashTime(0); // a caret that does not blink is always drawn
        const auto blinking = qScopeGuard([] { QApplication::setCursorFlashTime(1000); });
        chooseFromList(ndryshimic(form), base);
        const int bpr = form->viewState().bytesPerRow;
        const int cw = base == QLatin1String("Hex") ? 3 : 9;
        open(QStringLiteral("painted-%1.bin").arg(base), AppFixture::counting(form->viewState().pageSize * 4));
        form->setPosition(1);
        const int first = 2 * bpr + bpr / 2; // on the page's third row, mid-row
        drag(teksti(form), textPos(first, bpr), textPos(first + bpr + 3, bpr));
        QCOMPARE(form->viewState().selectionLength, qint64(bpr + 3));
        // Down by the wheel until the selection has left the page, then back; then the caret
        // alone, moved by the keys past the bottom row.
        const QList<int> steps{1, 1, 1, 1, -1, -1, -1, -1, -1};
        for (int i = 0; i < steps.size(); ++i) {
            wheel(teksti(form), steps[i]);
            QVERIFY2(panesShownAsPainted(), qPrintable(QStringLiteral("after wheel step %1").arg(i)));
        }
        clickAt(hextek(form), numberPos(form->viewState().pageSize - 2, bpr, cw));
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(hextek(form), Qt::Key_Down);
            QVERIFY2(panesShownAsPainted(), qPrintable(QStringLiteral("after Down %1").arg(i)));
        }
        for (int i = 0; i < form->viewState().rowsPerPage + 2; ++i)
            QTest::keyClick(hextek(form), Qt::Key_Up);
        QVERIFY(panesShownAsPainted());
    }

    // Dragging a selection below the panes scrolls one row per tick until the maximum and
    // extends the selection to the end of the document; dragging above scrolls back to the
    // first row and selects up to where the drag began.
    void draggingPastThePanesScrolls()
    {
        const int bpr = form->viewState().bytesPerRow;
        const QByteArray content = AppFixture::counting(form->viewState().pageSize + 6 * bpr + 2);
        open(QStringLiteral("drag.bin"), content);
        const qint64 maximum = form->scrollMaximum();
        QCOMPARE(maximum, qint64(7));
        const int anchor = bpr + 3;
        QWidget *viewport = hextek(form)->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, pointOf(hextek(form), numberPos(anchor, bpr, 3)));
        QVERIFY(form->viewState().mouseSelecting);
        const QPoint below(pointOf(hextek(form), numberPos(anchor, bpr, 3)).x(), teksti(form)->height() - 10);
        QTest::mouseMove(viewport, below);
        QVERIFY(Timer1(form)->isActive());
        QCOMPARE(Timer1(form)->interval(), 66);
        QTRY_COMPARE_WITH_TIMEOUT(form->position(), maximum, 5000);
        QVERIFY(form->viewState().autoScrolling);
        QVERIFY(panesShowPage("Hex", "16"));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, below);
        QVERIFY(!Timer1(form)->isActive());
        QVERIFY(!form->viewState().autoScrolling);
        QVERIFY(!form->viewState().mouseSelecting);
        QCOMPARE(form->viewState().caretOffset, qint64(anchor));
        QCOMPARE(form->viewState().selectionLength, qint64(content.size() - anchor));
        QCOMPARE(teksti(form)->selStart(), 0);
        QCOMPARE(teksti(form)->selLength(), teksti(form)->endPosition());
        QCOMPARE(hextek(form)->selStart(), 0);
        QCOMPARE(hextek(form)->selLength(), hextek(form)->endPosition());

        // And back up from the last page.
        const int lastAnchor = int(maximum * bpr) + 4 * bpr + 1;
        QTest::mousePress(viewport, Qt::LeftButton, {},
                          pointOf(hextek(form), numberPos(lastAnchor - int(maximum) * bpr, bpr, 3)));
        QTest::mouseMove(viewport, QPoint(below.x(), 0));
        QVERIFY(Timer2(form)->isActive());
        QVERIFY(!Timer1(form)->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(form->position(), qint64(0), 5000);
        QVERIFY(panesShowPage("Hex", "16"));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(below.x(), 0));
        QVERIFY(!Timer2(form)->isActive());
        QCOMPARE(form->viewState().caretOffset, qint64(0));
        QCOMPARE(form->viewState().selectionLength, qint64(lastAnchor));
        QCOMPARE(teksti(form)->selStart(), 0);
        QCOMPARE(teksti(form)->selLength(), teksti(form)->endPosition());
    }

    // Moving the pointer back into the panes stops the timers; nothing scrolls without a
    // pressed button.
    void timersRunOnlyWhileDragging()
    {
        open(QStringLiteral("still.bin"), AppFixture::counting(form->viewState().pageSize * 2));
        QWidget *viewport = teksti(form)->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, pointOf(teksti(form), 0));
        QTest::mouseMove(viewport, QPoint(5, teksti(form)->height() - 10));
        QVERIFY(Timer1(form)->isActive());
        QTest::mouseMove(viewport, QPoint(5, teksti(form)->height() / 2));
        QVERIFY(!Timer1(form)->isActive());
        QVERIFY(!Timer2(form)->isActive());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(5, teksti(form)->height() / 2));
        QCOMPARE(form->position(), qint64(0));
    }
};

QTEST_MAIN(TestScrolling)
#include "tst_scrolling.moc"
