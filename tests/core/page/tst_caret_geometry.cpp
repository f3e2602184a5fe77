// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>
#include <limits>

#include "core/page/caret_geometry.h"
#include "core/page/pane_geometry.h"

using namespace CaretGeometry;


namespace {

// The lines of a page of `count` bytes of value v in a base, rows of bytesPerRow, joined
// by '\n' as the panes hold them.
QString numberPage(qint64 count, int bytesPerRow, Base base)
{
    // Only the layout matters here: each cell is the digit count of the base in zeros plus one
    // space, so a Hex cell takes 3 positions and a Binary one 9.
    QString out;
    for (qint64 k = 0; k < count; ++k) {
        // The break goes in before the first cell of a new row, so the last row ends with its
        // separator and has no '\n' after it.
        if (k > 0 && k % bytesPerRow == 0)
            out += QLatin1Char('\n');
        out += QString(cellWidth(base) - 1, QLatin1Char('0')) + QLatin1Char(' ');
    }
    return out;
}

// The character at the position itself is not counted, so a row's own '\n' still belongs to the
// row it ends.
qint64 rowOf(const QString &text, qint64 position)
{
    return text.left(position).count(QLatin1Char('\n'));
}

} // namespace

// Checks the arithmetic that ties three kinds of numbers together: positions in the number pane,
// positions in the text pane and byte offsets in the document. Both panes spend one position on
// each row break, whatever the cell width, so the conversions need the row as well as the
// position. Qt Test runs a slot once for each row of the table its `_data` partner fills, and a
// fetched name and type must match the column's.
class TestCaretGeometry : public QObject
{
    Q_OBJECT
private slots:
    // Every digit and separator of a number pane page maps onto the text position of its
    // own byte, and back onto the cell's first digit; checked against a page text.
    void positionsMapByteForByte_data()
    {
        QTest::addColumn<Base>("base");
        QTest::newRow("Hex") << Base::Hex;
        QTest::newRow("Decimal") << Base::Decimal;
        QTest::newRow("Octal") << Base::Octal;
        QTest::newRow("Binary") << Base::Binary;
    }
    void positionsMapByteForByte()
    {
        QFETCH(Base, base);
        // Seven differs from the width of every cell (3, 4 or 9), so mixing up the two numbers
        // would change the results.
        const int bpr = 7;
        const int k = cellWidth(base);
        const qint64 count = 7 * 3 + 4; // a short last row
        const QString numbers = numberPage(count, bpr, base);
        for (qint64 index = 0; index < count; ++index) {
            // In Hex, byte 8 is the second of row 1: a row takes 7 * 3 + 1 = 22 positions, so its
            // cell starts at 22 + 3 = 25. In the text pane it is at 8 + 1 = 9, one break having
            // gone before it.
            const qint64 cellStart = PaneGeometry::numberPosition(index, bpr, k);
            const qint64 textPos = PaneGeometry::textPosition(index, bpr);
            const qint64 row = index / bpr;
            QCOMPARE(rowOf(numbers, cellStart), row);
            QCOMPARE(numbers.at(cellStart + k - 1), QLatin1Char(' '));
            for (int i = 0; i < k; ++i)
                QCOMPARE(numberToText(cellStart + i, row, k), textPos);
            // The way back lands on the first digit whichever position of the cell was mapped: for
            // byte 8 in Hex, 1 + (9 - 1) * 3 = 25.
            QCOMPARE(textToNumber(textPos, row, k), cellStart);
            // Taking the row off the text position removes the breaks before it: 1000 + 9 - 1 =
            // 1008 for byte 8.
            QCOMPARE(textOffset(1000, textPos, row), 1000 + index);
        }
        // The row break maps onto the text pane's row break, which counts as the next
        // row's first byte.
        const qint64 breakPos = rowBreakColumn(bpr, k);
        // In Hex the first row's cells fill positions 0 to 20 and the break is at 21, which must
        // map to 7, the break's place in the text pane.
        QCOMPARE(numbers.at(breakPos), QLatin1Char('\n'));
        QCOMPARE(numberToText(breakPos, 0, k), qint64(bpr));
        QCOMPARE(textOffset(0, bpr, 0), qint64(bpr));
    }

