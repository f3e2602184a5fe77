// SPDX-License-Identifier: GPL-3.0-or-later
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "core/rescue/rescue_map.h"
#include "support/file_helpers.h"
#include "support/system_tool.h"

// Checks that RescueMap parses, edits and writes ddrescue map files. The table tests keep area
// lists as short hexadecimal text: areas() turns that text into Area values and written() turns
// values back into text, so both sides of a comparison have one format and a failure prints
// readably. The last two tests exchange files with the ddrescuelog program in a temporary
// directory and are skipped where it is not installed. The write-and-parse-back check comes before
// that skip, so it runs on every machine.
Q_DECLARE_METATYPE(RescueMap::Area)

namespace {

using Areas = std::vector<RescueMap::Area>;

// Areas written as "pos size status" triples, in hexadecimal: "0 1000 + 1000 200 -".
Areas areas(const QByteArray &text)
{
    Areas out;
    // simplified() folds each run of whitespace into one space, so no empty field can shift the
    // triples. Empty text still splits into one empty field, which the loop bound rejects, giving
    // an empty list.
    const QList<QByteArray> f = text.simplified().split(' ');
    // An incomplete triple at the end is dropped without a message: with five fields, i = 3 fails
    // 3 + 2 < 5.
    for (qsizetype i = 0; i + 2 < f.size(); i += 3)
        out.push_back({f[i].toLongLong(nullptr, 16), f[i + 1].toLongLong(nullptr, 16), RescueMap::Status(f[i + 2][0])});
    return out;
}

// The inverse of areas(), in lowercase hexadecimal without a prefix. An empty list gives empty
// text.
QByteArray written(const Areas &list)
{
    QByteArray out;
    for (const RescueMap::Area &a : list)
        out += QByteArray::number(a.pos, 16) + ' ' + QByteArray::number(a.size, 16) + ' ' + char(a.status) + ' ';
    // Each area ends with a space, so the last one has to go for the text to match the form the
    // rows use.
    return out.trimmed();
}

// The sectors of status, as ddrescuelog lists them (one number a line).
QByteArray sectorsOf(const Areas &list, char status, qint64 sector)
{
    QByteArray out;
    for (const RescueMap::Area &a : list) {
        if (a.status != status)
            continue;
        // The start rounds down and the end rounds up, so a sector that is partly covered is
        // listed too. With 512-byte sectors, an area at 0x4000 of size 0x400 gives 16384 / 512 =
        // 32 up to, but not including, 17408 / 512 = 34: sectors 32 and 33.
        for (qint64 s = a.pos / sector; s < (a.end() + sector - 1) / sector; ++s)
            out += QByteArray::number(s) + '\n';
    }
    return out;
}

} // namespace

