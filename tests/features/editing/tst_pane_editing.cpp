// SPDX-License-Identifier: GPL-3.0-or-later
#include <QComboBox>
#include <QTest>
#include <fcntl.h>
#include <unistd.h>

#include "view/row_scroll_bar.h"
#include "support/form1_controls.h"
#include "support/edit_test_support.h"
#include "support/file_helpers.h"

using namespace EditTest;

class TestPaneEditing : public EditTestCase
{
    Q_OBJECT
private:
    // The working copy equals the original but for the given bytes.
    bool onlyChanged(const QList<QPair<qint64, uchar>> &changes) const
    {
        QByteArray expected = original;
        for (const auto &change : changes)
            expected[change.first] = char(change.second);
        const QByteArray actual = workingCopy();
        if (actual != expected) {
            for (qint64 i = 0; i < std::min(actual.size(), expected.size()); ++i) {
                if (actual[i] != expected[i])
                    qWarning("byte %lld is %02x, expected %02x", i, uchar(actual[i]), uchar(expected[i]));
            }
            return false;
        }
        return true;
    }

    qint64 first() const { return form->position() * bpr(); }

    void checkCaret(qint64 offset, int k)
    {
        const int onPage = int(offset - first());
        QCOMPARE(hextek(form)->selStart(), numberPos(onPage, bpr(), k));
        QCOMPARE(teksti(form)->selStart(), textPos(onPage, bpr()));
        QCOMPARE(form->viewState().caretOffset, offset);
        QCOMPARE(form->statusPanelText(), expectedStatusText(offset, original.size()));
    }

private slots:
    void init()
    {
        resetView(form, 455, 319);
    }

    // Hex, caret on the first digit of the byte 41: "F" makes it f1 and leaves the caret on
    // its second digit; "0" then makes it f0 and moves on to the next byte's first digit.
    void hexDigitsWalkThroughTheCells()
    {
        const int W = bpr();
        QByteArray content = AppFixture::counting(form->viewState().pageSize * 2);
        content[W + 1] = 0x41;
        open(QStringLiteral("hex.bin"), content);
        clickAt(hextek(form), numberPos(W + 1, W, 3));
        QTest::keyClick(hextek(form), 'F');
        QVERIFY(onlyChanged({{W + 1, 0xf1}}));
        QCOMPARE(hextek(form)->lineText(1).mid(3, 3), QStringLiteral("f1 "));
        QCOMPARE(teksti(form)->lineText(1).at(1), QChar(u'.'));
        QCOMPARE(hextek(form)->selStart(), numberPos(W + 1, W, 3) + 1);
        QCOMPARE(teksti(form)->selStart(), textPos(W + 1, W));
        QCOMPARE(form->statusPanelText(), expectedStatusText(W + 1, content.size()));
        QCOMPARE(form->documentState().modified, QByteArray("undryshu"));
        QTest::keyClick(hextek(form), '0');
        QVERIFY(onlyChanged({{W + 1, 0xf0}}));
        checkCaret(W + 2, 3);
        QVERIFY(hextek(form)->hasFocus());
    }