    // A click in the number pane stands for the byte of its cell; on a cell's separator or
    // at the row's end, for the byte after it. 16 bytes a row from offset 1000.
    void numberOffset_data()
    {
        // Columns count from the start of the row and rows from the top of the page. The values
        // are wrapped in qint64 because a table row must supply exactly the type of its column.
        QTest::addColumn<Base>("base");
        QTest::addColumn<qint64>("column");
        QTest::addColumn<qint64>("row");
        QTest::addColumn<qint64>("offset");
        QTest::newRow("hex, first digit") << Base::Hex << qint64(0) << qint64(0) << qint64(1000);
        QTest::newRow("hex, second digit") << Base::Hex << qint64(1) << qint64(0) << qint64(1000);
        // Column 2 is past both digits of cell 0, so the click counts for byte 1.
        QTest::newRow("hex, separator") << Base::Hex << qint64(2) << qint64(0) << qint64(1001);
        // The last separator and the row end beside it give the same offset, the first byte of the
        // next row; the row end must not add a further byte.
        QTest::newRow("hex, last separator") << Base::Hex << qint64(47) << qint64(0) << qint64(1016);
        QTest::newRow("hex, row end") << Base::Hex << qint64(48) << qint64(0) << qint64(1016);
        // Two rows of 16 bytes, then column 4, a digit of cell 1: 1000 + 32 + 1.
        QTest::newRow("hex, third row") << Base::Hex << qint64(4) << qint64(2) << qint64(1033);
        QTest::newRow("binary, separator") << Base::Binary << qint64(8) << qint64(1) << qint64(1017);
        QTest::newRow("decimal, last digit") << Base::Decimal << qint64(6) << qint64(0) << qint64(1001);
    }
    void numberOffset()
    {
        QFETCH(Base, base);
        QFETCH(qint64, column);
        QFETCH(qint64, row);
        QFETCH(qint64, offset);
        // The namespace has to be spelled out: inside the class the plain name finds this slot
        // first, which hides the function under test.
        QCOMPARE(CaretGeometry::numberOffset(1000, column, row, 16, cellWidth(base)), offset);
    }

    // `row` is the row in which the selection starts and `breaks` the number of '\n' inside it.
    // Both have to be taken off before dividing by the cell width and put back afterwards, as a
    // break is one position wide in either pane.
    void mirrorsSelections_data()
    {
        QTest::addColumn<Base>("base");
        QTest::addColumn<qint64>("numberStart");
        QTest::addColumn<qint64>("numberLength");
        QTest::addColumn<qint64>("row");
        QTest::addColumn<qint64>("breaks");
        QTest::addColumn<qint64>("textStart");
        QTest::addColumn<qint64>("textLength");
        // 16 bytes a row. Hex: a row is 48 positions and a break.
        QTest::newRow("two whole hex cells") << Base::Hex << qint64(0) << qint64(6) << qint64(0)
                                             << qint64(0) << qint64(0) << qint64(2);
        // Five positions hold one cell with its separator and two bare digits; the second cell is
        // not counted without its separator, so one byte is selected.
        QTest::newRow("hex cells without the last separator") << Base::Hex << qint64(0) << qint64(5)
                                                              << qint64(0) << qint64(0) << qint64(0) << qint64(1);
        // Position 4 is the second digit of cell 1, and the selection starts at that cell's byte.
        QTest::newRow("from a second digit") << Base::Hex << qint64(4) << qint64(6) << qint64(0)
                                             << qint64(0) << qint64(1) << qint64(2);
        // 48 positions of cells give 16 bytes, and the break adds one position in the text pane
        // too: 17.
        QTest::newRow("a whole row and its break") << Base::Hex << qint64(0) << qint64(49) << qint64(0)
                                                   << qint64(1) << qint64(0) << qint64(17);
        // Position 94 is column 45 of row 1, the last cell there, hence 17 + 15 = 32 in the text.
        // The length is that cell, the break and two more cells, which makes 1 + 1 + 2 = 4.
        QTest::newRow("across a break, second row") << Base::Hex << qint64(49 + 45) << qint64(3 + 1 + 6)
                                                    << qint64(1) << qint64(1) << qint64(17 + 15) << qint64(4);
        QTest::newRow("decimal cells") << Base::Decimal << qint64(8) << qint64(12) << qint64(0)
                                       << qint64(0) << qint64(2) << qint64(3);
        QTest::newRow("binary cell") << Base::Binary << qint64(9) << qint64(9) << qint64(0)
                                     << qint64(0) << qint64(1) << qint64(1);
    }
    void mirrorsSelections()
    {
        QFETCH(Base, base);
        QFETCH(qint64, numberStart);
        QFETCH(qint64, numberLength);
        QFETCH(qint64, row);
        QFETCH(qint64, breaks);
        QFETCH(qint64, textStart);
        QFETCH(qint64, textLength);
        const int k = cellWidth(base);
        const Span text = numberSelectionToText(numberStart, row, numberLength, breaks, k);
        // The parentheses keep the comma inside the braces from being read as a separator of macro
        // arguments.
        QCOMPARE(text, (Span{textStart, textLength}));
        // Back again: whole cells with their separators.
        const Span cells = textSelectionToNumber(text.start, row, text.length, breaks, k);
        // The result need not be the selection begun with: a start at 4 comes back as 3, and a
        // length of 5 as 3. The case across a break does return exactly: 1 + (32 - 1) * 3 = 94,
        // with length 1 + (4 - 1) * 3 = 10.
        QCOMPARE(cells.start, row + (textStart - row) * k);
        QCOMPARE(cells.length, breaks + (textLength - breaks) * k);
    }

