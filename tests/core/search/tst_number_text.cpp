// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include "core/search/number_text.h"

// Checks the conversions from hexadecimal, octal and binary digits to numbers, first with chosen
// rows and then with a round trip over all 256 byte values. The rows also fix what happens to
// digits that do not fit: they lose their high bits and still give a value.
class TestNumberText : public QObject
{
    Q_OBJECT
private slots:
    void hexText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("value");
        QTest::newRow("ff") << QByteArray("ff") << qint64(255);
        QTest::newRow("1a0") << QByteArray("1a0") << qint64(416);
        QTest::newRow("zero") << QByteArray("0") << qint64(0);
        QTest::newRow("empty") << QByteArray() << qint64(0);
        QTest::newRow("eight digits") << QByteArray("ffffffff") << qint64(0xffffffffLL);
        QTest::newRow("beyond 32 bits") << QByteArray("123456789a") << qint64(0x123456789aLL);
        // The largest value a qint64 holds, 2^63 - 1.
        QTest::newRow("sixteen digits") << QByteArray("7fffffffffffffff") << qint64(0x7fffffffffffffffLL);
        // Each digit shifts the value by four bits, so after seventeen digits the leading 1 has
        // left the 64 bits and the final 1 remains.
        QTest::newRow("seventeenth digit shifted out") << QByteArray("10000000000000001") << qint64(1);
    }
    void hexText()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, value);
        QCOMPARE(hexTextToInt(text), value);
    }

    void octalText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("377") << QByteArray("377") << 255;
        QTest::newRow("101") << QByteArray("101") << 65;
        QTest::newRow("000") << QByteArray("000") << 0;
        // 400 in octal is 256, one more than a byte holds. With its first digit taken as 0, the
        // rest gives 0.
        QTest::newRow("400 first digit above 3 counts as 0") << QByteArray("400") << 0;
        // Read as 077: 7 * 8 + 7 = 63.
        QTest::newRow("777") << QByteArray("777") << 63;
        QTest::newRow("012") << QByteArray("012") << 10;
        QTest::newRow("712 typed over 012") << QByteArray("712") << 10;
        // A first digit of 3 still fits: 3 * 64 + 1 * 8 + 2 = 202.
        QTest::newRow("312 typed over 012") << QByteArray("312") << 202;
    }
    void octalText()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, value);
        QCOMPARE(int(octalTextToByte(text)), value);
    }

    void binaryText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("A") << QByteArray("01000001") << 65;
        QTest::newRow("all ones") << QByteArray("11111111") << 255;
        QTest::newRow("all zeros") << QByteArray("00000000") << 0;
        QTest::newRow("top bit") << QByteArray("10000000") << 128;
    }
    void binaryText()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, value);
        QCOMPARE(int(binaryTextToByte(text)), value);
    }

    // Every byte written as a cell in each base reads back as itself.
    void roundTrip()
    {
        for (int v = 0; v < 256; ++v) {
            QCOMPARE(hexTextToInt(QByteArray::number(v, 16)), qint64(v));
            // Padding gives the full width of a cell, so 10 becomes "012". The largest, 255, is
            // "377", so no first digit exceeds 3 and none is dropped.
            QCOMPARE(int(octalTextToByte(QByteArray::number(v, 8).rightJustified(3, '0'))), v);
            QCOMPARE(int(binaryTextToByte(QByteArray::number(v, 2).rightJustified(8, '0'))), v);
        }
    }
};

// The functions under test need no application object, so none is created.
QTEST_APPLESS_MAIN(TestNumberText)
#include "tst_number_text.moc"
