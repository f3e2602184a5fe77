// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include "core/inspector/data_decoding.h"

using DataDecoding::Refusal;
using DataDecoding::Row;

// Row and Refusal are column types in the data tables below. QTest keeps table cells by meta-type,
// so QFETCH can hand them back typed.
Q_DECLARE_METATYPE(DataDecoding::Row)
Q_DECLARE_METATYPE(DataDecoding::Refusal)

namespace {
// fromHex skips characters that aren't hex digits, so a mistyped sample turns into shorter bytes
// instead of an error.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }
}

// QTest finds the private slots through the meta-object and runs a test such as everyRow once for
// each row that everyRow_data adds. The two are paired by name alone, so rename them together.
// Since the class sits in a .cpp file, its moc output has to be included at the end.
class TestDataDecoding : public QObject
{
    Q_OBJECT
private slots:
    // Every row's text for the bytes at the caret, in the order the panel shows them:
    // Binary, Int8, UInt8, Int16, UInt16, Int32, UInt32, Int64, UInt64, Float16, Float32,
    // Float64, Windows-1252, UTF-8, UTF-16, ULEB128, SLEB128, Unix time 32, Unix time 64,
    // FILETIME, DOS date/time, GUID.
    void everyRow_data()
    {
        // The column names and types must match the QFETCH lines in everyRow, and each row streams
        // its values in this order.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("bigEndian");
        QTest::addColumn<QStringList>("texts");
        const QString e; // empty: the row needs more bytes than remain
        QTest::newRow("nothing left") << QByteArray() << false
                                      << QStringList{e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e};
        // A lone 0x80 separates the two kinds of failure. It can't start a UTF-8 character, so
        // more bytes wouldn't help and the text is "invalid". In LEB128 its high bit promises
        // another byte, so the number is merely cut short and the text stays empty.
        QTest::newRow("last byte 0x80") << hex("80") << false
            << QStringList{"10000000", "-128", "128", e, e, e, e, e, e, e, e, e,
                           QStringLiteral("U+20AC \u20ac"), "invalid", e, e, e, e, e, e, e, e};
        // All bits set gives -1 in the signed rows, and as a Unix time that is one second before
        // 1970. LEB128 is invalid rather than empty because ten bytes pass without one that ends
        // the number. The DOS date fails on month 15.
        QTest::newRow("sixteen 0xff, little-endian") << QByteArray(16, char(0xff)) << false
            << QStringList{"11111111", "-1", "255", "-1", "65535", "-1", "4294967295", "-1",
                           "18446744073709551615", "-NaN(0x3ff)", "-NaN(0x7fffff)", "-NaN(0xfffffffffffff)",
                           QStringLiteral("U+00FF \u00ff"),
                           "invalid", "U+FFFF", "invalid", "invalid", "1969-12-31 23:59:59 UTC",
                           "1969-12-31 23:59:59 UTC", "out of range", "invalid",
                           "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"};
        // The bytes ff f0 00 give 127 + 112 * 128 = 14463 in both LEB128 rows. Unsigned, the last
        // 00 adds nothing and two bytes would do, so the length is shown. Signed, bit 6 of 0x70
        // would read as a minus sign without the 00, so three bytes is the shortest form and no
        // length appears.
        QTest::newRow("-Infinity as a double, big-endian, 8 bytes left") << hex("fff0000000000000") << true
            << QStringList{"11111111", "-1", "255", "-16", "65520", "-1048576", "4293918720",
                           "-4503599627370496", "18442240474082181120", "-NaN(0x3f0)", "-NaN(0x700000)", "-Infinity",
                           QStringLiteral("U+00FF \u00ff"), "invalid", "U+FFF0", "14463 (3 bytes)", "14463",
                           "1969-12-19 20:43:44 UTC", "out of range", "out of range", "invalid", e};
        // Four bytes are enough for the 32-bit rows, while the 64-bit rows, FILETIME and GUID stay
        // empty. The DOS row has its four bytes but reads the date word 0x3fc0 as month 14, day 0,
        // hence "invalid".
        QTest::newRow("1.5 as a float, little-endian, 4 bytes left") << hex("0000c03f") << false
            << QStringList{"00000000", "0", "0", "0", "0", "1069547520", "1069547520", e, e, "0", "1.5", e,
                           "U+0000", "U+0000", "U+0000", "0", "0", "2003-11-23 00:32:00 UTC", e, e,
                           "invalid", e};
        // 0xc000 as a half has the sign set and exponent 16 - 15 = 1, so it is -2. The same bytes
        // are 64 in LEB128: one byte would hold it unsigned, but the signed form needs the second
        // byte to stay positive.
        QTest::newRow("-2 as a half, big-endian, 2 bytes left") << hex("c000") << true
            << QStringList{"11000000", "-64", "192", "-16384", "49152", e, e, e, e, "-2", e, e,
                           QStringLiteral("U+00C0 \u00c0"), "invalid", QStringLiteral("U+C000 \uc000"), "64 (2 bytes)", "64",
                           e, e, e, e, e};
        // 116444736000000000 ticks of 100 ns are the 11644473600 seconds between 1601 and 1970. As
        // a DOS value the low word 0x8000 is the time, hour 16, and the high word 0xd53e is the
        // date: year 1980 + 106, month 9, day 30.
        QTest::newRow("a GUID and the 1970 FILETIME, little-endian")
            << hex("00803ed5deb19d01" "2100000000000000") << false
            << QStringList{"00000000", "0", "0", "-32768", "32768", "-717324288", "3577643008",
                           "116444736000000000", "116444736000000000", "-0", "-1.309106e+13",
                           "6.928270620590331e-301", "U+0000", "U+0000", "U+8000 \u8000", "0", "0",
                           "1947-04-09 15:15:12 UTC", "out of range", "1970-01-01 00:00:00.0000000 UTC",
                           "2086-09-30 16:00:00", "{D53E8000-B1DE-019D-2100-000000000000}"};
    }
    void everyRow()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, bigEndian);
        QFETCH(QStringList, texts);
        // Checked before the loop, because a failed QCOMPARE leaves the function and so texts[i]
        // can't run past the end of a list that is too short.
        QCOMPARE(texts.size(), DataDecoding::RowCount);
        const QStringList got = DataDecoding::decodeAll(bytes, bigEndian);
        for (int i = 0; i < DataDecoding::RowCount; ++i) {
            // Logs each differing row by name before the comparison of whole lists, which stops at
            // the first difference and knows only its index.
            if (got[i] != texts[i])
                qWarning() << DataDecoding::rowName(Row(i)) << got[i] << "expected" << texts[i];
        }
        QCOMPARE(got, texts);
    }

    // The edges of single rows: characters, variable lengths, floats' specials, dates.
    void oneRow_data()
    {
        // These columns are fetched by name in oneRow. A null QString() as the expected text means
        // the value is cut off by the end of the bytes, as opposed to "invalid".
        QTest::addColumn<Row>("row");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("bigEndian");
        QTest::addColumn<QString>("text");
        QTest::newRow("UTF-8 two bytes") << Row::Utf8 << hex("c3a9") << false << QStringLiteral("U+00E9 \u00e9");
        QTest::newRow("UTF-8 four bytes") << Row::Utf8 << hex("f09f9880") << false << QStringLiteral("U+1F600 \U0001F600");
        QTest::newRow("UTF-8 cut by the end") << Row::Utf8 << hex("f09f98") << false << QString();
        // The second byte 0x41 can't continue a character, so this is invalid even though bytes
        // are missing too. The row before it has good bytes as far as they go, and so gives an
        // empty text.
        QTest::newRow("UTF-8 bad second byte before the end") << Row::Utf8 << hex("f041") << false << "invalid";
        // Three bytes that would encode U+0000, which fits in one. UTF-8 allows just the shortest
        // form.
        QTest::newRow("UTF-8 overlong") << Row::Utf8 << hex("e08080") << false << "invalid";
        QTest::newRow("UTF-8 overlong two bytes") << Row::Utf8 << hex("c0af") << false << "invalid";
        QTest::newRow("UTF-8 surrogate") << Row::Utf8 << hex("eda080") << false << "invalid";
        QTest::newRow("UTF-8 beyond U+10FFFF") << Row::Utf8 << hex("f4908080") << false << "invalid";
        QTest::newRow("UTF-8 continuation first") << Row::Utf8 << hex("bf41") << false << "invalid";
        QTest::newRow("UTF-8 control") << Row::Utf8 << hex("0a") << false << "U+000A";
        // The units are 0xd83d and 0xde00: 0x10000 + (0x3d << 10) + 0x200 = 0x1F600. The byte
        // order applies within each unit, and the high surrogate comes first in both orders.
        QTest::newRow("UTF-16 pair LE") << Row::Utf16 << hex("3dd800de") << false << QStringLiteral("U+1F600 \U0001F600");
        QTest::newRow("UTF-16 pair BE") << Row::Utf16 << hex("d83dde00") << true << QStringLiteral("U+1F600 \U0001F600");
        QTest::newRow("UTF-16 high surrogate at the end") << Row::Utf16 << hex("3dd8") << false << QString();
        QTest::newRow("UTF-16 lone low surrogate") << Row::Utf16 << hex("00de4100") << false << "invalid";
        QTest::newRow("UTF-16 high then no low") << Row::Utf16 << hex("3dd84100") << false << "invalid";
        QTest::newRow("UTF-16 one byte left") << Row::Utf16 << hex("41") << false << QString();
        // Bytes with no assigned character map to the code point of the same number. That is a
        // control character, so just the code is shown, as with U+000A above.
        QTest::newRow("Windows-1252 undefined 0x81") << Row::Windows1252 << hex("81") << false << "U+0081";
        QTest::newRow("Windows-1252 letter") << Row::Windows1252 << hex("41") << false << "U+0041 A";
        // Seven bits per byte, lowest first: 0x65 + (0x0e << 7) + (0x26 << 14) = 101 + 1792 +
        // 622592 = 624485.
        QTest::newRow("ULEB128") << Row::ULeb128 << hex("e58e26") << false << "624485";
        // Nine bytes carry 63 bits, which leaves one bit for the tenth. So 01 is the largest last
        // byte here, and the 02 in the next row would set bit 64.
        QTest::newRow("ULEB128 largest") << Row::ULeb128 << hex("ffffffffffffffffff01") << false << "18446744073709551615";
        QTest::newRow("ULEB128 beyond 64 bits") << Row::ULeb128 << hex("ffffffffffffffffff02") << false << "invalid";
        // The value would be 0, yet it is refused: the length limit of ten bytes holds whatever
        // the bits say.
        QTest::newRow("ULEB128 eleven bytes") << Row::ULeb128 << hex("8080808080808080808000") << false << "invalid";
        QTest::newRow("ULEB128 cut by the end") << Row::ULeb128 << hex("8080") << false << QString();
        // The 21 bits give 1973696. Bit 6 of the last byte, 0x78, is set, so 2^21 is subtracted:
        // 1973696 - 2097152 = -123456.
        QTest::newRow("SLEB128 negative") << Row::SLeb128 << hex("c0bb78") << false << "-123456";
        QTest::newRow("SLEB128 -1") << Row::SLeb128 << hex("7f") << false << "-1";
        QTest::newRow("SLEB128 smallest") << Row::SLeb128 << hex("8080808080808080807f") << false << "-9223372036854775808";
        // The tenth byte's lowest bit is bit 63 of the value and its other six must repeat it as
        // sign. 7f does so in the row above, while 3f leaves the top one clear and describes a
        // number too large for Int64.
        QTest::newRow("SLEB128 beyond 64 bits") << Row::SLeb128 << hex("8080808080808080803f") << false << "invalid";
        QTest::newRow("half infinity") << Row::Float16 << hex("7c00") << true << "Infinity";
        QTest::newRow("half -infinity") << Row::Float16 << hex("00fc") << false << "-Infinity";
        QTest::newRow("half NaN") << Row::Float16 << hex("7e00") << true << "NaN";
        // Floats show the fewest digits that still read back as the same bits: 0x3555 is about
        // 0.33325, and 0.3333 is enough to find it again among halves. In the same way the
        // smallest half, about 5.96e-8, shows as 6e-08.
        QTest::newRow("half third") << Row::Float16 << hex("3555") << true << "0.3333";
        QTest::newRow("half smallest") << Row::Float16 << hex("0001") << true << "6e-08";
        QTest::newRow("half largest") << Row::Float16 << hex("7bff") << true << "65504";
        QTest::newRow("float 0.1") << Row::Float32 << hex("cdcccc3d") << false << "0.1";
        QTest::newRow("float smallest") << Row::Float32 << hex("00000001") << true << "1e-45";
        QTest::newRow("float -infinity") << Row::Float32 << hex("ff800000") << true << "-Infinity";
        QTest::newRow("double 0.1") << Row::Float64 << hex("9a9999999999b93f") << false << "0.1";
        QTest::newRow("double smallest") << Row::Float64 << hex("0000000000000001") << true << "5e-324";
        // The number in brackets is the whole fraction field, quiet bit included. When the quiet
        // bit is the only one set, as in the next row, the brackets are dropped.
        QTest::newRow("double NaN with sign") << Row::Float64 << hex("fff8000000000001") << true
                                              << "-NaN(0x8000000000001)";
        QTest::newRow("float quiet NaN with sign") << Row::Float32 << hex("ffc00000") << true << "-NaN";
        QTest::newRow("float signalling NaN") << Row::Float32 << hex("7f800001") << true << "NaN(0x1)";
        QTest::newRow("half NaN with payload") << Row::Float16 << hex("7d01") << true << "NaN(0x101)";
        QTest::newRow("ULEB128 0 in two bytes") << Row::ULeb128 << hex("8000") << false << "0 (2 bytes)";
        QTest::newRow("ULEB128 1 in ten bytes") << Row::ULeb128 << hex("81808080808080808000") << false
                                                << "1 (10 bytes)";
        QTest::newRow("SLEB128 -1 in three bytes") << Row::SLeb128 << hex("ffff7f") << false << "-1 (3 bytes)";
        // Bit 6 of 0x3f is clear, so one byte would already read as +63 and the second is surplus.
        // 64 is the first positive number that needs two.
        QTest::newRow("SLEB128 63 in two bytes") << Row::SLeb128 << hex("bf00") << false << "63 (2 bytes)";
        QTest::newRow("Unix 32 earliest") << Row::UnixTime32 << hex("00000080") << false << "1901-12-13 20:45:52 UTC";
        QTest::newRow("Unix 32 latest") << Row::UnixTime32 << hex("7fffffff") << true << "2038-01-19 03:14:07 UTC";
        // The dates shown run from year 1 to year 9999. This row and the next three sit on each
        // limit and one second beyond it.
        QTest::newRow("Unix 64 year 9999") << Row::UnixTime64 << hex("0000003afff4417f") << true << "9999-12-31 23:59:59 UTC";
        QTest::newRow("Unix 64 year 10000") << Row::UnixTime64 << hex("0000003afff44180") << true << "out of range";
        QTest::newRow("Unix 64 year 1") << Row::UnixTime64 << hex("fffffff1886e0900") << true << "0001-01-01 00:00:00 UTC";
        QTest::newRow("Unix 64 before year 1") << Row::UnixTime64 << hex("fffffff1886e08ff") << true << "out of range";
        QTest::newRow("FILETIME zero") << Row::FileTime << hex("0000000000000000") << false << "1601-01-01 00:00:00.0000000 UTC";
        QTest::newRow("FILETIME one tick") << Row::FileTime << hex("0000000000000001") << true << "1601-01-01 00:00:00.0000001 UTC";
        QTest::newRow("DOS first day") << Row::DosDateTime << hex("00002100") << false << "1980-01-01 00:00:00";
        // The time word 0xbf7d holds hour 23, minute 59 and 29 two-second steps, so 58 is the last
        // second a DOS time can show.
        QTest::newRow("DOS last second of a day") << Row::DosDateTime << hex("7dbf2100") << false << "1980-01-01 23:59:58";
        // Date and time act as one 32-bit number with the date in the upper half, so in big-endian
        // order the date bytes come first.
        QTest::newRow("DOS big-endian") << Row::DosDateTime << hex("0021bf7d") << true << "1980-01-01 23:59:58";
        QTest::newRow("DOS February 30") << Row::DosDateTime << hex("00005e00") << false << "invalid";
        QTest::newRow("DOS hour 24") << Row::DosDateTime << hex("00c02100") << false << "invalid";
        QTest::newRow("GUID big-endian") << Row::Guid << hex("00112233445566778899aabbccddeeff") << true
                                         << "{00112233-4455-6677-8899-AABBCCDDEEFF}";
        // Byte order affects the first three fields, of 4, 2 and 2 bytes. The last eight bytes
        // keep their order either way, as the row above shows.
        QTest::newRow("GUID little-endian") << Row::Guid << hex("33221100554477668899aabbccddeeff") << false
                                            << "{00112233-4455-6677-8899-AABBCCDDEEFF}";
        QTest::newRow("GUID one byte short") << Row::Guid << hex("33221100554477668899aabbccddee") << false << QString();
    }
    void oneRow()
    {
        QFETCH(Row, row);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, bigEndian);
        QFETCH(QString, text);
        QCOMPARE(DataDecoding::decode(row, bytes, bigEndian), text);
    }

    // A typed value: the bytes written at the caret, or why nothing is written.
    void typed_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bigEndian");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Refusal>("refusal");
        const QByteArray none;
        // The tag includes the byte order because the same text is tried in both, as with Int16
        // "-2".
        auto ok = [](Row row, const QString &text, bool big, const char *bytes) {
            QTest::addRow("%s %s %s", qPrintable(DataDecoding::rowName(row)), qPrintable(text), big ? "BE" : "LE")
                << row << text << big << QByteArray::fromHex(bytes) << Refusal::None;
        };
        // Refused rows are tried in little-endian order and expect empty bytes, so a refusal
        // mustn't come with a partial encoding.
        auto no = [none](Row row, const QString &text, Refusal why) {
            QTest::addRow("%s %s refused", qPrintable(DataDecoding::rowName(row)), qPrintable(text))
                << row << text << false << none << why;
        };
        ok(Row::Binary, "101", false, "05");
        // DoesNotFit means the text is well formed but has no place in the row: nine binary digits
        // are a number, just not an 8-bit one. NotParsed is for text of the wrong form, such as
        // the digit 2 in the next row.
        no(Row::Binary, "111111111", Refusal::DoesNotFit);
        no(Row::Binary, "12", Refusal::NotParsed);
        ok(Row::Int8, "-128", false, "80");
        // Surrounding blanks and a leading plus sign are accepted.
        ok(Row::Int8, " +127 ", false, "7f");
        no(Row::Int8, "128", Refusal::DoesNotFit);
        no(Row::Int8, "-129", Refusal::DoesNotFit);
        no(Row::Int8, "abc", Refusal::NotParsed);
        no(Row::Int8, "", Refusal::NotParsed);
        no(Row::Int8, "1.5", Refusal::NotParsed);
        ok(Row::UInt8, "255", false, "ff");
        no(Row::UInt8, "-1", Refusal::DoesNotFit);
        no(Row::UInt8, "256", Refusal::DoesNotFit);
        ok(Row::Int16, "-2", false, "feff");
        ok(Row::Int16, "-2", true, "fffe");
        ok(Row::UInt16, "513", true, "0201");
        ok(Row::Int32, "-2147483648", false, "00000080");
        no(Row::UInt32, "4294967296", Refusal::DoesNotFit);
        ok(Row::Int64, "-9223372036854775808", false, "0000000000000080");
        no(Row::Int64, "9223372036854775808", Refusal::DoesNotFit);
        no(Row::Int64, "-9223372036854775809", Refusal::DoesNotFit);
        ok(Row::UInt64, "18446744073709551615", false, "ffffffffffffffff");
        no(Row::UInt64, "18446744073709551616", Refusal::DoesNotFit);
        // Too large even for a 64-bit parse, yet it must still be reported as a number that
        // doesn't fit and not as unreadable text.
        no(Row::UInt64, "99999999999999999999999", Refusal::DoesNotFit);
        ok(Row::Float16, "65504", true, "7bff");
        ok(Row::Float16, "-2", true, "c000");
        ok(Row::Float16, "Infinity", true, "7c00");
        // 65520 lies halfway between 65504, the largest half, and 65536, so rounding would carry
        // it to infinity. A finite number that would become infinity is refused, and infinity is
        // written just when it is typed by name.
        no(Row::Float16, "65520", Refusal::DoesNotFit);
        no(Row::Float16, "1e5", Refusal::DoesNotFit);
        ok(Row::Float32, "1.5", false, "0000c03f");
        ok(Row::Float32, "1.5", true, "3fc00000");
        ok(Row::Float32, "NaN", false, "0000c07f");
        ok(Row::Float32, "-Infinity", true, "ff800000");
        ok(Row::Float32, "inf", false, "0000807f");
        ok(Row::Float32, "-0", true, "80000000");
        no(Row::Float32, "1e39", Refusal::DoesNotFit);
        no(Row::Float32, "1.5x", Refusal::NotParsed);
        no(Row::Float32, "0x10", Refusal::NotParsed);
        ok(Row::Float64, "0.1", false, "9a9999999999b93f");
        ok(Row::Float64, "1e308", true, "7fe1ccf385ebc8a0");
        no(Row::Float64, "1e309", Refusal::DoesNotFit);
        ok(Row::Windows1252, QStringLiteral("\u20ac"), false, "80");
        ok(Row::Windows1252, "U+20AC", false, "80");
        // The panel's own form, code and character together, is accepted as well as either alone,
        // so a shown text can be typed back unchanged.
        ok(Row::Windows1252, QStringLiteral("U+20AC \u20ac"), false, "80");
        ok(Row::Windows1252, "U+0081", false, "81");
        no(Row::Windows1252, QStringLiteral("\u0416"), Refusal::DoesNotFit);
        no(Row::Windows1252, "ab", Refusal::NotParsed);
        ok(Row::Utf8, QStringLiteral("\u00e9"), false, "c3a9");
        ok(Row::Utf8, "U+1F600", false, "f09f9880");
        // The byte order mark is a character like any other here.
        ok(Row::Utf8, QStringLiteral("\ufeff"), false, "efbbbf");
        ok(Row::Utf8, "U+FEFF", false, "efbbbf");
        ok(Row::Utf16, "U+FEFF", true, "feff");
        ok(Row::Float32, "-NaN", true, "ffc00000");
        // The bracketed number replaces the whole fraction, so 0x1 leaves the quiet bit clear and
        // gives 7f800001. A plain NaN sets that bit and gives 7fc00000. Letter case doesn't
        // matter.
        ok(Row::Float32, "nan(0x1)", true, "7f800001");
        ok(Row::Float64, "-NaN(0x8000000000001)", true, "fff8000000000001");
        ok(Row::Float16, "NaN(0x101)", true, "7d01");
        no(Row::Float32, "NaN(0x0)", Refusal::DoesNotFit); // infinity's bits
        // A float's fraction has 23 bits, so 0x7fffff is the largest payload and this one would
        // run into the exponent.
        no(Row::Float32, "NaN(0x800000)", Refusal::DoesNotFit);
        ok(Row::ULeb128, "0 (2 bytes)", false, "8000");
        ok(Row::SLeb128, "-1 (3 Bytes)", false, "ffff7f");
        // A typed length may pad a number but not shorten it: 300 needs 9 bits, and one byte holds
        // 7. The next row goes past the upper limit of ten bytes.
        no(Row::ULeb128, "300 (1 bytes)", Refusal::DoesNotFit);
        no(Row::ULeb128, "1 (11 bytes)", Refusal::DoesNotFit);
        no(Row::Utf8, "U+D800", Refusal::DoesNotFit);
        no(Row::Utf8, "U+110000", Refusal::DoesNotFit);
        ok(Row::Utf16, "U+1F600", false, "3dd800de");
        ok(Row::Utf16, "U+1F600", true, "d83dde00");
        ok(Row::Utf16, "A", true, "0041");
        ok(Row::ULeb128, "624485", false, "e58e26");
        ok(Row::ULeb128, "0", false, "00");
        ok(Row::ULeb128, "18446744073709551615", false, "ffffffffffffffffff01");
        no(Row::ULeb128, "-1", Refusal::DoesNotFit);
        ok(Row::SLeb128, "-123456", false, "c0bb78");
        ok(Row::SLeb128, "-1", false, "7f");
        ok(Row::SLeb128, "63", false, "3f");
        ok(Row::SLeb128, "64", false, "c000");
        ok(Row::SLeb128, "-9223372036854775808", false, "8080808080808080807f");
        ok(Row::UnixTime32, "2038-01-19 03:14:07 UTC", false, "ffffff7f");
        ok(Row::UnixTime32, "1901-12-13 20:45:52", false, "00000080");
        // A date alone means midnight, here 86400 seconds = 0x15180. The row above shows that
        // "UTC" may be left out.
        ok(Row::UnixTime32, "1970-01-02", true, "00015180");
        no(Row::UnixTime32, "2038-01-19 03:14:08", Refusal::DoesNotFit);
        // A day that doesn't exist counts as unreadable, while a real date outside the row's
        // range, as in the row above, is DoesNotFit.
        no(Row::UnixTime32, "2021-02-30 00:00:00", Refusal::NotParsed);
        no(Row::UnixTime32, "yesterday", Refusal::NotParsed);
        ok(Row::UnixTime64, "1969-12-31 23:59:59 UTC", false, "ffffffffffffffff");
        ok(Row::FileTime, "1601-01-01 00:00:00.0000001 UTC", false, "0100000000000000");
        ok(Row::FileTime, "1970-01-01", false, "00803ed5deb19d01");
        no(Row::FileTime, "1600-12-31 23:59:59", Refusal::DoesNotFit);
        ok(Row::DosDateTime, "1980-01-01 00:00:00", false, "00002100");
        ok(Row::DosDateTime, "1980-01-01 23:59:58", true, "0021bf7d");
        // DOS times count in steps of two seconds, so an odd second is refused rather than rounded
        // to a value that wasn't typed.
        no(Row::DosDateTime, "2024-05-06 12:30:01", Refusal::DoesNotFit);
        no(Row::DosDateTime, "1979-12-31 00:00:00", Refusal::DoesNotFit);
        ok(Row::Guid, "{00112233-4455-6677-8899-AABBCCDDEEFF}", false, "33221100554477668899aabbccddeeff");
        // The braces are optional and lower-case digits are accepted.
        ok(Row::Guid, "00112233-4455-6677-8899-aabbccddeeff", true, "00112233445566778899aabbccddeeff");
        no(Row::Guid, "00112233-4455", Refusal::NotParsed);
    }
    void typed()
    {
        QFETCH(Row, row);
        QFETCH(QString, text);
        QFETCH(bool, bigEndian);
        QFETCH(QByteArray, bytes);
        QFETCH(Refusal, refusal);
        const DataDecoding::Encoded got = DataDecoding::encode(row, text, bigEndian);
        // The refusal is compared first, so a wrongly refused value fails with its reason and not
        // with a puzzling empty byte string.
        QCOMPARE(got.refusal, refusal);
        // Compared as hex so that a failure prints readable digits.
        QCOMPARE(got.bytes.toHex(), bytes.toHex());
    }

    // What a row shows, typed back, writes the bytes it was read from: the panel's texts
    // can be edited in place. NaNs keep their sign and payload, and a LEB128 number read
    // from a longer form than it needs is written in that form again.
    void shownTextReadsBack()
    {
        // Each sample has sixteen bytes, as many as the GUID row needs, so no fixed-width row
        // comes out empty for lack of bytes.
        const QList<QByteArray> samples = {
            hex("00000000000000000000000000000000"), hex("0102030405060708090a0b0c0d0e0f10"),
            hex("fedcba98765432100123456789abcdef"), hex("3c00c03f9a9999999999b93f41424344"),
            hex("c3a93dd800de21007dbf210000803ed5"), hex("7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f"),
            // NaNs with payloads and signs, numbers in LEB128 forms longer than they need
            hex("ffffffffffffffffffffffffffffffff"), hex("7f800001fff80000000000017d0100ff"),
            hex("80808000ffff7f00bf000000000000ff"), hex("efbbbf00fffe00000000000000000000"),
        };
        for (bool big : {false, true}) {
            for (const QByteArray &bytes : samples) {
                for (int i = 0; i < DataDecoding::RowCount; ++i) {
                    const Row row = Row(i);
                    const QString text = DataDecoding::decode(row, bytes, big);
                    // These texts stand for the lack of a value, so there is nothing to type back.
                    if (text.isEmpty() || text == u"invalid" || text == u"out of range")
                        continue;
                    const DataDecoding::Encoded back = DataDecoding::encode(row, text, big);
                    QVERIFY2(back.ok(), qPrintable(DataDecoding::rowName(row) + u' ' + text));
                    // A row reads just the front of the sample, so the comparison covers as many
                    // bytes as encode wrote. For 80808000 the ULEB128 text is "0 (4 bytes)", and
                    // all four bytes must return, not a single 00.
                    QCOMPARE(back.bytes.toHex(), bytes.left(back.bytes.size()).toHex());
                }
            }
        }
    }
};

// Runs the tests without creating an application object, so nothing tested here may depend on one
// or on its event loop.
QTEST_APPLESS_MAIN(TestDataDecoding)
#include "tst_data_decoding.moc"