    // A caret can be typed at only if a digit or character of a byte is there; the end of the text
    // and an empty page are refused.
    void editableCarets()
    {
        // "00 01 " : the last digit of the last byte is at 4, its separator at 5.
        QVERIFY(numberCaretEditable(4, 6, 1));
        QVERIFY(!numberCaretEditable(5, 6, 1));
        QVERIFY(!numberCaretEditable(6, 6, 1));
        QVERIFY(!numberCaretEditable(0, 0, 0));
        // "AB" : the last character at 1.
        QVERIFY(textCaretEditable(1, 2, 1));
        QVERIFY(!textCaretEditable(2, 2, 1));
        QVERIFY(!textCaretEditable(0, 0, 0));
    }

    // `forward` and `back` are the steps from a column to the nearest resting place in that
    // direction, 0 if the caret may stay. `lineLength` leaves out the break, so a column equal to
    // it is the row's end.
    void restingPlaces_data()
    {
        QTest::addColumn<Base>("base");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("lineLength");
        QTest::addColumn<int>("forward");
        QTest::addColumn<int>("back");
        // 4 bytes a row; Hex rows are 12 positions, the break at 12.
        QTest::newRow("hex first digit") << Base::Hex << 3 << 12 << 0 << 0;
        QTest::newRow("hex second digit") << Base::Hex << 4 << 12 << 0 << 0;
        // From the separator at 5, one step leads on to the next cell's first digit at 6, or back
        // to the last digit at 4.
        QTest::newRow("hex separator") << Base::Hex << 5 << 12 << 1 << -1;
        // Forward it takes two steps, over the separator and over the break, to reach the next
        // row's first digit.
        QTest::newRow("hex last separator") << Base::Hex << 11 << 12 << 2 << -1;
        // Going back from the break skips the separator as well, from 12 to the digit at 10.
        QTest::newRow("hex row break") << Base::Hex << 12 << 12 << 1 << -2;
        // A row of 6 positions is short of the full 12, so no row follows it, and the caret may
        // rest at its end, behind the last byte.
        QTest::newRow("hex end of a short row") << Base::Hex << 6 << 6 << 0 << 0;
        // The same separator as in a full row's middle, but the step forward leads to the end of
        // the text, not to a digit.
        QTest::newRow("hex last separator of a short row") << Base::Hex << 5 << 6 << 1 << -1;
        QTest::newRow("decimal third digit") << Base::Decimal << 6 << 16 << 0 << 0;
        QTest::newRow("decimal separator") << Base::Decimal << 7 << 16 << 1 << -1;
        QTest::newRow("decimal row break") << Base::Decimal << 16 << 16 << 1 << -2;
        QTest::newRow("binary eighth digit") << Base::Binary << 16 << 36 << 0 << 0;
        QTest::newRow("binary last separator") << Base::Binary << 35 << 36 << 2 << -1;
    }
    void restingPlaces()
    {
        QFETCH(Base, base);
        QFETCH(int, column);
        QFETCH(int, lineLength);
        QFETCH(int, forward);
        QFETCH(int, back);
        // The last argument is the bytes per row; times the cell width it tells a full row's end,
        // where the caret must move on, from a short row's end, where it may stay.
        QCOMPARE(numberRestForward(column, lineLength, cellWidth(base), 4), forward);
        QCOMPARE(numberRestBack(column, lineLength, cellWidth(base), 4), back);
    }

