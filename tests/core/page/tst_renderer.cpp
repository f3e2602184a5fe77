// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include "core/page/renderer.h"

namespace {
// The length is given because the first byte is zero; without it the constructor would measure up
// to that byte and make an empty array. 1f and 20 lie on either side of the lower edge of the
// printable range, and 7e is its last character.
const QByteArray fiveBytes("\x00\x1f\x20\x7e\x80", 5);
}

// Compares the strings Renderer builds with literal expectations: number cells, character text,
// offset labels and column headers. The cases go from whole pages to labels, headers and a single
// row, and they check that these agree on widths, since the columns line up only if header entries
// and cells are equally wide. No window or font is involved.
class TestRenderer : public QObject
{
    Q_OBJECT
private slots:
    // The five bytes 00 1f 20 7e 80 on one row, in each base.
    void cells_data()
    {
        QTest::addColumn<Base>("base");
        QTest::addColumn<QString>("numbers");
        // Each number has the fixed width of its base and is followed by one space, the last one
        // included: two digits in Hex, three in Decimal and Octal, eight in Binary.
        QTest::newRow("Hex") << Base::Hex << QStringLiteral("00 1f 20 7e 80 ");
        QTest::newRow("Decimal") << Base::Decimal << QStringLiteral("000 031 032 126 128 ");
        QTest::newRow("Octal") << Base::Octal << QStringLiteral("000 037 040 176 200 ");
        QTest::newRow("Binary") << Base::Binary
                                << QStringLiteral("00000000 00011111 00100000 01111110 10000000 ");
    }
    void cells()
    {
        QFETCH(Base, base);
        QFETCH(QString, numbers);
        // Filled with question marks so that a position left unwritten would differ from the
        // expected characters. The buffer needs room for one character per byte.
        QByteArray chars(5, '?');
        // A row could hold 16 bytes but only five are given, so the result has one row, no line
        // break and no padding after the last cell.
        const Renderer::PageText page = Renderer::renderPage(
            fiveBytes.constData(), 5, 16, base, OffsetRadix::Hex, 0, chars.data(), true);
        QCOMPARE(page.numbers, numbers);
        QCOMPARE(page.text, QStringLiteral(".. ~."));
        QCOMPARE(page.offsets, QStringLiteral("00000000"));
        QCOMPARE(chars, QByteArray(".. ~."));
        QCOMPARE(page.rows, 1);
    }

    // Only 0x20 to 0x7e count as printable. 0xa0 and 0xff have Latin-1 characters but are still
    // expected as dots.
    void displayCharacters()
    {
        QCOMPARE(Renderer::displayChar(0x7f), '.');
        QCOMPARE(Renderer::displayChar(0x7e), '~');
        QCOMPARE(Renderer::displayChar(0xa0), '.');
        QCOMPARE(Renderer::displayChar(0xff), '.');
        QCOMPARE(Renderer::displayChar(0x1f), '.');
        QCOMPARE(Renderer::displayChar('A'), 'A');
    }

    // Rows of bytesPerRow bytes, a short last row, each row with its own label.
    void rowsAndLabels()
    {
        QByteArray bytes;
        for (int i = 0; i < 10; ++i)
            bytes.append(char('a' + i));
        // Ten bytes in rows of four make rows of 4, 4 and 2, and the labels advance by four from
        // 0x1a0. A null buffer means the caller does not want the characters separately.
        const Renderer::PageText page = Renderer::renderPage(
            bytes.constData(), 10, 4, Base::Hex, OffsetRadix::Hex, 0x1a0, nullptr, true);
        QCOMPARE(page.numbers, QStringLiteral("61 62 63 64 \n65 66 67 68 \n69 6a "));
        QCOMPARE(page.text, QStringLiteral("abcd\nefgh\nij"));
        QCOMPARE(page.offsets, QStringLiteral("000001a0\n000001a4\n000001a8"));
        QCOMPARE(page.rows, 3);

        // The final false leaves the labels out; the text must stay the same without them.
        const Renderer::PageText device = Renderer::renderPage(
            bytes.constData(), 10, 4, Base::Hex, OffsetRadix::Hex, 0, nullptr, false);
        QVERIFY(device.offsets.isEmpty());
        QCOMPARE(device.text, page.text);

        // No bytes means no rows, so not even a first label appears although labels are asked for.
        const Renderer::PageText none = Renderer::renderPage(
            bytes.constData(), 0, 4, Base::Hex, OffsetRadix::Hex, 0, nullptr, true);
        QVERIFY(none.numbers.isEmpty() && none.text.isEmpty() && none.offsets.isEmpty());
    }

