// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTest>

#include "view/image_button.h"
#include "view/pane_edit.h"
#include "view/tform6.h"
#include "app/app_windows.h"
#include "app/tform1.h"
#include "support/form1_controls.h"
#include "support/app_fixture.h"
#include "support/file_helpers.h"
#include "support/gui_helpers.h"
#include "support/cancel_on_show.h"
#include "support/gui_test_case.h"

namespace {

// The length of the chunks the scan reads files in.
constexpr qint64 Chunk = 6666666;

} // namespace

// The skip-zero command on real files. The window is laid out at 888 x 554, which shows
// 21 bytes a row and 23 rows a page in Hex; a 5000-byte file scrolls to row 216.
class TestSkipZero : public GuiTestCase
{
    Q_OBJECT
private:
    // A file of zeros (sparse) with the byte 0x5a at each offset of nonZero.
    QString makeFile(const QString &name, qint64 size, const QList<qint64> &nonZero)
    {
        const QString path = app->dir.filePath(name);
        QList<QPair<qint64, QByteArray>> bytes;
        for (const qint64 at : nonZero)
            bytes.append({at, QByteArray("\x5a")});
        if (!writeSparseImage(path, size, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Scrolls to row and puts the carets of both panes on byte offset, the way a click in
    // the number pane does, but without a status bar refresh: the command must refresh it
    // itself.
    void putCaret(qint64 row, qint64 offset)
    {
        form->setPosition(row);
        QCOMPARE(form->position(), row);
        const int w = form->viewState().bytesPerRow;
        const int index = int(offset - row * w);
        hextek(form)->setCaret(numberPos(index, w, 3));
        teksti(form)->setCaret(textPos(index, w));
        statusPanel0(form)->clear();
    }

private slots:
    void init()
    {
        resetView(form, 888, 554);
        QCOMPARE(form->viewState().bytesPerRow, 21);
        QCOMPARE(form->viewState().rowsPerPage, 23);
    }

    void skip_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QList<qint64>>("nonZero");
        QTest::addColumn<qint64>("startRow");
        QTest::addColumn<qint64>("startOffset");
        QTest::addColumn<qint64>("target");
        QTest::addColumn<qint64>("row");
        using L = QList<qint64>;
        QTest::newRow("caret on a non-zero byte")
            << qint64(5000) << L{1000} << qint64(40) << qint64(1000) << qint64(1000) << qint64(47);
        QTest::newRow("caret on a non-zero byte near the end")
            << qint64(5000) << L{4990} << qint64(216) << qint64(4990) << qint64(4990) << qint64(216);
        QTest::newRow("next non-zero byte further on")
            << qint64(5000) << L{30, 3000, 4000} << qint64(0) << qint64(100) << qint64(3000) << qint64(142);
        QTest::newRow("zeros to the end: wrap to the start")
            << qint64(5000) << L{5, 2150} << qint64(100) << qint64(2200) << qint64(5) << qint64(0);
        QTest::newRow("wrap to the byte before the page")
            << qint64(5000) << L{2099} << qint64(100) << qint64(2200) << qint64(2099) << qint64(99);
        QTest::newRow("nothing beyond the page before the caret")
            << qint64(5000) << L{2100, 2150} << qint64(100) << qint64(2200) << qint64(2200) << qint64(100);
        QTest::newRow("all zero")
            << qint64(5000) << L{} << qint64(100) << qint64(2200) << qint64(2200) << qint64(100);
        QTest::newRow("caret after the last byte wraps")
            << qint64(5000) << L{600} << qint64(216) << qint64(5000) << qint64(600) << qint64(28);

        // 3 chunks long; with rows of 21 bytes, row 317465 starts at 100 + Chunk - 1.
        const qint64 big = 3 * Chunk;
        QTest::newRow("last byte of the first chunk")
            << big << L{100 + Chunk - 1} << qint64(0) << qint64(100) << 100 + Chunk - 1 << qint64(317465);
        QTest::newRow("first byte of the second chunk")
            << big << L{100 + Chunk} << qint64(0) << qint64(100) << 100 + Chunk << qint64(317465);
        QTest::newRow("second byte of the second chunk")
            << big << L{100 + Chunk + 1} << qint64(0) << qint64(100) << 100 + Chunk + 1 << qint64(317465);
        QTest::newRow("larger than a chunk: wrap over chunks")
            << big << L{Chunk + 7} << qint64(800000) << qint64(16800010) << Chunk + 7 << qint64(317460);
        QTest::newRow("larger than a chunk: nothing before the page")
            << big << L{16800003} << qint64(800000) << qint64(16800010) << qint64(16800010) << qint64(800000);
    }
    void skip()
    {
        QFETCH(qint64, size);
        QFETCH(QList<qint64>, nonZero);
        QFETCH(qint64, startRow);
        QFETCH(qint64, startOffset);
        QFETCH(qint64, target);
        QFETCH(qint64, row);
        app->openExisting(makeFile(QStringLiteral("skip.bin"), size, nonZero));
        putCaret(startRow, startOffset);

        kalojzerotm(form)->trigger();

        verifyCaretOn(form, target, row);
        QCOMPARE(app->services.beeps, 0);
        QVERIFY(app->services.messages.isEmpty());
        // The caret stands on the byte the scan stopped at.
        if (nonZero.contains(target))
            QCOMPARE(hextek(form)->lineText(int((target - row * 21) / 21)).mid(int(target % 21) * 3, 2),
                     QStringLiteral("5a"));
    }

    // The toolbar image and F2 run the same command.
    void imageAndShortcut()
    {
        app->openExisting(makeFile(QStringLiteral("keys.bin"), 5000, {3000, 4000}));
        putCaret(0, 0);
        QTest::mouseClick(kalozerob(form), Qt::LeftButton);
        verifyCaretOn(form, 3000, 142);
        // From a non-zero byte the caret stays; one further on, F2 goes on to the next.
        putCaret(142, 3001);
        teksti(form)->setFocus();
        QTest::keyClick(teksti(form), Qt::Key_F2);
        verifyCaretOn(form, 4000, 190);
    }

    // A long run of zeros shows the progress window, whose Cancel stops the look and
    // leaves the caret where it was; let run, the look ends on the byte beyond as before.
    void longRunShowsProgressAndCancels()
    {
        const qint64 size = 20 * Chunk;
        app->openExisting(makeFile(QStringLiteral("long.bin"), size, {size - 1}));
        form->setSkipZeroProgressDelay(0);
        TForm6 *progress = app->windows->form6.get();
        putCaret(0, 0);
        QVERIFY(cancelledOnceShown(progress, [this] { QTest::mouseClick(kalozerob(form), Qt::LeftButton); }));
        verifyCaretOn(form, 0, 0);

        QTest::mouseClick(kalozerob(form), Qt::LeftButton);
        form->setSkipZeroProgressDelay(500);
        QVERIFY(!progress->isVisible());
        QCOMPARE(form->viewState().caretOffset, size - 1);
    }

    // Runs of zeros across 4 GiB are skipped to the byte beyond.
    void beyondFourGiB()
    {
        const qint64 size = 0x100000000LL + 0x1000;
        app->openExisting(makeFile(QStringLiteral("big.bin"), size, {0xffffff00LL, 0x100000123LL}));
        // The offset column is wider for offsets of nine digits.
        const int w = form->viewState().bytesPerRow;
        putCaret(0xffffff10LL / w, 0xffffff10LL);
        kalojzerotm(form)->trigger();
        verifyCaretOn(form, 0x100000123LL, 0x100000123LL / w);
        QCOMPARE(teksti(form)->charAt(teksti(form)->caretPosition()), QChar(u'Z'));
    }
};

QTEST_MAIN(TestSkipZero)
#include "tst_skip_zero.moc"