    // Text cells have no separator, so with 4 bytes a row the break at column 4 is the only place
    // to leave, by one step either way.
    void textRestingPlaces()
    {
        QCOMPARE(textRestForward(3, 4), 0);
        QCOMPARE(textRestForward(4, 4), 1);
        QCOMPARE(textRestBack(4, 4), -1);
        QCOMPARE(textRestBack(3, 4), 0);
    }

    // `line` is a row as the pane shows it and `column` the caret in it. The edit gives the cell's
    // index in the row and the whole new byte, the typed digit put in among those already there.
    void typedDigits_data()
    {
        QTest::addColumn<Base>("base");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QChar>("key");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("value"); // -1: refused
        QTest::newRow("hex F over 4") << Base::Hex << "41 42 " << 0 << QChar('F') << 0 << 0xf1;
        QTest::newRow("hex 0 over 1") << Base::Hex << "f1 42 " << 1 << QChar('0') << 0 << 0xf0;
        // Column 4 is the second digit of cell 1, so 42 becomes 4a; lower-case digits count as
        // well.
        QTest::newRow("hex second cell") << Base::Hex << "41 42 " << 4 << QChar('a') << 1 << 0x4a;
        QTest::newRow("hex g refused") << Base::Hex << "41 42 " << 0 << QChar('g') << 0 << -1;
        QTest::newRow("hex on separator") << Base::Hex << "41 42 " << 2 << QChar('1') << 0 << -1;
        QTest::newRow("hex past the end") << Base::Hex << "41 42 " << 6 << QChar('1') << 0 << -1;
        // A decimal cell can show more than a byte holds: 9 over the first digit of 200 makes 900,
        // which is held at 255.
        QTest::newRow("decimal 900 is 255") << Base::Decimal << "200 " << 0 << QChar('9') << 0 << 255;
        QTest::newRow("decimal 300 is 255") << Base::Decimal << "200 " << 0 << QChar('3') << 0 << 255;
        QTest::newRow("decimal 256 is 255") << Base::Decimal << "250 " << 2 << QChar('6') << 0 << 255;
        QTest::newRow("decimal 255") << Base::Decimal << "250 " << 2 << QChar('5') << 0 << 255;
        QTest::newRow("decimal letter") << Base::Decimal << "200 " << 0 << QChar('a') << 0 << -1;
        // Octal does not go to the maximum as Decimal does: 7 over the first digit of 012 would
        // make 458, and the result is 10, the other two digits with a first digit of 0.
        QTest::newRow("octal 7 first") << Base::Octal << "012 " << 0 << QChar('7') << 0 << 10;
        // A first digit of 3 still fits: 3 * 64 + 10 = 202.
        QTest::newRow("octal 3 first") << Base::Octal << "012 " << 0 << QChar('3') << 0 << 202;
        QTest::newRow("octal 8") << Base::Octal << "012 " << 2 << QChar('8') << 0 << -1;
        QTest::newRow("binary 1") << Base::Binary << "00000000 " << 7 << QChar('1') << 0 << 1;
        QTest::newRow("binary 2") << Base::Binary << "00000000 " << 7 << QChar('2') << 0 << -1;
        QTest::newRow("binary separator") << Base::Binary << "00000000 " << 8 << QChar('1') << 0 << -1;
    }
    void typedDigits()
    {
        QFETCH(Base, base);
        QFETCH(QString, line);
        QFETCH(int, column);
        QFETCH(QChar, key);
        QFETCH(int, cell);
        QFETCH(int, value);
        const std::optional<CellEdit> edit = typeDigit(line, column, base, key);
        // A refused key gives no edit at all, so `cell` has no meaning in the rows whose value is
        // -1.
        QCOMPARE(edit.has_value(), value >= 0);
        if (edit) {
            QCOMPARE(edit->cell, qint64(cell));
            QCOMPARE(int(edit->value), value);
        }
    }