    // Labels are padded with zeros to eight digits: 416 is 1a0 in hex and becomes 000001a0.
    void offsetLabels_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<OffsetRadix>("radix");
        QTest::addColumn<QString>("label");
        QTest::newRow("416 hex") << qint64(416) << OffsetRadix::Hex << QStringLiteral("000001a0");
        QTest::newRow("416 dec") << qint64(416) << OffsetRadix::Decimal << QStringLiteral("00000416");
        QTest::newRow("zero") << qint64(0) << OffsetRadix::Hex << QStringLiteral("00000000");
        QTest::newRow("ffffffff") << qint64(0xffffffffLL) << OffsetRadix::Hex << QStringLiteral("ffffffff");
        // Longer offsets are written in full, never cut.
        QTest::newRow("beyond 4 GiB hex") << qint64(0x100000000LL) << OffsetRadix::Hex
                                          << QStringLiteral("100000000");
        QTest::newRow("hundred million dec") << qint64(100000000) << OffsetRadix::Decimal
                                             << QStringLiteral("100000000");
        // The largest decimal offset that fits in eight digits; one more takes nine.
        QTest::newRow("99999999 dec") << qint64(99999999) << OffsetRadix::Decimal
                                      << QStringLiteral("99999999");
    }
    void offsetLabels()
    {
        QFETCH(qint64, offset);
        QFETCH(OffsetRadix, radix);
        QFETCH(QString, label);
        QCOMPARE(Renderer::offsetLabel(offset, radix), label);
        // The computed length must match the real label, padding included: 8 for offset 0 and 9
        // for 0x100000000.
        QCOMPARE(Renderer::offsetLabelLength(offset, radix), int(label.size()));
    }

    // The radix, not the base of the cells, numbers the columns, so both rows use Base::Hex.
    // Eighteen columns go past 0f, where hex continues with 10. The text header has one character
    // per column and keeps the last digit: column 17 is 11 in hex and shows 1, but shows 7 in
    // decimal.
    void headers_data()
    {
        QTest::addColumn<Base>("base");
        QTest::addColumn<OffsetRadix>("radix");
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<QString>("text");
        QTest::newRow("Hex 16") << Base::Hex << OffsetRadix::Hex
                                << QStringLiteral("00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 ")
                                << QStringLiteral("0123456789abcdef01");
        QTest::newRow("Hex 10") << Base::Hex << OffsetRadix::Decimal
                                << QStringLiteral("00 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 ")
                                << QStringLiteral("012345678901234567");
    }
    void headers()
    {
        QFETCH(Base, base);
        QFETCH(OffsetRadix, radix);
        QFETCH(QString, numbers);
        QFETCH(QString, text);
        QCOMPARE(Renderer::numberHeader(base, radix, 18), numbers);
        QCOMPARE(Renderer::textHeader(radix, 18), text);
    }

    // Each header entry is exactly one cell wide, so column numbers stand over cells.
    void headerEntriesAreCellWide()
    {
        QCOMPARE(Renderer::numberHeader(Base::Decimal, OffsetRadix::Decimal, 3),
                 QStringLiteral("00  01  02  "));
        QCOMPARE(Renderer::numberHeader(Base::Octal, OffsetRadix::Hex, 2), QStringLiteral("00  01  "));
        // A binary cell is nine wide: three spaces, the two digits, then four spaces.
        QCOMPARE(Renderer::numberHeader(Base::Binary, OffsetRadix::Hex, 2),
                 QStringLiteral("   00       01    "));
        // The widths must still hold at 99 columns; for Hex that is 99 * 3 = 297 characters.
        for (Base base : {Base::Hex, Base::Decimal, Base::Octal, Base::Binary})
            QCOMPARE(Renderer::numberHeader(base, OffsetRadix::Hex, 99).size(), 99 * cellWidth(base));
    }

    // The byte ff must come out as 377, its unsigned value, even where char is signed. A single
    // row carries no line break.
    void singleRow()
    {
        QByteArray chars(3, '?');
        const Renderer::RowText row = Renderer::renderRow("A\x01\xff", 3, Base::Octal, chars.data());
        QCOMPARE(row.numbers, QStringLiteral("101 001 377 "));
        QCOMPARE(row.text, QStringLiteral("A.."));
        QCOMPARE(chars, QByteArray("A.."));
    }
};

QTEST_APPLESS_MAIN(TestRenderer)
#include "tst_renderer.moc"