    // One digit typed over a cell in each base, and the keys each base refuses.
    void digitsOfEachBase_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("digit");
        QTest::addColumn<QChar>("key");
        QTest::addColumn<int>("stored"); // -1: refused
        QTest::addColumn<QString>("cell");
        QTest::newRow("Hex upper-case A") << "Hex" << 0x41 << 0 << QChar('A') << 0xa1 << "a1 ";
        QTest::newRow("Hex second digit") << "Hex" << 0x41 << 1 << QChar('c') << 0x4c << "4c ";
        QTest::newRow("Hex g refused") << "Hex" << 0x41 << 0 << QChar('g') << -1 << "41 ";
        QTest::newRow("Decimal 900 is 255") << "Decimal" << 200 << 0 << QChar('9') << 255 << "255 ";
        QTest::newRow("Decimal 274 is 255") << "Decimal" << 74 << 0 << QChar('2') << 255 << "255 ";
        QTest::newRow("Decimal 205") << "Decimal" << 255 << 1 << QChar('0') << 205 << "205 ";
        QTest::newRow("Decimal a refused") << "Decimal" << 200 << 0 << QChar('a') << -1 << "200 ";
        QTest::newRow("Octal 7 first stores 10") << "Octal" << 10 << 0 << QChar('7') << 10 << "012 ";
        QTest::newRow("Octal 3 first stores 202") << "Octal" << 10 << 0 << QChar('3') << 202 << "312 ";
        QTest::newRow("Octal 8 refused") << "Octal" << 10 << 2 << QChar('8') << -1 << "012 ";
        QTest::newRow("Octal 9 refused") << "Octal" << 10 << 2 << QChar('9') << -1 << "012 ";
        QTest::newRow("Binary 1") << "Binary" << 0 << 3 << QChar('1') << 16 << "00010000 ";
        QTest::newRow("Binary 2 refused") << "Binary" << 0 << 3 << QChar('2') << -1 << "00000000 ";
    }
    void digitsOfEachBase()
    {
        QFETCH(QString, base);
        QFETCH(int, value);
        QFETCH(int, digit);
        QFETCH(QChar, key);
        QFETCH(int, stored);
        QFETCH(QString, cell);
        chooseFromList(ndryshimic(form), base);
        const int W = bpr();
        const int k = cellWidthOf(base);
        QByteArray content = AppFixture::counting(form->viewState().pageSize);
        content[W + 2] = char(value);
        open(QStringLiteral("digit.bin"), content);
        const int at = numberPos(W + 2, W, k) + digit;
        clickAt(hextek(form), at);
        QTest::keyClick(hextek(form), key.toLatin1());
        QCOMPARE(hextek(form)->lineText(1).mid(2 * k, k), cell);
        if (stored < 0) {
            QVERIFY(onlyChanged({}));
            QCOMPARE(form->documentState().modified, QByteArray());
            QCOMPARE(hextek(form)->selStart(), at);
        } else {
            QVERIFY(onlyChanged({{W + 2, uchar(stored)}}));
            QCOMPARE(form->documentState().modified, QByteArray("undryshu"));
            // After a cell's last digit the caret passes the separator.
            QCOMPARE(hextek(form)->selStart(), digit == k - 2 ? at + 2 : at + 1);
        }
        const bool movedOn = stored >= 0 && digit == k - 2;
        QCOMPARE(form->statusPanelText(), expectedStatusText(W + 2 + (movedOn ? 1 : 0), content.size()));
    }

    // Typing all digits of a row's last byte writes it and leaves the caret on the next
    // row's first digit, where the next digit goes; in Binary the eighth digit ends the row.
    void typingThroughARowEnd_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("allOnes"); // the byte whose digits are all 1
        QTest::addColumn<int>("oneThenZeros"); // the byte 0 with its first digit 1
        QTest::newRow("Hex") << "Hex" << 0x11 << 0x10;
        QTest::newRow("Decimal") << "Decimal" << 111 << 100;
        QTest::newRow("Octal") << "Octal" << 0111 << 0100;
        QTest::newRow("Binary") << "Binary" << 0xff << 0x80;
    }
    void typingThroughARowEnd()
    {
        QFETCH(QString, base);
        QFETCH(int, allOnes);
        QFETCH(int, oneThenZeros);
        chooseFromList(ndryshimic(form), base);
        const int W = bpr();
        const int k = cellWidthOf(base);
        QByteArray content = AppFixture::counting(form->viewState().pageSize);
        content[W] = 0;
        open(QStringLiteral("rowend.bin"), content);
        clickAt(hextek(form), numberPos(W - 1, W, k));
        for (int i = 0; i < k - 1; ++i)
            QTest::keyClick(hextek(form), '1');
        QVERIFY(onlyChanged({{W - 1, uchar(allOnes)}}));
        checkCaret(W, k);
        QCOMPARE(hextek(form)->lineOf(hextek(form)->selStart()), 1);
        QTest::keyClick(hextek(form), '1');
        QVERIFY(onlyChanged({{W - 1, uchar(allOnes)}, {W, uchar(oneThenZeros)}}));
        QCOMPARE(hextek(form)->selStart(), hextek(form)->lineStart(1) + 1);
    }

    // Digits typed with Shift held (upper-case A-F) walk on through the cells as well.
    void shiftedDigitsWalkOn()
    {
        const int W = bpr();
        open(QStringLiteral("shift.bin"), AppFixture::counting(form->viewState().pageSize));
        clickAt(hextek(form), numberPos(3, W, 3));
        QTest::keyClick(hextek(form), 'F', Qt::ShiftModifier);
        QTest::keyClick(hextek(form), 'E', Qt::ShiftModifier);
        QTest::keyClick(hextek(form), 'D', Qt::ShiftModifier);
        QVERIFY(onlyChanged({{3, 0xfe}, {4, 0xd4}}));
        QCOMPARE(hextek(form)->selStart(), numberPos(4, W, 3) + 1);
    }

    // Typing across the page end: the page's last byte is written, and the next digit
    // scrolls one row and goes on at the byte after the old page.
    void typingAcrossThePageEnd_data()
    {
        QTest::addColumn<QString>("base");
        QTest::newRow("Hex") << "Hex";
        QTest::newRow("Decimal") << "Decimal";
        QTest::newRow("Octal") << "Octal";
        QTest::newRow("Binary") << "Binary";
    }
    void typingAcrossThePageEnd()
    {
        QFETCH(QString, base);
        chooseFromList(ndryshimic(form), base);
        const int W = bpr();
        const int k = cellWidthOf(base);
        const int page = form->viewState().pageSize;
        QByteArray content(page + 3 * W, '\0');
        open(QStringLiteral("pageend.bin"), content);
        clickAt(hextek(form), numberPos(page - 1, W, k));
        for (int i = 0; i < k - 1; ++i)
            QTest::keyClick(hextek(form), '1');
        const uchar ones = base == "Hex" ? 0x11 : base == "Decimal" ? 111 : base == "Octal" ? 0111 : 0xff;
        QVERIFY(onlyChanged({{page - 1, ones}}));
        // Past the page's last byte: its offset is the byte after the page.
        QCOMPARE(hextek(form)->selStart(), hextek(form)->endPosition());
        QCOMPARE(form->statusPanelText(), expectedStatusText(page, content.size()));
        QCOMPARE(form->position(), qint64(0));
        QTest::keyClick(hextek(form), '1');
        QCOMPARE(form->position(), qint64(1));
        QVERIFY(onlyChanged({{page - 1, ones}, {page, base == "Hex" ? 0x10 : base == "Decimal" ? 100 : base == "Octal" ? 0100 : 0x80}}));
    }

    // Right and Left across the page edges in both panes; at the end of the document
    // nothing scrolls.
    void rightAndLeftAcrossThePageEdges_data()
    {
        QTest::addColumn<bool>("inTextPane");
        QTest::newRow("number pane") << false;
        QTest::newRow("text pane") << true;
    }
    void rightAndLeftAcrossThePageEdges()
    {
        QFETCH(bool, inTextPane);
        const int W = bpr();
        const int page = form->viewState().pageSize;
        const QByteArray content = AppFixture::counting(page + 2 * W + 4);
        open(QStringLiteral("edges.bin"), content);
        PaneEdit *pane = inTextPane ? teksti(form) : hextek(form);
        // On the page's last byte (its last digit in the number pane).
        clickAt(pane, inTextPane ? textPos(page - 1, W) : numberPos(page - 1, W, 3) + 1);
        QTest::keyClick(pane, Qt::Key_Right);
        QCOMPARE(form->position(), qint64(0));
        QCOMPARE(pane->selStart(), pane->endPosition());
        QCOMPARE(form->statusPanelText(), expectedStatusText(page, content.size()));
        QTest::keyClick(pane, Qt::Key_Right);
        QCOMPARE(form->position(), qint64(1));
        checkCaret(page, 3);
        // Left from the first byte of a row lands on the last byte of the row above: in
        // the number pane on its last digit.
        QTest::keyClick(pane, Qt::Key_Left);
        QCOMPARE(form->position(), qint64(1));
        QCOMPARE(form->viewState().caretOffset, qint64(page - 1));
        QCOMPARE(form->statusPanelText(), expectedStatusText(page - 1, content.size()));
        QCOMPARE(pane->selStart(), inTextPane ? textPos(page - 1 - W, W) : numberPos(page - 1 - W, W, 3) + 1);
        // Left from the page's first byte scrolls up and lands on the last byte of the row
        // that came into view.
        clickAt(pane, 0);
        QCOMPARE(form->viewState().caretOffset, qint64(W));
        QTest::keyClick(pane, Qt::Key_Left);
        QCOMPARE(form->position(), qint64(0));
        QCOMPARE(form->viewState().caretOffset, qint64(W - 1));
        QCOMPARE(pane->selStart(), inTextPane ? textPos(W - 1, W) : numberPos(W - 1, W, 3) + 1);
        QCOMPARE(form->statusPanelText(), expectedStatusText(W - 1, content.size()));
        // At the end of the document.
        form->setPosition(form->scrollMaximum());
        const int last = int(content.size() - 1 - first());
        clickAt(pane, inTextPane ? textPos(last, W) : numberPos(last, W, 3) + 1);
        const qint64 position = form->position();
        keys(pane, Qt::Key_Right, 3);
        QCOMPARE(form->position(), position);
        QCOMPARE(pane->selStart(), pane->endPosition());
        QCOMPARE(form->statusPanelText(), expectedStatusText(content.size(), content.size()));
        QTest::keyClick(pane, '7');
        QVERIFY(onlyChanged({}));
    }

    // Up on the top row and Down on the bottom row scroll one row and keep the column; at
    // the ends of the document they do not scroll.
    void upAndDownAtTheEdges_data()
    {
        QTest::addColumn<bool>("inTextPane");
        QTest::newRow("number pane") << false;
        QTest::newRow("text pane") << true;
    }
    void upAndDownAtTheEdges()
    {
        QFETCH(bool, inTextPane);
        const int W = bpr();
        const int rows = form->viewState().rowsPerPage;
        const QByteArray content = AppFixture::counting(form->viewState().pageSize + 2 * W);
        open(QStringLiteral("updown.bin"), content);
        PaneEdit *pane = inTextPane ? teksti(form) : hextek(form);
        auto at = [&](int onPage) { return inTextPane ? textPos(onPage, W) : numberPos(onPage, W, 3); };
        clickAt(pane, at((rows - 2) * W + 2));
        QTest::keyClick(pane, Qt::Key_Down);
        QCOMPARE(form->position(), qint64(0));
        QCOMPARE(form->viewState().caretOffset, qint64((rows - 1) * W + 2));
        QTest::keyClick(pane, Qt::Key_Down);
        QCOMPARE(form->position(), qint64(1));
        checkCaret(rows * W + 2, 3);
        QTest::keyClick(pane, Qt::Key_Down);
        QCOMPARE(form->position(), qint64(2));
        checkCaret((rows + 1) * W + 2, 3);
        // The maximum: Down changes no row.
        QTest::keyClick(pane, Qt::Key_Down);
        QCOMPARE(form->position(), qint64(2));
        QCOMPARE(form->viewState().caretOffset, qint64((rows + 1) * W + 2));
        // Up from the top row.
        clickAt(pane, at(2));
        QTest::keyClick(pane, Qt::Key_Up);
        QCOMPARE(form->position(), qint64(1));
        checkCaret(W + 2, 3);
        QTest::keyClick(pane, Qt::Key_Up);
        QCOMPARE(form->position(), qint64(0));
        checkCaret(2, 3);
        QTest::keyClick(pane, Qt::Key_Up);
        QCOMPARE(form->position(), qint64(0));
        checkCaret(2, 3);
    }

    // Left over a separator or a row break lands on the last digit of the byte before.
    void leftOverSeparators()
    {
        const int W = bpr();
        open(QStringLiteral("left.bin"), AppFixture::counting(form->viewState().pageSize));
        clickAt(hextek(form), numberPos(3, W, 3));
        QTest::keyClick(hextek(form), Qt::Key_Left);
        QCOMPARE(hextek(form)->selStart(), numberPos(2, W, 3) + 1);
        QCOMPARE(form->statusPanelText(), expectedStatusText(2, form->viewState().pageSize));
        QTest::keyClick(hextek(form), Qt::Key_Left);
        QCOMPARE(hextek(form)->selStart(), numberPos(2, W, 3));
        QCOMPARE(form->viewState().caretOffset, qint64(2));
        clickAt(hextek(form), numberPos(2 * W, W, 3));
        QTest::keyClick(hextek(form), Qt::Key_Left);
        QCOMPARE(hextek(form)->selStart(), numberPos(2 * W - 1, W, 3) + 1);
        QCOMPARE(form->viewState().caretOffset, qint64(2 * W - 1));
        // Right from a last digit passes the separator.
        QTest::keyClick(hextek(form), Qt::Key_Right);
        QCOMPARE(hextek(form)->selStart(), numberPos(2 * W, W, 3));
        QCOMPARE(form->viewState().caretOffset, qint64(2 * W));
    }

    // Typing over a selection changes only its first digit or character.
    void typingOverASelection_data()
    {
        QTest::addColumn<bool>("inTextPane");
        QTest::newRow("number pane") << false;
        QTest::newRow("text pane") << true;
    }
    void typingOverASelection()
    {
        QFETCH(bool, inTextPane);
        const int W = bpr();
        open(QStringLiteral("over.bin"), AppFixture::counting(form->viewState().pageSize));
        if (inTextPane) {
            drag(teksti(form), textPos(4, W), textPos(7, W));
            QTest::keyClick(teksti(form), 'Z');
            QVERIFY(onlyChanged({{4, 'Z'}}));
            QCOMPARE(teksti(form)->selStart(), textPos(5, W));
            QCOMPARE(teksti(form)->selLength(), 0);
        } else {
            drag(hextek(form), numberPos(4, W, 3), numberPos(7, W, 3));
            QCOMPARE(form->viewState().selectionLength, qint64(3));
            QTest::keyClick(hextek(form), '7');
            QVERIFY(onlyChanged({{4, 0x74}}));
            QCOMPARE(hextek(form)->selStart(), numberPos(4, W, 3) + 1);
            QCOMPARE(hextek(form)->selLength(), 0);
        }
        QCOMPARE(form->viewState().selectionLength, qint64(0));
        QCOMPARE(teksti(form)->selLength(), 0);
        QCOMPARE(hextek(form)->selLength(), 0);
    }

    // The text pane: every typed character overwrites one byte and moves on, control
    // characters included; Delete writes nothing and the panes keep every character.
    void typingInTheTextPane()
    {
        const int W = bpr();
        open(QStringLiteral("text.bin"), AppFixture::counting(form->viewState().pageSize + W));
        clickAt(teksti(form), textPos(W, W));
        QTest::keyClick(teksti(form), 'A');
        QTest::keyClick(teksti(form), 'B');
        QVERIFY(onlyChanged({{W, 0x41}, {W + 1, 0x42}}));
        checkCaret(W + 2, 3);
        QCOMPARE(teksti(form)->lineText(1).left(2), QStringLiteral("AB"));
        QCOMPARE(hextek(form)->lineText(1).left(6), QStringLiteral("41 42 "));
        QCOMPARE(form->documentState().modified, QByteArray("undryshu"));
        QTest::keyClick(teksti(form), Qt::Key_Backspace);
        QTest::keyClick(teksti(form), Qt::Key_Return);
        QVERIFY(onlyChanged({{W, 0x41}, {W + 1, 0x42}, {W + 2, 0x08}, {W + 3, 0x0d}}));
        checkCaret(W + 4, 3);
        const QString numbers = hextek(form)->toPlainText();
        const QString text = teksti(form)->toPlainText();
        QTest::keyClick(teksti(form), Qt::Key_Delete);
        QVERIFY(onlyChanged({{W, 0x41}, {W + 1, 0x42}, {W + 2, 0x08}, {W + 3, 0x0d}}));
        QCOMPARE(teksti(form)->toPlainText(), text);
        QCOMPARE(hextek(form)->toPlainText(), numbers);
        checkCaret(W + 4, 3);

        // The last byte of a full row: the caret goes on to the next row's start.
        clickAt(teksti(form), textPos(2 * W - 1, W));
        QTest::keyClick(teksti(form), 'z');
        QVERIFY(onlyChanged({{W, 0x41}, {W + 1, 0x42}, {W + 2, 0x08}, {W + 3, 0x0d}, {2 * W - 1, 'z'}}));
        checkCaret(2 * W, 3);
        QCOMPARE(teksti(form)->selStart(), teksti(form)->lineStart(2));
    }

    // Past the page's last character typing scrolls one row and goes on.
    void textPaneTypesOnPastThePageEnd()
    {
        const int W = bpr();
        const int page = form->viewState().pageSize;
        open(QStringLiteral("textend.bin"), AppFixture::counting(page + W));
        clickAt(teksti(form), textPos(page - 1, W));
        QTest::keyClick(teksti(form), 'x');
        QCOMPARE(teksti(form)->selStart(), teksti(form)->endPosition());
        QCOMPARE(form->statusPanelText(), expectedStatusText(page, page + W));
        QCOMPARE(form->position(), qint64(0));
        QTest::keyClick(teksti(form), 'y');
        QVERIFY(onlyChanged({{page - 1, 'x'}, {page, 'y'}}));
        QCOMPARE(form->position(), qint64(1));
        checkCaret(page + 1, 3);
    }

    // Delete and Backspace in the number pane write nothing and leave the pane whole.
    void numberPaneDeleteAndBackspace()
    {
        const int W = bpr();
        open(QStringLiteral("delete.bin"), AppFixture::counting(form->viewState().pageSize));
        clickAt(hextek(form), numberPos(W + 3, W, 3));
        const QString numbers = hextek(form)->toPlainText();
        const QString text = teksti(form)->toPlainText();
        QTest::keyClick(hextek(form), Qt::Key_Delete);
        QTest::keyClick(hextek(form), Qt::Key_Backspace);
        QVERIFY(onlyChanged({}));
        QCOMPARE(hextek(form)->toPlainText(), numbers);
        QCOMPARE(teksti(form)->toPlainText(), text);
        QCOMPARE(hextek(form)->selStart(), numberPos(W + 3, W, 3));
        QCOMPARE(form->documentState().modified, QByteArray());
    }

    // A write the working copy refuses is reported; the document is not marked modified
    // and the panes show the byte as it is.
    void failedWriteIsReported_data()
    {
        QTest::addColumn<bool>("inTextPane");
        QTest::newRow("number pane") << false;
        QTest::newRow("text pane") << true;
    }
    void failedWriteIsReported()
    {
        QFETCH(bool, inTextPane);
        const int W = bpr();
        open(QStringLiteral("readonly.bin"), AppFixture::counting(form->viewState().pageSize));
        const int fd = descriptorOpenOn(path + QStringLiteral(".temp"));
        QVERIFY(fd >= 0);
        QVERIFY(reopenAs(fd, path + QStringLiteral(".temp"), O_RDONLY));
        const QString numbers = hextek(form)->toPlainText();
        if (inTextPane) {
            clickAt(teksti(form), textPos(W, W));
            QTest::keyClick(teksti(form), 'Q');
        } else {
            clickAt(hextek(form), numberPos(W, W, 3));
            QTest::keyClick(hextek(form), 'e');
        }
        QCOMPARE(app->services.messages.size(), 1);
        const ScriptedUserServices::Message message = app->services.messages.first();
        QVERIFY2(message.text.startsWith(QStringLiteral("Cannot write ") + path + QStringLiteral(".temp")),
                 qPrintable(message.text));
        QCOMPARE(message.caption, QStringLiteral("Morvanex"));
        QCOMPARE(message.icon, UserServices::Icon::Error);
        QCOMPARE(form->documentState().modified, QByteArray());
        QVERIFY(onlyChanged({}));
        QCOMPARE(hextek(form)->toPlainText(), numbers);
        // Give the document its read-write descriptor back.
        QVERIFY(reopenAs(fd, path + QStringLiteral(".temp"), O_RDWR));
    }
};

QTEST_MAIN(TestPaneEditing)
#include "tst_pane_editing.moc"
