// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>
#include <algorithm>
#include <limits>

#include "core/page/page_model.h"
#include "core/goto/goto_rules.h"

using GotoRules::Command;
using Status = GotoRules::Number::Status;

Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(Status)
Q_DECLARE_METATYPE(OffsetRadix)

namespace {

constexpr qint64 Largest = std::numeric_limits<qint64>::max();

} // namespace

class TestGotoRules : public QObject
{
    Q_OBJECT
private slots:
    void readNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OffsetRadix>("radix");
        QTest::addColumn<Status>("status");
        QTest::addColumn<qint64>("value");
        const auto hex = OffsetRadix::Hex;
        const auto dec = OffsetRadix::Decimal;
        QTest::newRow("hex 1f0") << "1f0" << hex << Status::Valid << qint64(496);
        QTest::newRow("hex upper case") << "1F0" << hex << Status::Valid << qint64(496);
        QTest::newRow("decimal 496") << "496" << dec << Status::Valid << qint64(496);
        QTest::newRow("hex empty") << "" << hex << Status::Empty << qint64(0);
        QTest::newRow("decimal empty") << "" << dec << Status::Empty << qint64(0);
        QTest::newRow("hex zero") << "0" << hex << Status::Valid << qint64(0);
        QTest::newRow("hex beyond 4 GiB") << "100000123" << hex << Status::Valid << qint64(0x100000123LL);
        QTest::newRow("decimal beyond 4 GiB") << "4294967587" << dec << Status::Valid << qint64(0x100000123LL);
        QTest::newRow("hex largest") << "7fffffffffffffff" << hex << Status::Valid << Largest;
        QTest::newRow("hex sign bit") << "8000000000000000" << hex << Status::TooLarge << qint64(0);
        QTest::newRow("hex seventeen digits") << "10000000000000123" << hex << Status::TooLarge << qint64(0);
        QTest::newRow("hex eighteen f") << "ffffffffffffffffff" << hex << Status::TooLarge << qint64(0);
        QTest::newRow("hex leading zeros") << "00000000000000000000001f0" << hex << Status::Valid << qint64(496);
        QTest::newRow("hex all zeros") << "00000000000000000000" << hex << Status::Valid << qint64(0);
        QTest::newRow("decimal largest") << "9223372036854775807" << dec << Status::Valid << Largest;
        QTest::newRow("decimal largest + 1") << "9223372036854775808" << dec << Status::TooLarge << qint64(0);
        QTest::newRow("decimal 2^64 + 291") << "18446744073709551907" << dec << Status::TooLarge << qint64(0);
        QTest::newRow("decimal leading zeros") << "0000000000000000000000496" << dec << Status::Valid << qint64(496);
        QTest::newRow("decimal with letters") << "12x4" << dec << Status::Unreadable << qint64(0);
        QTest::newRow("decimal hex letters") << "1f0" << dec << Status::Unreadable << qint64(0);
        QTest::newRow("hex letter g") << "1g0" << hex << Status::Unreadable << qint64(0);
        QTest::newRow("negative") << "-5" << dec << Status::Unreadable << qint64(0);
        QTest::newRow("plus sign") << "+5" << dec << Status::Unreadable << qint64(0);
        QTest::newRow("space") << " 5" << dec << Status::Unreadable << qint64(0);
        QTest::newRow("hex prefix") << "0x1f" << hex << Status::Unreadable << qint64(0);
        QTest::newRow("other script digit") << QString::fromUtf8("\u0663") << dec << Status::Unreadable << qint64(0);
        QTest::newRow("full-width digit") << QString::fromUtf8("\uff11") << hex << Status::Unreadable << qint64(0);
        QTest::newRow("too large and unreadable") << "99999999999999999999x" << dec << Status::Unreadable << qint64(0);
    }
    void readNumber()
    {
        QFETCH(QString, text);
        QFETCH(OffsetRadix, radix);
        QFETCH(Status, status);
        QFETCH(qint64, value);
        const GotoRules::Number number = GotoRules::readNumber(text, radix);
        QCOMPARE(number.status, status);
        if (status == Status::Valid)
            QCOMPARE(number.value, value);
    }

    void unreadableNumberText()
    {
        const MessageCatalogue english;
        QCOMPARE(GotoRules::unreadableNumberText(QStringLiteral("12x4"), OffsetRadix::Decimal, english),
                 QStringLiteral("\"12x4\" is not a valid decimal offset."));
        QCOMPARE(GotoRules::unreadableNumberText(QStringLiteral("zz"), OffsetRadix::Hex, english),
                 QStringLiteral("\"zz\" is not a valid hexadecimal offset."));
    }

    void admitsCharacter_data()
    {
        QTest::addColumn<QChar>("character");
        QTest::addColumn<OffsetRadix>("radix");
        QTest::addColumn<bool>("fromBackspace");
        QTest::addColumn<bool>("admitted");
        const auto hex = OffsetRadix::Hex;
        const auto dec = OffsetRadix::Decimal;
        QTest::newRow("hex 0") << QChar(u'0') << hex << false << true;
        QTest::newRow("hex 9") << QChar(u'9') << hex << false << true;
        QTest::newRow("hex a") << QChar(u'a') << hex << false << true;
        QTest::newRow("hex f") << QChar(u'f') << hex << false << true;
        QTest::newRow("hex A") << QChar(u'A') << hex << false << true;
        QTest::newRow("hex F") << QChar(u'F') << hex << false << true;
        QTest::newRow("hex g") << QChar(u'g') << hex << false << false;
        QTest::newRow("hex G") << QChar(u'G') << hex << false << false;
        QTest::newRow("decimal 5") << QChar(u'5') << dec << false << true;
        QTest::newRow("decimal a") << QChar(u'a') << dec << false << false;
        QTest::newRow("space") << QChar(u' ') << hex << false << false;
        QTest::newRow("minus") << QChar(u'-') << dec << false << false;
        QTest::newRow("enter") << QChar(u'\r') << hex << false << false;
        QTest::newRow("escape") << QChar(u'\x1b') << hex << false << false;
        QTest::newRow("ctrl+v") << QChar(u'\x16') << dec << false << false;
        QTest::newRow("other script digit") << QChar(u'\u0663') << dec << false << false;
        QTest::newRow("backspace") << QChar(u'\b') << dec << true << true;
        QTest::newRow("backspace without its key") << QChar(u'\b') << dec << false << false;
    }
    void admitsCharacter()
    {
        QFETCH(QChar, character);
        QFETCH(OffsetRadix, radix);
        QFETCH(bool, fromBackspace);
        QFETCH(bool, admitted);
        QCOMPARE(GotoRules::admitsCharacter(character, radix, fromBackspace), admitted);
    }

    // Documents of 1000 and 100 bytes shown 16 bytes a row, 10 rows a page: pages of 160
    // bytes; the 1000-byte one scrolls to row 53, whose page shows bytes 848 to 999.
    void place_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("caret");
        QTest::addColumn<qint64>("n");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<qint64>("target");
        QTest::addColumn<qint64>("row");
        QTest::addColumn<qint64>("pageIndex");
        const auto start = Command::FromStart;
        const auto fwd = Command::Forwards;
        const auto back = Command::Backwards;
        const auto end = Command::FromEnd;
        auto row = [](const char *name, Command c, qint64 size, qint64 p, qint64 caret, qint64 n,
                      bool refused, qint64 t = 0, qint64 r = 0, qint64 i = 0) {
            QTest::newRow(name) << c << size << p << caret << n << refused << t << r << i;
        };
        row("goto on the first page", start, 1000, 20, 330, 100, false, 100, 0, 100);
        row("goto 496", start, 1000, 0, 0, 496, false, 496, 31, 0);
        row("goto one page", start, 1000, 0, 0, 160, false, 160, 10, 0);
        row("goto last byte", start, 1000, 0, 0, 999, false, 999, 53, 151);
        row("goto size", start, 1000, 0, 0, 1000, true);
        row("goto largest", start, 1000, 0, 0, Largest, true);
        row("goto 0 from further down", start, 1000, 30, 500, 0, false, 0, 0, 0);
        row("goto beyond 4 GiB", start, 0x140000000LL, 0, 0, 0x100000123LL, false, 0x100000123LL,
            0x10000012LL, 3);

        row("forwards by 0", fwd, 1000, 5, 100, 0, false, 100, 5, 20);
        row("forwards to the page end", fwd, 1000, 5, 100, 139, false, 239, 5, 159);
        row("forwards past the page", fwd, 1000, 5, 100, 140, false, 240, 15, 0);
        row("forwards to the last byte", fwd, 1000, 5, 100, 899, false, 999, 53, 151);
        row("forwards to size", fwd, 1000, 5, 100, 900, true);
        row("forwards largest", fwd, 1000, 5, 100, Largest, true);
        row("forwards, caret scrolled above the page", fwd, 1000, 30, 100, 400, false, 500, 30, 20);
        row("forwards, caret scrolled below the page", fwd, 1000, 0, 700, 5, false, 705, 44, 1);
        row("forwards from the end", fwd, 1000, 53, 1000, 0, true);

        row("backwards by 0", back, 1000, 5, 200, 0, false, 200, 5, 120);
        row("backwards into the first page", back, 1000, 5, 200, 50, false, 150, 0, 150);
        row("backwards to 0", back, 1000, 5, 200, 200, false, 0, 0, 0);
        row("backwards past 0", back, 1000, 5, 200, 201, true);
        row("backwards largest", back, 1000, 5, 200, Largest, true);
        row("backwards on the page", back, 1000, 20, 400, 10, false, 390, 20, 70);
        row("backwards past the page", back, 1000, 20, 400, 100, false, 300, 18, 12);
        row("backwards by 0 after the last byte", back, 1000, 53, 1000, 0, false, 1000, 53, 152);
        row("backwards, caret scrolled below the page", back, 1000, 20, 900, 10, false, 890, 53, 42);

        row("from end 1", end, 1000, 0, 0, 1, false, 999, 53, 151);
        row("from end 0", end, 1000, 0, 0, 0, false, 1000, 53, 152);
        row("from end to the last page's top", end, 1000, 0, 0, 152, false, 848, 53, 0);
        row("from end above the last page", end, 1000, 0, 0, 153, false, 847, 52, 15);
        row("from end 500", end, 1000, 0, 0, 500, false, 500, 31, 4);
        row("from end to byte 1", end, 1000, 0, 0, 999, false, 1, 0, 1);
        row("from end size", end, 1000, 0, 0, 1000, true);
        row("from end largest", end, 1000, 0, 0, Largest, true);

        row("short: from end 30", end, 100, 0, 0, 30, false, 70, 0, 70);
        row("short: goto last byte", start, 100, 0, 0, 99, false, 99, 0, 99);
        row("short: backwards to 0", back, 100, 0, 90, 90, false, 0, 0, 0);
        row("short: forwards to the last byte", fwd, 100, 0, 90, 9, false, 99, 0, 99);
        row("short: forwards to size", fwd, 100, 0, 90, 10, true);
        row("empty: goto 0", start, 0, 0, 0, 0, true);
        row("empty: from end 0", end, 0, 0, 0, 0, true);
        row("empty: forwards 0", fwd, 0, 0, 0, 0, true);

        // A document of 2^63 - 1 bytes: every sum and difference stays in range; what
        // lies beyond the end is refused, never wrapped round to another offset.
        const qint64 lastTop = 576460752303423478; // the scroll maximum
        row("huge: goto the last byte", start, Largest, 0, 0, Largest - 1, false, Largest - 1, lastTop, 158);
        row("huge: forwards largest", fwd, Largest, lastTop, Largest - 10, Largest, true);
        row("huge: forwards to the last byte", fwd, Largest, lastTop, Largest - 10, 9, false, Largest - 1, lastTop, 158);
        row("huge: forwards to size", fwd, Largest, lastTop, Largest - 10, 10, true);
        row("huge: backwards to 0", back, Largest, lastTop, Largest - 1, Largest - 1, false, 0, 0, 0);
        row("huge: backwards largest", back, Largest, lastTop, Largest - 1, Largest, true);
        row("huge: from end 1", end, Largest, 0, 0, 1, false, Largest - 1, lastTop, 158);
        row("huge: from end largest", end, Largest, 0, 0, Largest, true);
    }
    void place()
    {
        QFETCH(Command, command);
        QFETCH(qint64, size);
        QFETCH(qint64, position);
        QFETCH(qint64, caret);
        QFETCH(qint64, n);
        QFETCH(bool, refused);
        constexpr int w = 16;
        constexpr int rows = 10;
        GotoRules::View view;
        view.size = size;
        view.bytesPerRow = w;
        view.pageSize = w * rows;
        view.scrollMaximum = PageModel::fileScrollMaximum(size, w, rows, true, false);
        view.position = position;
        view.caretOffset = caret;
        view.linesShown = std::clamp<qint64>(PageModel::rowCount(size, w) - position, 0, rows);

        const GotoRules::Placement at = GotoRules::place(command, view, n);
        QCOMPARE(at.refused, refused);
        if (refused)
            return;
        QFETCH(qint64, target);
        QFETCH(qint64, row);
        QFETCH(qint64, pageIndex);
        QCOMPARE(at.target, target);
        QCOMPARE(at.row, row);
        QCOMPARE(at.pageIndex, pageIndex);
        // Whatever the command, the caret lands on the target within the page shown.
        QCOMPARE(at.row * w + at.pageIndex, at.target);
        QVERIFY(at.row <= view.scrollMaximum);
        QVERIFY(at.pageIndex >= 0 && at.pageIndex <= view.pageSize);
    }
};

QTEST_APPLESS_MAIN(TestGotoRules)
#include "tst_goto_rules.moc"
