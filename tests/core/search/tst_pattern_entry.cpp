// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include "core/search/pattern_entry.h"
#include "core/search/windows1252.h"

using PatternEntry::InputType;
// Checks how a typed search entry becomes a pattern. validate() judges the entry and makes its
// echo, one character for each complete byte; build() takes the entry together with that echo and
// returns the bytes, the mask and the length to search for, so the build tests call validate()
// first. Other tests cover the key and length filters in front of the entry and the way a message
// shows a pattern. The input type is declared as a metatype because the data tables carry it as a
// column.
Q_DECLARE_METATYPE(PatternEntry::InputType)

class TestPatternEntry : public QObject
{
    Q_OBJECT
private slots:
    void validate_data()
    {
        QTest::addColumn<InputType>("type");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("echo");
        auto row = [](const char *name, InputType type, const QString &entry, bool valid, const QString &echo) {
            QTest::newRow(name) << type << entry << valid << echo;
        };
        row("hex: empty", InputType::Hex, "", true, "");
        row("hex: one digit", InputType::Hex, "4", false, "");
        row("hex: 41", InputType::Hex, "41", true, "A");
        // The complete pair echoes even though the lone digit after it makes the entry invalid.
        row("hex: 410", InputType::Hex, "410", false, "A");
        // A zero byte has no visible character and echoes as a dot, the same as a real 2e in the
        // next row.
        row("hex: 4100", InputType::Hex, "4100", true, "A.");
        row("hex: 2e echoes a dot too", InputType::Hex, "2e", true, ".");
        // Bytes echo through Windows-1252, where 80 is U+20AC; ff is U+00FF there as in Latin-1.
        row("hex: 80 is the euro sign", InputType::Hex, "80ff", true, QString::fromUtf16(u"\u20ac\u00ff"));
        row("decimal: 255", InputType::Decimal, "255", true, QString::fromUtf16(u"\u00ff"));
        row("decimal: 256", InputType::Decimal, "256", false, "");
        // Decimal digits are taken in threes: 065 is 65, 'A', and 066 is 'B'.
        row("decimal: 065066", InputType::Decimal, "065066", true, "AB");
        // 300 does not fit a byte, so the echo ends there and the good group 066 after it is not
        // shown.
        row("decimal: stops at the bad group", InputType::Decimal, "065300066", false, "A");
        row("decimal: 000", InputType::Decimal, "000", true, ".");
        row("octal: 377", InputType::Octal, "377", true, QString::fromUtf16(u"\u00ff"));
        // 256 is refused here, whereas octalTextToByte() reads the same digits as 0.
        row("octal: 400", InputType::Octal, "400", false, "");
        row("octal: 101", InputType::Octal, "101", true, "A");
        row("binary: 01000001", InputType::Binary, "01000001", true, "A");
        row("binary: seven digits", InputType::Binary, "0100000", false, "");
        row("binary: 00000000", InputType::Binary, "00000000", true, ".");
        // The Cyrillic letter has no Windows-1252 byte, yet text echoes as typed; build() is where
        // it turns into 3f.
        row("text: as typed", InputType::TextString, "Ab\u20ac\u0416", true, QString::fromUtf16(u"Ab\u20ac\u0416"));
        row("hex: a wildcard byte echoes ?", InputType::Hex, "4d??50", true, "M?P");
        // Read in pairs, "4?" and "?f"; a byte with one wildcard nibble echoes as a single "?".
        row("hex: wildcard nibbles", InputType::Hex, "4??f", true, "??");
        row("hex: starts and ends with a wildcard", InputType::Hex, "??41??", true, "?A?");
        row("hex: a lone ? is half a byte", InputType::Hex, "41?", false, "A");
        // Such a pattern would match at any offset, so it is refused, but its echo is still given.
        row("hex: wildcards only match everywhere", InputType::Hex, "????", false, "??");
        row("hex: one given nibble is enough", InputType::Hex, "??4?", true, "??");
        row("text: ? is a question mark", InputType::TextString, "a?", true, "a?");
    }
    // Why a wildcard entry is refused is said; a replacement takes no wildcards.
    void wildcardProblems_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("replacement");
        QTest::addColumn<QByteArray>("problem");
        QTest::newRow("only wildcards") << "????" << false << QByteArray(PatternEntry::OnlyWildcardsText);
        // The same entry is a good pattern in the next row; what differs is that it is meant as a
        // replacement here.
        QTest::newRow("replacement with a wildcard") << "41?1" << true << QByteArray(PatternEntry::ReplacementWildcardText);
        QTest::newRow("a good pattern") << "41?1" << false << QByteArray();
        QTest::newRow("a good replacement") << "4141" << true << QByteArray();
    }
    void wildcardProblems()
    {
        QFETCH(QString, entry);
        QFETCH(bool, replacement);
        QFETCH(QByteArray, problem);
        const PatternEntry::Validation v = PatternEntry::validate(
            InputType::Hex, entry, replacement ? PatternEntry::Wildcards::Refused : PatternEntry::Wildcards::Allowed);
        // An empty problem column stands for a valid entry, so that one column checks both the
        // verdict and the reason.
        QCOMPARE(v.valid, problem.isEmpty());
        QCOMPARE(QByteArray(v.problem), problem);
    }
    void validate()
    {
        QFETCH(InputType, type);
        QFETCH(QString, entry);
        QFETCH(bool, valid);
        QFETCH(QString, echo);
        // The wildcard argument is left out, and the hex rows with "?" show that the default
        // admits them.
        const PatternEntry::Validation v = PatternEntry::validate(type, entry);
        QCOMPARE(v.valid, valid);
        QCOMPARE(v.echo, echo);
    }

    void build_data()
    {
        QTest::addColumn<InputType>("type");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QByteArray>("bytes");
        auto row = [](const char *name, InputType type, const QString &entry, bool matchCase, const char *hex) {
            QTest::newRow(name) << type << entry << matchCase << QByteArray::fromHex(hex);
        };
        row("hex 41, case on", InputType::Hex, "41", true, "41");
        // With Match Case off the pattern itself is stored in lowercase, 41 | 20 = 61, ready for a
        // search that folds the document's bytes the same way.
        row("hex 41, case off folds", InputType::Hex, "41", false, "61");
        // 40 and 5b are the neighbours of A-Z and must stay, as must c0; just 5a becomes 7a.
        row("hex: only A-Z fold", InputType::Hex, "405a5bc0", false, "407a5bc0");
        row("hex: upper-case digits", InputType::Hex, "FF00", true, "ff00");
        row("decimal", InputType::Decimal, "065000255", true, "4100ff");
        row("octal", InputType::Octal, "101377", true, "41ff");
        row("binary", InputType::Binary, "0100000111111111", true, "41ff");
        row("text AbC, case off", InputType::TextString, "AbC", false, "616263");
        row("text AbC, case on", InputType::TextString, "AbC", true, "416243");
        row("text: code page bytes", InputType::TextString, QString::fromUtf16(u"\u20ac\u00e9"), true, "80e9");
        // A character outside the code page becomes 3f, a question mark, which in text is an
        // ordinary byte and no wildcard.
        row("text: no such character", InputType::TextString, QString::fromUtf16(u"a\u0416b"), true, "613f62");
        // Text folds more than A-Z: c9 becomes e9, while a hex entry keeps its high bytes, as c0
        // above.
        row("text: lower-cased by the platform", InputType::TextString, QString::fromUtf16(u"\u00c9"), false, "e9");
        row("text: a dot is a dot", InputType::TextString, ".", true, "2e");
    }
    // A wildcard gives the bits compared; the given nibble is kept as typed, Match Case or not.
    void buildWildcards_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("mask");
        // Without wildcards the mask is empty, not filled with ff.
        QTest::newRow("none") << "4142" << true << QByteArray::fromHex("4142") << QByteArray();
        // Bits under a wildcard are 0 in the data and 0 in the mask.
        QTest::newRow("any byte") << "4d??" << true << QByteArray::fromHex("4d00") << QByteArray::fromHex("ff00");
        // Folding would turn 40 into 60 and look for another nibble, so a byte with a wildcard is
        // left out of it.
        QTest::newRow("high nibble") << "4?" << false << QByteArray::fromHex("40") << QByteArray::fromHex("f0");
        QTest::newRow("low nibble") << "?a" << true << QByteArray::fromHex("0a") << QByteArray::fromHex("0f");
        // Folding works byte by byte: 41 and 5a become 61 and 7a around the wildcard.
        QTest::newRow("case off folds the given bytes") << "41??5a" << false << QByteArray::fromHex("61007a")
                                                        << QByteArray::fromHex("ff00ff");
    }
    void buildWildcards()
    {
        QFETCH(QString, entry);
        QFETCH(bool, matchCase);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, mask);
        const QString echo = PatternEntry::validate(InputType::Hex, entry).echo;
        const SearchPattern p = PatternEntry::build(InputType::Hex, entry, echo, matchCase);
        QCOMPARE(p.data.toHex(' '), bytes.toHex(' '));
        // Compared as spaced hexadecimal so that a failure prints readable bytes.
        QCOMPARE(p.mask.toHex(' '), mask.toHex(' '));
        QCOMPARE(p.length, bytes.size());
    }
    void build()
    {
        QFETCH(InputType, type);
        QFETCH(QString, entry);
        QFETCH(bool, matchCase);
        QFETCH(QByteArray, bytes);
        const QString echo = PatternEntry::validate(type, entry).echo;
        const SearchPattern p = PatternEntry::build(type, entry, echo, matchCase);
        QCOMPARE(p.data.toHex(' '), bytes.toHex(' '));
        QCOMPARE(p.length, bytes.size());
        QCOMPARE(p.matchCase, matchCase);
    }

    void keys_data()
    {
        QTest::addColumn<InputType>("type");
        QTest::addColumn<QString>("admitted");
        QTest::addColumn<QString>("refused");
        // Text admits even a control character. The empty refused string makes the second loop of
        // keys() run no times.
        QTest::newRow("text") << InputType::TextString << QString::fromUtf16(u"aZ9 .\u20ac\u0416\x16") << QString();
        // "?" is the wildcard sign and belongs to hex; "*" is not one.
        QTest::newRow("hex") << InputType::Hex << "0123456789abcdefABCDEF?" << "gG -\x16\x03*";
        QTest::newRow("decimal") << InputType::Decimal << "0123456789" << "aA-";
        QTest::newRow("octal") << InputType::Octal << "01234567" << "89a";
        QTest::newRow("binary") << InputType::Binary << "01" << "23a";
    }
    void keys()
    {
        QFETCH(InputType, type);
        QFETCH(QString, admitted);
        QFETCH(QString, refused);
        for (const QChar c : admitted)
            QVERIFY2(PatternEntry::admitsCharacter(type, c), qPrintable(QString(c)));
        for (const QChar c : refused)
            QVERIFY2(!PatternEntry::admitsCharacter(type, c), qPrintable(QString(c)));
    }

    // The entry holds at most the digits of 998 bytes; longer text is refused, never cut.
    void longestEntry()
    {
        // Two digits a byte: 998 * 2 = 1996. Binary takes eight: 998 * 8 = 7984.
        QCOMPARE(PatternEntry::maxEntryLength(InputType::Hex), 1996);
        QCOMPARE(PatternEntry::maxEntryLength(InputType::Binary), 7984);
        QVERIFY(PatternEntry::admitsText(InputType::Hex, QString(1996, u'a')));
        QVERIFY(!PatternEntry::admitsText(InputType::Hex, QString(1997, u'a')));
        // Far below the limit, but x is no hex digit, so admitsText() checks the characters as
        // well as the length.
        QVERIFY(!PatternEntry::admitsText(InputType::Hex, "4x"));
        QVERIFY(PatternEntry::admitsText(InputType::TextString, QString(998, u'x')));
        QVERIFY(!PatternEntry::admitsText(InputType::TextString, QString(999, u'x')));
        const QString entry(1996, u'f');
        QCOMPARE(PatternEntry::build(InputType::Hex, entry, PatternEntry::validate(InputType::Hex, entry).echo, true).length,
                 998);
    }

    // Text that reached the entry past its limit without the key filter is no pattern:
    // it is invalid and echoes nothing, in every input type, one character past the limit.
    void entryPastTheLimitIsInvalid_data()
    {
        QTest::addColumn<InputType>("type");
        QTest::addColumn<QChar>("digit");
        // Each digit, repeated to fill a group, has to give a value that fits a byte: aa, decimal
        // 111, octal 111 and binary 11111111 do. Otherwise the entry at the limit would be invalid
        // for another reason.
        QTest::newRow("Text String") << InputType::TextString << QChar(u'q');
        QTest::newRow("Hex") << InputType::Hex << QChar(u'a');
        QTest::newRow("Decimal") << InputType::Decimal << QChar(u'1');
        QTest::newRow("Octal") << InputType::Octal << QChar(u'1');
        QTest::newRow("Binary") << InputType::Binary << QChar(u'1');
    }
    void entryPastTheLimitIsInvalid()
    {
        QFETCH(InputType, type);
        QFETCH(QChar, digit);
        const qsizetype limit = PatternEntry::maxEntryLength(type);
        const PatternEntry::Validation atLimit = PatternEntry::validate(type, QString(limit, digit));
        QVERIFY(atLimit.valid);
        // The limit is a whole number of groups, so every byte has its echo character.
        QCOMPARE(atLimit.echo.size(), PatternEntry::MaxPatternLength);
        // One digit too many also leaves an incomplete group in the number types, which is invalid
        // by itself; the empty echo shows that the length was what counted.
        const PatternEntry::Validation past = PatternEntry::validate(type, QString(limit + 1, digit));
        QVERIFY(!past.valid);
        QVERIFY(past.echo.isEmpty());
        // A whole group more leaves no stray digit, so here the length alone can make the entry
        // invalid.
        const PatternEntry::Validation wholeBytePast = PatternEntry::validate(
            type, QString(limit + PatternEntry::groupWidth(type), digit));
        QVERIFY(!wholeBytePast.valid);
    }

    // How a message names a pattern: its echo while every character shows, else its bytes.
    void shownPatterns_data()
    {
        QTest::addColumn<QString>("echo");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        // The bytes are folded for a search without Match Case, but the message keeps the letters
        // as typed.
        QTest::newRow("letters") << "AB" << QByteArray("ab") << "AB";
        // The length is given because the zero byte would otherwise end the string.
        QTest::newRow("zero bytes echo as dots") << "A.." << QByteArray("a\0.", 3) << "A..";
        // One character that does not show switches the whole pattern to bytes. The letter appears
        // as 41, from the echo, and not as the folded 61.
        QTest::newRow("a line feed") << "A\n" << QByteArray("a\n") << "41 0a";
        // Both dots look alike in the echo, so the bytes have to decide: one is 00, the other 2e.
        QTest::newRow("a line feed, a zero and a dot") << QString::fromLatin1("\n..") << QByteArray("\n\0.", 3)
                                                       << "0a 00 2e";
        // The euro sign alone would show, but 01 does not, so it is written as its code page byte
        // 80.
        QTest::newRow("a code page's high byte") << QString(QChar(0x20ac)) + QChar(0x01) << QByteArray("\x80\x01")
                                                 << "80 01";
        QTest::newRow("tab and delete") << QString::fromLatin1("\t\x7f") << QByteArray("\t\x7f") << "09 7f";
    }
    void shownPatterns()
    {
        QFETCH(QString, echo);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QCOMPARE(PatternEntry::shownPattern(echo, bytes), shown);
    }
    // Wildcards show as typed: as "?" in an echo that shows, as "??" and "4?" among bytes.
    void shownWildcards()
    {
        // The mask gives the first byte whole, nothing of the second and the high nibble of the
        // third.
        const QByteArray mask = QByteArray::fromHex("ff00f0");
        QCOMPARE(PatternEntry::shownPattern(QStringLiteral("A??"), QByteArray("a\0\x40", 3), mask),
                 QStringLiteral("A??"));
        QCOMPARE(PatternEntry::shownPattern(QString::fromLatin1("\n??"), QByteArray("\n\0\x40", 3), mask),
                 QStringLiteral("0a ?? 4?"));
    }

    void codePageRoundTrip()
    {
        // The loop includes the byte values Windows-1252 leaves unassigned, so each of them needs
        // a character of its own to map back from.
        for (int b = 0; b < 256; ++b)
            QCOMPARE(Windows1252::byteOf(Windows1252::charOf(uchar(b))), b);
        // -1 lies outside 0 to 255, so it cannot be mistaken for a byte.
        QCOMPARE(Windows1252::byteOf(QChar(0x0416)), -1);
    }
};

QTEST_GUILESS_MAIN(TestPatternEntry)
#include "tst_pattern_entry.moc"
