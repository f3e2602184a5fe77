// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include "core/search/strings_scan.h"
#include "support/file_helpers.h"
#include "support/memory_chunk_reader.h"
#include "support/strings_listing.h"
#include "support/system_tool.h"

using StringsScan::Encoding;

namespace {

// Gives a scan of in-memory bytes the same shape as the parsed output of strings, a list of offset
// and text pairs, so the two can be compared with ==. The scan reports only positions, and each
// text is cut from bytes by its offset and byte length.
StringsListing fromScan(const QByteArray &bytes, Encoding encoding, int minimum, qint64 chunk)
{
    MemoryChunkReader memory;
    memory.bytes = bytes;
    StringsListing listing;
    const StringsScan::Result r = StringsScan::scan(
        memory.reader(), 0, bytes.size(), encoding, minimum,
        [&](const qint64 *offsets, const qint32 *lengths, qint64 count) {
            for (qint64 k = 0; k < count; ++k) {
                QByteArray text = bytes.mid(offsets[k], lengths[k]);
                // A UTF-16LE length counts both bytes of a character, so keeping every second byte
                // turns "a\0b\0" into "ab", the single-byte form the expected listing is compared
                // in.
                if (encoding == Encoding::Utf16le) {
                    QByteArray low;
                    for (qsizetype i = 0; i < text.size(); i += 2)
                        low += text[i];
                    text = low;
                }
                listing.append({offsets[k], text});
            }
            return true;
        },
        {}, chunk);
    // QVERIFY2 returns without a value and cannot be used in a function that returns a listing, so
    // a failed scan ends the whole program here.
    if (r.failed())
        qFatal("the scan of memory failed");
    return listing;
}

QString describe(const StringsListing &listing, qsizetype at)
{
    // The index equals the size when one listing is a prefix of the other.
    if (at >= listing.size())
        return QStringLiteral("(end)");
    // Hex makes tabs and trailing spaces visible in the failure message.
    return QStringLiteral("%1 %2").arg(listing[at].first).arg(QString::fromLatin1(listing[at].second.toHex()));
}

} // namespace