    // Typing the three digits of a value over any byte, digit after digit as the pane
    // redraws the cell in between, gives that value, in Decimal and in Octal.
    void threeDigitsGiveTheirValue_data()
    {
        QTest::addColumn<Base>("base");
        QTest::addColumn<QString>("typed");
        for (const char *typed : {"200", "255", "000", "099", "199", "249", "250", "254", "128", "056"})
            QTest::addRow("decimal %s", typed) << Base::Decimal << QString::fromLatin1(typed);
        for (const char *typed : {"377", "200", "000", "077", "177", "370", "300", "007"})
            QTest::addRow("octal %s", typed) << Base::Octal << QString::fromLatin1(typed);
    }
    void threeDigitsGiveTheirValue()
    {
        QFETCH(Base, base);
        QFETCH(QString, typed);
        const int radix = base == Base::Decimal ? 10 : 8;
        const int wanted = typed.toInt(nullptr, radix);
        // Every starting byte is tried, because the old digits still count in the steps between.
        // In Decimal, 250 over 199 first makes 299, held at 255, then 255 again, then 250.
        for (int old = 0; old < 256; ++old) {
            int byte = old;
            for (int digit = 0; digit < 3; ++digit) {
                // The cell is drawn anew from the last result, padded to three digits, since a
                // value held at 255 changes digits that were not typed. With a single cell in the
                // line, the digit's number is also its column.
                const QString line = QStringLiteral("%1 ").arg(byte, 3, radix, QLatin1Char('0'));
                const std::optional<CellEdit> edit = typeDigit(line, digit, base, typed[digit]);
                QVERIFY(edit);
                byte = edit->value;
            }
            QVERIFY2(byte == wanted, qPrintable(QStringLiteral("%1 typed over %2 gave %3")
                                                    .arg(typed).arg(old).arg(byte)));
        }
    }

    // The steps the user sees: 2 over 074 shows 255, then 205, then 200.
    void decimalStepsOver74()
    {
        // 2 over the first digit makes 274, more than a byte holds, so the cell goes to 255.
        const std::optional<CellEdit> first = typeDigit("074 ", 0, Base::Decimal, QChar('2'));
        QVERIFY(first);
        QCOMPARE(int(first->value), 255);
        // The line is the cell redrawn from the step before; without the redraw the 0 would go
        // into 274 and not into 255.
        const std::optional<CellEdit> second = typeDigit("255 ", 1, Base::Decimal, QChar('0'));
        QVERIFY(second);
        QCOMPARE(int(second->value), 205);
        const std::optional<CellEdit> third = typeDigit("205 ", 2, Base::Decimal, QChar('0'));
        QVERIFY(third);
        QCOMPARE(int(third->value), 200);
    }

    // The character's code is cut to its low 8 bits: 0x20ac leaves 0xac, while codes up to 0xff,
    // control characters included, stay as they are.
    void typedBytes()
    {
        QCOMPARE(typedByte(QChar('A')), uchar(0x41));
        QCOMPARE(typedByte(QChar(0xe9)), uchar(0xe9));
        QCOMPARE(typedByte(QChar(0x20ac)), uchar(0xac));
        QCOMPARE(typedByte(QChar('\b')), uchar(0x08));
    }