// The map file of a device being rescued, read and written as GNU ddrescue reads and writes
// it, checked against ddrescue's own tool where it can be.
class TestRescueMap : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected"); // the areas, or empty when refused
        // Lines count from 1 and include comment lines. Rows that parse carry 0 here, which
        // parse() does not compare.
        QTest::addColumn<int>("faultyLine");
        // Rows that are refused fill phase and pass with '+' and 0 just to complete the row; the
        // test returns before it looks at them.
        QTest::addColumn<char>("phase");
        QTest::addColumn<int>("pass");

        QTest::newRow("ddrescue's own") << QByteArray("# Mapfile. Created by GNU ddrescue version 1.27\n"
                                                      "# Command line: ddrescue -d /dev/sdb img map\n"
                                                      "# Start time:   2025-01-04 07:11:08\n"
                                                      "# Current time: 2025-01-04 07:11:09\n"
                                                      "# Scraping failed blocks... (forwards)\n"
                                                      "# current_pos  current_status  current_pass\n"
                                                      "0x00100C00     /               1\n"
                                                      "#      pos        size  status\n"
                                                      "0x00000000  0x00100000  +\n"
                                                      "0x00100000  0x00001000  -\n"
                                                      "0x00101000  0x001FF200  /\n"
                                                      "0x00300200  0x00000200  *\n"
                                                      "0x00300400  0x004FFC00  ?\n")
                                         << QByteArray("0 100000 + 100000 1000 - 101000 1ff200 / 300200 200 * 300400 4ffc00 ?")
                                         << 0 << '/' << 1;
        // The first line that is not a comment holds the position and phase. Without a third field
        // the pass reads as 0.
        QTest::newRow("no pass, as before ddrescue 1.21")
            << QByteArray("0x0 -\n0x0 0x400 -\n0x400 0x200 +\n") << QByteArray("0 400 - 400 200 +") << 0 << '-' << 0;
        // A leading 0 makes a number octal, so 01000 is 512, or 0x200. Blank lines are skipped
        // both before the status line and between areas.
        QTest::newRow("decimal, octal, blank lines, carriage returns")
            << QByteArray("\r\n512 ? 2\r\n0 512 +\r\n\r\n512 01000 ?\r\n") << QByteArray("0 200 + 200 200 ?") << 0 << '?'
            << 2;
        // Touching areas of equal status merge while parsing: 0 to 0x200 and 0x200 to 0x400 become
        // one area of size 0x400.
        QTest::newRow("same status twice: one area")
            << QByteArray("0 +\n0 0x200 +\n0x200 0x200 +\n") << QByteArray("0 400 +") << 0 << '+' << 0;
        // The first area may begin anywhere; just the areas after it must join up. F is accepted
        // here as a phase, though a row below refuses it as an area status.
        QTest::newRow("starts past 0") << QByteArray("0 F\n0x1000 0x200 -\n") << QByteArray("1000 200 -") << 0 << 'F' << 0;
        // The second area should begin at 0x200, where the first ends, so the line that breaks the
        // chain is the one reported.
        QTest::newRow("a gap") << QByteArray("0 +\n0 0x200 +\n0x400 0x200 -\n") << QByteArray() << 3 << '+' << 0;
        // The same rule from the other side: the first area ends at 0x400, but the next begins at
        // 0x200.
        QTest::newRow("an overlap") << QByteArray("0 +\n0 0x400 +\n0x200 0x200 -\n") << QByteArray() << 3 << '+' << 0;
        QTest::newRow("no such status") << QByteArray("0 +\n0 0x200 x\n") << QByteArray() << 2 << '+' << 0;
        QTest::newRow("F is no area status") << QByteArray("0 +\n0 0x200 F\n") << QByteArray() << 2 << '+' << 0;
        QTest::newRow("no such phase") << QByteArray("# c\n0 x 1\n0 0x200 +\n") << QByteArray() << 2 << '+' << 0;
        QTest::newRow("size 0") << QByteArray("0 +\n0 0 +\n") << QByteArray() << 2 << '+' << 0;
        QTest::newRow("negative size") << QByteArray("0 +\n0 -0x200 +\n") << QByteArray() << 2 << '+' << 0;
        // The whole field has to be a number; the valid start 0x2 is not enough.
        QTest::newRow("not a number") << QByteArray("0 +\n0 0x2g0 +\n") << QByteArray() << 2 << '+' << 0;
        QTest::newRow("a field too many") << QByteArray("0 +\n0 0x200 + 1\n") << QByteArray() << 2 << '+' << 0;
        QTest::newRow("nothing but comments") << QByteArray("# a\n# b\n") << QByteArray() << 3 << '+' << 0;
    }

    void parse()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        QFETCH(int, faultyLine);
        QFETCH(char, phase);
        QFETCH(int, pass);
        // No row expects -1, so a refusal that leaves line unset fails the comparison below.
        int line = -1;
        const std::optional<RescueMap> map = RescueMap::parse(text, &line);
        // Empty areas mark a row that must be refused, so a map without areas cannot be expected
        // as a good result here.
        if (expected.isEmpty()) {
            QVERIFY(!map);
            QCOMPARE(line, faultyLine);
            return;
        }
        QVERIFY2(map, qPrintable(QStringLiteral("refused at line %1").arg(line)));
        // The expected text goes through areas() and written() as well, so its spacing and letter
        // case do not matter.
        QCOMPARE(written(map->areas()), written(areas(expected)));
        QCOMPARE(char(map->phase()), phase);
        QCOMPARE(map->pass(), pass);
    }

    void setStatus_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<qint64>("pos");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<char>("status");
        QTest::addColumn<QByteArray>("after");

        // The area splits in three: 0x200 + 0x200 = 0x400 is where the rest begins, and 0x1000 -
        // 0x400 = 0xc00 is its size.
        QTest::newRow("inside one area") << QByteArray("0 1000 ?") << qint64(0x200) << qint64(0x200) << '-'
                                         << QByteArray("0 200 ? 200 200 - 400 c00 ?");
        QTest::newRow("at its start") << QByteArray("0 1000 ?") << qint64(0) << qint64(0x200) << '+'
                                      << QByteArray("0 200 + 200 e00 ?");
        QTest::newRow("at its end") << QByteArray("0 1000 ?") << qint64(0xe00) << qint64(0x200) << '+'
                                    << QByteArray("0 e00 ? e00 200 +");
        // The changed range has the status of its left neighbour and must merge with it: 0x200 +
        // 0x200 = 0x400.
        QTest::newRow("joins the one before") << QByteArray("0 200 + 200 e00 ?") << qint64(0x200) << qint64(0x200) << '+'
                                              << QByteArray("0 400 + 400 c00 ?");
        // Both neighbours match the new status, so three areas collapse into one.
        QTest::newRow("fills a hole between two of its own")
            << QByteArray("0 200 + 200 200 - 400 200 +") << qint64(0x200) << qint64(0x200) << '+' << QByteArray("0 600 +");
        // The range runs from 0x100 to 0x500. It shortens the first area to 0x100, swallows the
        // second whole and leaves the last 0x100 bytes of the third.
        QTest::newRow("across several") << QByteArray("0 200 + 200 200 - 400 200 * 600 200 ?") << qint64(0x100)
                                        << qint64(0x400) << '/' << QByteArray("0 100 + 100 400 / 500 100 * 600 200 ?");
        // Setting half of an area to the status it has already must not leave it split in two.
        QTest::newRow("the same status: no change") << QByteArray("0 200 + 200 200 -") << qint64(0x200) << qint64(0x100)
                                                    << '-' << QByteArray("0 200 + 200 200 -");
        // The range 0 to 0x1000 is clipped at both ends to the map's 0x200 to 0x600, so the map
        // does not grow.
        QTest::newRow("cut to the map") << QByteArray("200 400 ?") << qint64(0) << qint64(0x1000) << '+'
                                        << QByteArray("200 400 +");
        // The map ends at 0x600, exclusive, so a range that begins there touches nothing.
        QTest::newRow("outside the map") << QByteArray("200 400 ?") << qint64(0x600) << qint64(0x200) << '+'
                                         << QByteArray("200 400 ?");
    }

    void setStatus()
    {
        QFETCH(QByteArray, before);
        QFETCH(qint64, pos);
        QFETCH(qint64, size);
        QFETCH(char, status);
        QFETCH(QByteArray, after);
        // The starting map is built by parsing, which allows one that begins past 0, such as "200
        // 400 ?", and one already split into areas.
        QByteArray text = "0 ?\n";
        // These numbers are decimal, unlike the rows: 0x200 is written as 512, which the parser
        // reads as decimal for want of a prefix.
        for (const RescueMap::Area &a : areas(before))
            text += QByteArray::number(a.pos) + ' ' + QByteArray::number(a.size) + ' ' + char(a.status) + '\n';
        std::optional<RescueMap> map = RescueMap::parse(text);
        QVERIFY(map);
        map->setStatus(pos, size, RescueMap::Status(status));
        QCOMPARE(written(map->areas()), written(areas(after)));
    }

    // What we write, ddrescue's tool reads: the totals it shows and the sectors it lists are
    // ours, and what we write reads back the same.
    void ddrescuelogReadsWhatWeWrite()
    {
        RescueMap map(0x10000);
        map.setStatus(0, 0x4000, RescueMap::Finished);
        map.setStatus(0x4000, 0x400, RescueMap::BadSector);
        map.setStatus(0x4400, 0x200, RescueMap::NonScraped);
        // This range ends at 0x5600. The bytes from there to 0x8000 are set by no call and keep
        // the status the constructor gave them.
        map.setStatus(0x4600, 0x1000, RescueMap::NonTrimmed);
        map.setStatus(0x8000, 0x200, RescueMap::BadSector);
        map.setStatus(0x8200, 0x7e00, RescueMap::Finished);
        map.setCurrent(0x8000, RescueMap::Scraping, 1);
        // The bad areas are apart, so they stay two. Their sizes 0x400 and 0x200 add up to 0x600,
        // the 1536 bytes the tool has to report below.
        QCOMPARE(map.areaCount(RescueMap::BadSector), 2);
        QCOMPARE(map.bytes(RescueMap::BadSector), qint64(0x600));

        const QByteArray text = map.toText(QStringLiteral("Morvanex test"));
        const std::optional<RescueMap> back = RescueMap::parse(text);
        QVERIFY(back);
        QCOMPARE(written(back->areas()), written(map.areas()));
        QCOMPARE(back->currentPos(), map.currentPos());
        QCOMPARE(back->phase(), map.phase());

        // The directory is removed when dir goes out of scope, so dir must outlive every run of
        // the tool on the file in it.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("disk.map"));
        writeFile(path, text);
        const ToolRun totals = runSystemTool(QStringLiteral("ddrescuelog"), {QStringLiteral("-t"), path});
        if (!totals.installed)
            QSKIP("ddrescuelog is not installed (package gddrescue)");
        QVERIFY2(totals.succeeded(), totals.report().constData());
        QVERIFY2(totals.out.contains("bad-sector:"), totals.out.constData());
        // The tool pads its table with spaces; simplified() removes the padding so that the text
        // can be matched.
        QVERIFY2(QByteArray(totals.out).simplified().contains("bad-sector: 1536 B, in 2 area(s)"), totals.out.constData());
        // A status that no area has must give an empty list on both sides.
        for (const char status : {'-', '+', '/', '*', '?'}) {
            const ToolRun list = runSystemTool(QStringLiteral("ddrescuelog"),
                                               {QStringLiteral("-b512"), QStringLiteral("--list-blocks=") + QChar(status), path});
            QVERIFY2(list.succeeded(), list.report().constData());
            // The 512 has to equal the -b512 given to the tool, or the sector numbers would count
            // different units.
            QCOMPARE(list.out, sectorsOf(map.areas(), status, 512));
        }
    }

    // A map that ddrescue's tool makes from a list of sectors reads as those sectors.
    void weReadWhatDdrescuelogWrites()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString list = dir.filePath(QStringLiteral("bad.txt"));
        // At 512 bytes a sector, 3 and 4 cover 0x600 to 0xa00, and 9 covers 0x1200 to 0x1400.
        writeFile(list, "3\n4\n9\n");
        const QString path = dir.filePath(QStringLiteral("made.map"));
        // Looked up beforehand because the program started below is sh, and finding sh tells
        // nothing about ddrescuelog.
        if (QStandardPaths::findExecutable(QStringLiteral("ddrescuelog")).isEmpty())
            QSKIP("ddrescuelog is not installed (package gddrescue)");
        // -c reads the list from its standard input; the list goes in through a shell.
        const ToolRun viaShell = runSystemTool(QStringLiteral("sh"),
                                               {QStringLiteral("-c"), QStringLiteral("ddrescuelog -b512 -s8192 -c-+ - < \"$2\" > \"$1\""),
                                                QStringLiteral("sh"), path, list});
        // The second "sh" becomes $0, which makes path $1 and list $2. Passed as arguments and
        // quoted in the script, the paths may hold spaces.
        QVERIFY2(viaShell.succeeded(), viaShell.report().constData());
        int line = 0;
        const std::optional<RescueMap> read = RescueMap::parse(readFile(path), &line);
        QVERIFY2(read, qPrintable(QString::number(line)));
        // The map covers 8192 = 0x2000 bytes. Listed sectors are '-' and the rest '+', and the
        // last area ends at 0x1400 + 0xc00 = 0x2000.
        QCOMPARE(written(read->areas()), written(areas("0 600 + 600 400 - a00 800 + 1200 200 - 1400 c00 +")));
    }
};

QTEST_GUILESS_MAIN(TestRescueMap)
#include "tst_rescue_map.moc"