// Strings lists exactly what binutils' strings lists: the same offsets and texts, on the
// machine's own programs and on bytes made to catch the edges (tabs, bytes above 0x7e,
// runs cut by the end, UTF-16LE characters out of step).
class TestStringsScan : public QObject
{
    Q_OBJECT
private:
    // QSKIP and QVERIFY2 return from this helper only, so a caller goes on to its next comparison
    // after one fails.
    void compareWithStrings(const QString &file, Encoding encoding, int minimum, qint64 chunk)
    {
        // -a reads the whole file rather than chosen sections of an executable, and -t d prints
        // decimal offsets before the texts.
        QStringList arguments{QStringLiteral("-a"), QStringLiteral("-n"), QString::number(minimum),
                              QStringLiteral("-t"), QStringLiteral("d")};
        if (encoding == Encoding::Utf16le)
            arguments << QStringLiteral("-el");
        arguments << file;
        const ToolRun run = runSystemTool(QStringLiteral("strings"), arguments);
        if (!run.installed)
            QSKIP("strings is not installed (Debian package binutils)");
        QVERIFY2(run.succeeded(), run.report().constData());
        const QByteArray bytes = readFile(file);
        const StringsListing expected = stringsListing(run.out);
        const StringsListing found = fromScan(bytes, encoding, minimum, chunk);
        qsizetype i = 0;
        while (i < expected.size() && i < found.size() && expected[i] == found[i])
            ++i;
        // Both ends must be reached: with three expected runs and two equal found ones, i stops at
        // 2 and the found side is shown as "(end)".
        QVERIFY2(i == expected.size() && i == found.size(),
                 qPrintable(QStringLiteral("%1 -n %2: first difference at run %3: strings %4, ours %5")
                                .arg(file).arg(minimum).arg(i).arg(describe(expected, i), describe(found, i))));
    }

private slots:
    void programsOfThisMachine_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<int>("minimum");
        for (const char *program : {"/usr/bin/ls", "/usr/bin/strings", "/usr/bin/cmake"}) {
            // A program that is absent gets no rows, so the test does not depend on what is
            // installed.
            if (!QFile::exists(QString::fromLatin1(program)))
                continue;
            for (const int n : {4, 8}) {
                QTest::addRow("%s ASCII -n %d", program, n) << QString::fromLatin1(program) << 0 << n;
                QTest::addRow("%s UTF-16LE -n %d", program, n) << QString::fromLatin1(program) << 1 << n;
            }
        }
    }
    void programsOfThisMachine()
    {
        QFETCH(QString, file);
        QFETCH(int, encoding);
        QFETCH(int, minimum);
        compareWithStrings(file, encoding ? Encoding::Utf16le : Encoding::Ascii, minimum, SearchEngine::FileChunkLength);
    }

    void madeBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("minimum");
        // With a minimum of 4 the runs are "ab\tcd" at 1 and "abcd" at 11, while "xyz" is too
        // short. The split literals keep the hex escape from swallowing the letters after it.
        QTest::newRow("a tab inside, a run at the end") << QByteArray("\x01" "ab\tcd\x80xyz\x7f" "abcd") << 4;
        // The explicit size keeps the leading zero byte, which would otherwise end the array at
        // once.
        QTest::newRow("exactly the minimum, cut by the end") << QByteArray("\x00" "abc", 4) << 4;
        QTest::newRow("high bytes and controls") << QByteArray("\xe9t\xe9 abcd\r\nefgh\x1b[0m") << 4;
        // The byte 0x01 at offset 8 moves the second run to the odd offset 9.
        QTest::newRow("UTF-16LE out of step") << QByteArray("a\0b\0c\0d\0\x01" "e\0f\0g\0h\0i\0", 19) << 4;
        // The run starts at 1, and the pair 'e', 0x01 at offset 9 is one character above Latin-1.
        // The size of 22 includes the literal's own terminating zero.
        QTest::newRow("UTF-16LE with a high byte") << QByteArray("\0a\0b\0c\0d\0e\x01" "f\0g\0h\0i\0j\0", 22) << 4;
        QTest::newRow("UTF-16LE, an odd byte at the end") << QByteArray("w\0x\0y\0z\0q", 9) << 4;
    }
    void madeBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, minimum);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("made.bin"));
        writeFile(file, bytes);
        // Chunks of 3 are shorter than the minimum run and odd, so runs and UTF-16LE pairs
        // straddle chunk borders.
        compareWithStrings(file, Encoding::Ascii, minimum, 3);
        compareWithStrings(file, Encoding::Utf16le, minimum, 3);
    }

    // Random bytes of a text-like mixture, read in small chunks, against strings.
    void randomMixtures()
    {
        QTemporaryDir dir;
        // The fixed seed gives the same bytes each time, so a failing round can be repeated.
        QRandomGenerator random(34);
        const char alphabet[] = {'a', 'Z', ' ', '\t', '\0', '\n', char(0x7f), char(0xc3), '~', '\x01'};
        for (int round = 0; round < 20; ++round) {
            QByteArray bytes(random.bounded(1, 4000), '\0');
            // The upper bound is exclusive and must match the ten entries of alphabet; half are
            // printable or a tab, so runs often end near the minimum.
            for (char &c : bytes)
                c = alphabet[random.bounded(0, 10)];
            const QString file = dir.filePath(QStringLiteral("mix%1.bin").arg(round));
            writeFile(file, bytes);
            // The minimum cycles through 4, 5 and 6 while the chunk grows from 1 to 20.
            compareWithStrings(file, Encoding::Ascii, 4 + round % 3, 1 + round);
            compareWithStrings(file, Encoding::Utf16le, 4, 1 + round);
        }
    }
};

QTEST_GUILESS_MAIN(TestStringsScan)
#include "tst_strings_scan.moc"