    // A selection's record is its first byte and its length, whichever way it was made;
    // the ends come back from the record with the anchor where it was begun. An anchor
    // that is no end of the record (a selection made by program) counts as the first byte.
    void selectionRecords_data()
    {
        QTest::addColumn<qint64>("anchor");
        QTest::addColumn<qint64>("caret");
        QTest::addColumn<qint64>("caretOffset");
        QTest::addColumn<qint64>("selectionLength");
        QTest::newRow("nothing selected") << qint64(105) << qint64(105) << qint64(105) << qint64(0);
        QTest::newRow("forwards") << qint64(102) << qint64(105) << qint64(102) << qint64(3);
        // The caret is the lower end here, so the record starts at 111 and holds 115 - 111 = 4
        // bytes; the direction itself is not in the record.
        QTest::newRow("backwards") << qint64(115) << qint64(111) << qint64(111) << qint64(4);
        QTest::newRow("to the document's start") << qint64(630) << qint64(0) << qint64(0) << qint64(630);
    }
    void selectionRecords()
    {
        QFETCH(qint64, anchor);
        QFETCH(qint64, caret);
        QFETCH(qint64, caretOffset);
        QFETCH(qint64, selectionLength);
        const SelectionRecord record = recordOf({anchor, caret});
        QCOMPARE(record.caretOffset, caretOffset);
        QCOMPARE(record.selectionLength, selectionLength);
        QCOMPARE(record.empty, selectionLength == 0);
        const SelectionEnds ends{anchor, caret};
        // The anchor decides the direction: if it is the record's first byte the caret goes to the
        // far end, and if it is the far end the caret goes to the first byte.
        QCOMPARE(endsOf(caretOffset, selectionLength, anchor), ends);
        // A stale anchor: the selection runs forwards from its first byte.
        const SelectionEnds forwards{caretOffset, caretOffset + selectionLength};
        // Seven past the far end is neither end of the record, also when the length is 0.
        QCOMPARE(endsOf(caretOffset, selectionLength, caretOffset + selectionLength + 7), forwards);
    }

    // The part of a selection on the page, in both panes: the lower end on its byte's
    // first character, the upper end after the last selected cell with its separator, the
    // pane's anchor on the anchor's side. 10 bytes a row; the page shows 30 bytes from 100.
    void selectionsOnThePage_data()
    {
        // Offsets are document bytes with the upper end exclusive; pane values are positions on
        // the page. A row takes 11 positions in text, 31 in Hex and 91 in Binary, its break
        // included.
        QTest::addColumn<qint64>("anchor");
        QTest::addColumn<qint64>("caret");
        QTest::addColumn<int>("cellWidth");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<qint64>("paneAnchor");
        QTest::addColumn<qint64>("paneCaret");
        QTest::newRow("text, on the page") << qint64(102) << qint64(105) << 1 << true << qint64(2) << qint64(5);
        QTest::newRow("hex, whole cells") << qint64(102) << qint64(105) << 3 << true << qint64(6) << qint64(15);
        QTest::newRow("hex, backwards") << qint64(105) << qint64(102) << 3 << true << qint64(15) << qint64(6);
        // The upper end stays at the end of its row: after byte 119 it is 19 + 1 + 1 = 21, the
        // break, and not 22, where the next row starts.
        QTest::newRow("text, up to a row end") << qint64(115) << qint64(120) << 1 << true << qint64(16) << qint64(21);
        QTest::newRow("hex, up to a row end") << qint64(115) << qint64(120) << 3 << true << qint64(46) << qint64(61);
        QTest::newRow("text, from a row start back") << qint64(120) << qint64(112) << 1 << true << qint64(21) << qint64(13);
        QTest::newRow("text, anchor above the page") << qint64(40) << qint64(113) << 1 << true << qint64(0) << qint64(14);
        // The anchor is held at the page's start, and the caret stands after the cell of byte 111:
        // 11 * 3 + 1 + 3 = 37.
        QTest::newRow("hex, anchor above, caret back up") << qint64(40) << qint64(112) << 3 << true << qint64(0) << qint64(37);
        // An end below the page is held at the end of its text, 30 * 9 + 2 breaks = 272; the caret
        // is at 25 * 9 + 2 = 227.
        QTest::newRow("binary, anchor below the page") << qint64(500) << qint64(125) << 9 << true << qint64(272) << qint64(227);
        QTest::newRow("text, anchor below, caret above") << qint64(500) << qint64(60) << 1 << true << qint64(32) << qint64(0);
        // The upper end is exclusive, so a selection up to 100 holds no byte of a page that starts
        // there; one from 130 likewise starts just after the last byte shown.
        QTest::newRow("wholly above") << qint64(40) << qint64(100) << 1 << false << qint64(0) << qint64(0);
        QTest::newRow("wholly below") << qint64(130) << qint64(140) << 3 << false << qint64(0) << qint64(0);
        QTest::newRow("nothing selected") << qint64(110) << qint64(110) << 1 << false << qint64(0) << qint64(0);
    }
    void selectionsOnThePage()
    {
        QFETCH(qint64, anchor);
        QFETCH(qint64, caret);
        QFETCH(int, cellWidth);
        QFETCH(bool, shown);
        QFETCH(qint64, paneAnchor);
        QFETCH(qint64, paneCaret);
        const std::optional<PaneEnds> ends = selectionOnPage({anchor, caret}, 100, 30, 10, cellWidth);
        QCOMPARE(ends.has_value(), shown);
        if (shown) {
            QCOMPARE(ends->anchor, paneAnchor);
            QCOMPARE(ends->caret, paneCaret);
        }
    }

    // End leaves the caret at the end of its row; it comes back onto the row's last byte,
    // a short last row included.
    void endKeyRests()
    {
        QCOMPARE(endKeyRest(10, 10, 1), -1);
        // The step is one whole cell, from 30 to 27, the first digit of the row's last byte.
        QCOMPARE(endKeyRest(30, 30, 3), -3);
        QCOMPARE(endKeyRest(12, 12, 4), -4);
        // A caret inside the row already is on a byte and stays; an empty row has no byte to go
        // back to.
        QCOMPARE(endKeyRest(4, 10, 1), 0);
        QCOMPARE(endKeyRest(0, 0, 3), 0);
    }

    // `anchorIndex` counts bytes from the page's start, so it is negative above the page and may
    // lie past its end below. Dragging down puts the caret at the end of the page's text, dragging
    // up at 0.
    void dragSelections_data()
    {
        QTest::addColumn<bool>("down");
        QTest::addColumn<qint64>("anchorIndex");
        QTest::addColumn<int>("cellWidth");
        QTest::addColumn<qint64>("anchor");
        QTest::addColumn<qint64>("caret");
        // 4 bytes a row, three rows: text end 14, Hex end 38.
        QTest::newRow("down, anchor on the page") << true << qint64(5) << 1 << qint64(6) << qint64(14);
        // Byte 5 is in row 1, so its cell starts at 5 * 3 + 1 = 16.
        QTest::newRow("down, hex") << true << qint64(5) << 3 << qint64(16) << qint64(38);
        QTest::newRow("down, anchor above") << true << qint64(-3) << 3 << qint64(0) << qint64(38);
        QTest::newRow("up, anchor on the page") << false << qint64(5) << 1 << qint64(6) << qint64(0);
        // An anchor below the page is held at the end of the text, 38, so the whole page is
        // selected backwards.
        QTest::newRow("up, anchor below") << false << qint64(40) << 3 << qint64(38) << qint64(0);
        // With the anchor above, dragging up leaves nothing of the page selected: both ends are 0.
        QTest::newRow("up, anchor above") << false << qint64(-1) << 1 << qint64(0) << qint64(0);
    }
    void dragSelections()
    {
        QFETCH(bool, down);
        QFETCH(qint64, anchorIndex);
        QFETCH(int, cellWidth);
        QFETCH(qint64, anchor);
        QFETCH(qint64, caret);
        // Three rows of cells, each with a break, less the one the last row does not have: 3 * 13
        // - 1 = 38 in Hex.
        const qint64 end = 3 * (4 * qint64(cellWidth) + 1) - 1;
        const PaneEnds s = down ? dragDownSelection(anchorIndex, 4, cellWidth, end)
                                     : dragUpSelection(anchorIndex, 4, cellWidth, end);
        QCOMPARE(s.anchor, anchor);
        QCOMPARE(s.caret, caret);
    }

    // The arguments are the offset, the length and the document's size. The data may end exactly
    // at the size, and an empty piece fits even at the very end.
    void pasteLimits()
    {
        QVERIFY(fitsAt(6, 4, 10));
        QVERIFY(!fitsAt(7, 4, 10));
        QVERIFY(fitsAt(10, 0, 10));
        QVERIFY(!fitsAt(-1, 1, 10));
        // Offset plus length would overflow here, so the answer must come without forming that
        // sum; a wrapped, negative one would seem to fit.
        QVERIFY(!fitsAt(1, std::numeric_limits<qint64>::max(), 10));
    }
};

// No application object is created: the slots only calculate and need no event loop.
QTEST_APPLESS_MAIN(TestCaretGeometry)
#include "tst_caret_geometry.moc"
