// SPDX-License-Identifier: GPL-3.0-or-later
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/document/chunk_scan.h"
#include "core/search/search_engine.h"
#include "support/memory_chunk_reader.h"
#include "support/english_reason.h"

using SearchEngine::Direction;
using Range = MemoryChunkReader::Range;

namespace {

// A case written as hex bytes: "|" where the search starts (the end of the selection),
// "[" and "]" around the occurrence the search must select. Spaces are for the eye.
struct Markup {
    QByteArray bytes;
    qint64 start = -1;
    qint64 matchStart = -1;
    qint64 matchEnd = -1;
};

Markup parse(const QString &text)
{
    Markup m;
    QByteArray digits;
    for (const QChar c : text) {
        if (c == u'|')
            m.start = m.bytes.size();
        else if (c == u'[')
            m.matchStart = m.bytes.size();
        else if (c == u']')
            m.matchEnd = m.bytes.size();
        else if (c.isLetterOrNumber()) {
            digits += char(c.unicode());
            if (digits.size() == 2) {
                m.bytes += QByteArray::fromHex(digits);
                digits.clear();
            }
        }
    }
    if (!digits.isEmpty())
        qFatal("odd digit in %s", qPrintable(text));
    return m;
}

// "?" in hex stands for a wildcard nibble.
SearchPattern pattern(const QByteArray &hex, bool matchCase)
{
    SearchPattern p;
    QByteArray digits = hex;
    digits.replace('?', '0');
    p.data = QByteArray::fromHex(digits);
    p.length = p.data.size();
    p.matchCase = matchCase;
    if (hex.contains('?')) {
        for (qsizetype i = 0; i + 1 < hex.size(); i += 2)
            p.mask += char((hex[i] == '?' ? 0 : 0xf0) | (hex[i + 1] == '?' ? 0 : 0x0f));
    }
    return p;
}

// Whether the pattern occurs at doc + i, byte by byte: a byte with a wildcard compares its
// given bits as they stand, a given byte folds when Match Case is off.
bool occursAt(const QByteArray &doc, qint64 i, const SearchPattern &p)
{
    for (qint64 k = 0; k < p.length; ++k) {
        uchar b = uchar(doc[i + k]);
        const uchar keep = k < p.mask.size() ? uchar(p.mask[k]) : 0xff;
        if (keep != 0xff) {
            if ((b & keep) != (uchar(p.data[k]) & keep))
                return false;
            continue;
        }
        if (!p.matchCase && b >= 'A' && b <= 'Z')
            b |= 0x20;
        if (b != uchar(p.data[k]))
            return false;
    }
    return true;
}

// A document in memory: reads as the scans' tests read, and writes that are recorded and
// fail, the way a full disk does, when they reach failWriteAt.
struct MemoryDocument : MemoryChunkReader {
    explicit MemoryDocument(const QByteArray &content)
    {
        bytes = content;
        bytes.detach(); // the first write must not move the bytes a read is copying
    }
    QList<Range> writes;
    qint64 failWriteAt = -1;

    SearchEngine::ChunkWriter writer()
    {
        return [this](qint64 offset, const char *data, qint64 length) {
            if (failWriteAt >= 0 && offset <= failWriteAt && failWriteAt < offset + length)
                return IoStatus::fromErrno(ENOSPC);
            writes << Range(offset, length);
            std::memcpy(bytes.data() + offset, data, size_t(length));
            return IoStatus();
        };
    }
};

// The order in which a search looks at the candidates, one at a time, with the plain
// comparison: the yardstick for the engine's fast scan.
qint64 referenceFind(const QByteArray &doc, qint64 start, const SearchPattern &p, Direction d)
{
    const qint64 size = doc.size(), len = p.length;
    if (len == 0 || size < len)
        return -1;
    auto at = [&](qint64 i) { return occursAt(doc, i, p); };
    if (d == Direction::Forward) {
        qint64 i = size - start < len ? 0 : start;
        for (qint64 n = 0; n <= size - len; ++n, i = (i + 1) % (size - len + 1)) {
            if (at(i))
                return i;
        }
    } else {
        qint64 i = start - len;
        for (qint64 n = 0; n <= size - len; ++n, --i) {
            if (i < 0)
                i = size - len;
            if (at(i))
                return i;
        }
    }
    return -1;
}

} // namespace

class TestSearchEngine : public QObject
{
    Q_OBJECT
private slots:
    void find_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<qint64>("chunk"); // candidates per chunk; 0 for the program's own

        auto row = [](const char *name, const char *markup, const char *pat, bool matchCase,
                      bool forward, qint64 chunk = 0) {
            QTest::newRow(name) << QString::fromLatin1(markup) << QByteArray(pat) << matchCase
                                << forward << chunk;
        };
        // Forward.
        row("on the caret", "00 |[41] 00 41", "41", true, true);
        row("after the caret", "41 |00 [41] 00", "41", true, true);
        row("only before the caret: wraps", "[41] 00 |00 00", "41", true, true);
        row("selected occurrence: wraps to itself", "00 [41 42]| 00", "4142", true, true);
        row("caret at the end: from the start", "[41] 00 00|", "41", true, true);
        row("too few bytes after the caret: from the start", "[41 42] 00 |00", "4142", true, true);
        row("ends at the last byte", "00 |00 [41 42]", "4142", true, true);
        row("cut by the end: not found", "00 |00 00 41", "4142", true, true);
        row("none", "00 |41 00 42", "4142", true, true);
        row("longer than the document", "|41 42", "414243", true, true);
        row("empty pattern finds nothing", "|41 42", "", true, true);
        row("across a chunk end", "|00 00 [41 42] 00 00", "4142", true, true, 3);
        row("across a chunk end, pattern of 5", "|00 00 [41 42 43 44 45] 00", "4142434445", true, true, 2);
        row("too few bytes after the caret, chunks of 1", "00 [41 42 43] 00 |00 00", "414243", true, true, 1);
        row("wraps, chunks of 1", "00 [41 42 43] 00 |00 00 00 00", "414243", true, true, 1);
        // Backward.
        row("up: ends at the start", "00 [41 42]| 00", "4142", true, false);
        row("up: before the caret", "[41] 00 |00", "41", true, false);
        row("up: reaches into the selection: after the wrap", "00 00 [41 4|2]", "4142", true, false);
        row("up: caret at 0 wraps to the end", "|00 00 [41]", "41", true, false);
        row("up: only after the caret", "00 |00 [41] 00", "41", true, false);
        row("up: none", "41 00 |00 42", "4142", true, false);
        row("up: across a chunk end", "00 00 00 [41 42] 00 00 00|", "4142", true, false, 3);
        row("up: across chunk ends after the wrap", "|00 00 [41 42 43] 00", "414243", true, false, 1);
        // Match Case off: A-Z fold, nothing else does.
        row("case off: AbC", "|00 [41 62 43]", "616263", false, true);
        row("case on: AbC is not abc", "|00 41 62 43", "616263", true, true);
        row("case off: neighbours of the letters stay", "|60 7b 00 [40 5b]", "405b", false, true);
        row("case off: Z and z", "|5b [5a 7a]", "7a7a", false, true);
        row("case off: 80-ff only themselves", "|c1 e1 00 [e1 c1]", "e1c1", false, true);
        row("case off up: a letter", "[4D] 00 6e|", "6d", false, false);
        // Wildcards: ?? any byte, 4? or ?f a byte with that nibble.
        row("wild: any byte between", "|4d 00 [4d 5a 90 00 50 45]", "4d5a????5045", true, true);
        row("wild: starts with a wildcard", "|[00 41] 41", "??41", true, true);
        row("wild: ends with a wildcard", "|00 [41 ff]", "41??", true, true);
        row("wild: ends with a wildcard, cut by the end", "|00 00 41", "41??", true, true);
        row("wild: high nibble", "|3f 50 [4e]", "4?", true, true);
        row("wild: low nibble", "|4e 5e [0f]", "?f", true, true);
        row("wild: nibbles only", "|51 62 [42 61]", "4?6?", true, true);
        row("wild: a wildcard nibble is not folded", "|61 [4a]", "4?", false, true);
        row("wild: given bytes fold, case off", "|00 [4D 7a 5A]", "6d??7a", false, true);
        row("wild: across a chunk end", "|00 00 [41 99 42] 00", "41??42", true, true, 2);
        row("wild: at a chunk end, wildcard last", "|00 00 00 [41 99]", "41??", true, true, 1);
        row("wild: up, across a chunk end", "00 [41 99 42] 00 00|", "41??42", true, false, 2);
        row("wild: up, wildcard first", "00 [07 41] 00|", "??41", true, false);
        row("wild: every byte is a wildcard: the first offset", "|[00 11] 22", "????", true, true);
    }

    void find()
    {
        QFETCH(QString, markup);
        QFETCH(QByteArray, pattern);
        QFETCH(bool, matchCase);
        QFETCH(bool, forward);
        QFETCH(qint64, chunk);
        const Markup m = parse(markup);
        QVERIFY(m.start >= 0);
        MemoryDocument doc{m.bytes};
        SearchEngine::Options options;
        if (chunk > 0)
            options.chunkLength = chunk;
        const SearchEngine::Result r = SearchEngine::find(doc.reader(), m.bytes.size(), m.start,
                                                          ::pattern(pattern, matchCase),
                                                          forward ? Direction::Forward : Direction::Backward,
                                                          options);
        QVERIFY(!r.failed());
        QCOMPARE(r.offset, m.matchStart);
        if (m.matchStart >= 0)
            QCOMPARE(m.matchEnd - m.matchStart, qint64(pattern.size() / 2));
        // No byte beyond the document is ever asked for.
        for (const Range &read : doc.reads)
            QVERIFY(read.first + read.second <= m.bytes.size());
    }

    // Random documents of few byte values, so occurrences abound: the fast scan (vector
    // loops of every width, tails, chunk ends, read ends, two chunks at once) finds exactly
    // what the plain walk over the candidates finds, and Replace All changes exactly what
    // replacing each occurrence of the document as it was, in order, changes.
    void agreesWithThePlainWalk_data()
    {
        QTest::addColumn<SearchEngine::Vectors>("vectors");
        QTest::newRow("no vectors") << SearchEngine::Vectors::None;
        QTest::newRow("SSE2") << SearchEngine::Vectors::Sse2;
        QTest::newRow("AVX2") << SearchEngine::Vectors::Avx2;
        QTest::newRow("AVX-512") << SearchEngine::Vectors::Avx512;
    }
    void agreesWithThePlainWalk()
    {
        QFETCH(SearchEngine::Vectors, vectors);
        if (vectors > SearchEngine::widestVectors())
            QSKIP("The processor has no such vectors");
        SearchEngine::limitVectors(vectors);
        const auto widest = qScopeGuard([] { SearchEngine::limitVectors(SearchEngine::Vectors::Avx512); });
        QRandomGenerator random(20261215);
        const char alphabet[] = {'a', 'A', 'b', 'B', '\0', char(0xe1)};
        auto randomBytes = [&](int size) {
            QByteArray bytes(size, '\0');
            for (char &c : bytes)
                c = alphabet[random.bounded(0, 6)];
            return bytes;
        };
        for (int round = 0; round < 2000; ++round) {
            // Half the documents are long enough for the vector loops to start on a cache
            // line and take two blocks at a time; a quarter of the patterns are long, taken
            // from the document so that it occurs.
            const QByteArray doc = randomBytes(random.bounded(0, round % 4 >= 2 ? 1200 : 200));
            const qint64 size = doc.size();
            const bool longPattern = round % 8 >= 6 && size > 70;
            const int len = longPattern ? random.bounded(6, 70) : random.bounded(1, 6);
            const bool matchCase = random.bounded(2);
            QByteArray pat = longPattern ? doc.mid(random.bounded(0, int(size) - len + 1), len) : randomBytes(len);
            for (char &c : pat) {
                if (!matchCase && c >= 'A' && c <= 'Z')
                    c = char(c | 0x20);
            }
            const SearchPattern p{pat, len, matchCase};
            SearchEngine::Options options;
            options.chunkLength = random.bounded(2) ? random.bounded(1, 70) : SearchEngine::FileChunkLength;
            options.readLength = random.bounded(2) ? random.bounded(1, 30) : SearchEngine::ReadLength;
            const QString what = QStringLiteral("doc %1 pattern %2 case %3 chunk %4 read %5")
                                     .arg(QString::fromLatin1(doc.toHex(' ')), QString::fromLatin1(pat.toHex()))
                                     .arg(matchCase).arg(options.chunkLength).arg(options.readLength);
            if (round % 2 == 0) {
                const qint64 start = random.bounded(0, int(size) + 1);
                const Direction d = random.bounded(2) ? Direction::Forward : Direction::Backward;
                MemoryDocument memory{doc};
                const qint64 found = SearchEngine::find(memory.reader(), size, start, p, d, options).offset;
                const qint64 expected = referenceFind(doc, start, p, d);
                if (found != expected) {
                    QFAIL(qPrintable(what + QStringLiteral(" start %1 %2: %3, expected %4")
                                                .arg(start).arg(d == Direction::Forward ? "down" : "up")
                                                .arg(found).arg(expected)));
                }
            } else {
                const QByteArray replacement = randomBytes(len);
                QByteArray expected = doc;
                qint64 count = 0;
                for (qint64 i = 0; i + len <= size; ++i) {
                    if (referenceFind(doc.mid(i, len), 0, p, Direction::Forward) == 0) {
                        expected.replace(i, len, replacement);
                        ++count;
                    }
                }
                MemoryDocument memory{doc};
                const SearchEngine::ReplaceResult r =
                    SearchEngine::replaceAll(memory.reader(), memory.writer(), size, p, replacement, options);
                if (memory.bytes != expected || r.count != count) {
                    QFAIL(qPrintable(what + QStringLiteral(" by %1: %2 (%3), expected %4 (%5)")
                                                .arg(QString::fromLatin1(replacement.toHex()),
                                                     QString::fromLatin1(memory.bytes.toHex(' ')))
                                                .arg(r.count)
                                                .arg(QString::fromLatin1(expected.toHex(' ')))
                                                .arg(count)));
                }
            }
        }
    }

    // The program's own chunk and read lengths: an occurrence across the end of the first
    // chunk is found forward from 0 and backward from the end, one across the end of the
    // first read of a chunk too, and a run over two chunks reports its progress once, after
    // 6,666,666 candidates.
    void acrossTheRealChunkEnd()
    {
        const qint64 size = SearchEngine::FileChunkLength + 1000;
        const SearchPattern p = pattern("5758595a", true);
        for (const qint64 at : {SearchEngine::FileChunkLength - 2, SearchEngine::ReadLength - 2}) {
            MemoryDocument doc{QByteArray(size, '\x11')};
            std::memcpy(doc.bytes.data() + at, "WXYZ", 4);
            QCOMPARE(SearchEngine::find(doc.reader(), size, 0, p, Direction::Forward).offset, at);
        }
        // Backward from the end, the first chunk holds the top 6,666,666 candidates; an
        // occurrence that begins just below them reaches into that chunk's bytes.
        MemoryDocument down{QByteArray(size, '\x11')};
        const qint64 chunkBottom = size - 4 - SearchEngine::FileChunkLength + 1;
        std::memcpy(down.bytes.data() + chunkBottom - 2, "WXYZ", 4);
        QList<qint64> progress;
        SearchEngine::Options options;
        options.progress = [&](qint64 done, qint64) {
            progress << done;
            return true;
        };
        QCOMPARE(SearchEngine::find(down.reader(), size, size, p, Direction::Backward, options).offset,
                 chunkBottom - 2);
        QCOMPARE(progress, QList<qint64>{SearchEngine::FileChunkLength});
        for (const Range &read : down.reads)
            QVERIFY(read.second <= SearchEngine::ReadLength + 3);
    }

    void readFailureEndsTheSearch()
    {
        MemoryDocument doc{QByteArray(100, '\0')};
        doc.bytes[90] = 'x';
        doc.failAt = 50;
        SearchEngine::Options options;
        options.chunkLength = 10;
        const SearchEngine::Result r = SearchEngine::find(doc.reader(), 100, 0, pattern("78", true),
                                                          Direction::Forward, options);
        QVERIFY(r.failed());
        QCOMPARE(r.offset, qint64(-1));
        QCOMPARE(englishReason(r.status), QStringLiteral("Input/output error"));
    }

    // Cancel stops the run between two chunks; progress counts the candidates examined.
    void progressAndCancel()
    {
        MemoryDocument doc{QByteArray(100, '\0')};
        QList<qint64> seen;
        SearchEngine::Options options;
        options.chunkLength = 10;
        options.progress = [&](qint64 done, qint64 total) {
            seen << done;
            return total == 100 && done < 30;
        };
        const SearchEngine::Result r = SearchEngine::find(doc.reader(), 100, 0, pattern("78", true),
                                                          Direction::Forward, options);
        QVERIFY(r.cancelled);
        QCOMPARE(seen, (QList<qint64>{10, 20, 30}));
        // Beyond the three chunks handed back, at most the chunks the helper may take ahead
        // of them are read, however the two threads were scheduled; not the rest.
        QVERIFY2(doc.reads.size() <= 3 + ChunkScan::ScanAhead, qPrintable(QString::number(doc.reads.size())));
    }

    // Holes hold zeros only: a pattern with another byte skips the chunks that lie wholly
    // in a hole without reading them; a pattern of zeros reads them.
    void holesAreSkipped()
    {
        MemoryDocument doc{QByteArray(100, '\0')};
        std::memcpy(doc.bytes.data() + 95, "\x01\x02", 2);
        SearchEngine::Options options;
        options.chunkLength = 10;
        options.nextData = [](qint64 offset) { return std::max<qint64>(offset, 90); };
        QCOMPARE(SearchEngine::find(doc.reader(), 100, 0, pattern("0102", true), Direction::Forward, options).offset,
                 qint64(95));
        for (const Range &read : doc.reads)
            QVERIFY2(read.first + read.second > 90, qPrintable(QString::number(read.first)));
        doc.reads.clear();
        QCOMPARE(SearchEngine::find(doc.reader(), 100, 0, pattern("000000", true), Direction::Backward, options).offset,
                 qint64(97));
        QCOMPARE(SearchEngine::find(doc.reader(), 100, 0, pattern("0000", true), Direction::Forward, options).offset,
                 qint64(0));
    }

    // Wildcard patterns on random documents of few byte values, with every vector width:
    // Find, Find All and Replace All agree with the byte-by-byte walk. The bits under a
    // wildcard keep their value when replacing.
    void wildcardsAgreeWithThePlainWalk_data() { agreesWithThePlainWalk_data(); }
    void wildcardsAgreeWithThePlainWalk()
    {
        QFETCH(SearchEngine::Vectors, vectors);
        if (vectors > SearchEngine::widestVectors())
            QSKIP("The processor has no such vectors");
        SearchEngine::limitVectors(vectors);
        const auto widest = qScopeGuard([] { SearchEngine::limitVectors(SearchEngine::Vectors::Avx512); });
        QRandomGenerator random(20270104);
        const char alphabet[] = {'a', 'A', 'Q', 'q', '\0', char(0xe1)};
        auto randomBytes = [&](int size) {
            QByteArray bytes(size, '\0');
            for (char &c : bytes)
                c = alphabet[random.bounded(0, 6)];
            return bytes;
        };
        const uchar masks[] = {0xff, 0xff, 0x00, 0xf0, 0x0f};
        for (int round = 0; round < 1500; ++round) {
            const QByteArray doc = randomBytes(random.bounded(0, round % 2 ? 1200 : 200));
            const qint64 size = doc.size();
            const int len = random.bounded(1, round % 4 == 3 ? 40 : 6);
            const bool matchCase = random.bounded(2);
            SearchPattern p{randomBytes(len), len, matchCase};
            for (int k = 0; k < len; ++k) {
                const uchar keep = masks[random.bounded(0, 5)];
                p.mask += char(keep);
                if (keep != 0xff)
                    p.data[k] = char(uchar(p.data[k]) & keep);
                else if (!matchCase && p.data[k] >= 'A' && p.data[k] <= 'Z')
                    p.data[k] = char(p.data[k] | 0x20);
            }
            SearchEngine::Options options;
            options.chunkLength = random.bounded(2) ? random.bounded(1, 70) : SearchEngine::FileChunkLength;
            options.readLength = random.bounded(2) ? random.bounded(1, 30) : SearchEngine::ReadLength;
            const QString what = QStringLiteral("doc %1 pattern %2 mask %3 case %4 chunk %5 read %6")
                                     .arg(QString::fromLatin1(doc.toHex(' ')), QString::fromLatin1(p.data.toHex()),
                                          QString::fromLatin1(p.mask.toHex()))
                                     .arg(matchCase).arg(options.chunkLength).arg(options.readLength);
            QList<qint64> expectedHits;
            for (qint64 i = 0; i + len <= size; ++i) {
                if (occursAt(doc, i, p))
                    expectedHits << i;
            }
            MemoryDocument memory{doc};
            const qint64 start = random.bounded(0, int(size) + 1);
            const Direction d = random.bounded(2) ? Direction::Forward : Direction::Backward;
            const qint64 found = SearchEngine::find(memory.reader(), size, start, p, d, options).offset;
            QVERIFY2(found == referenceFind(doc, start, p, d), qPrintable(what));
            QList<qint64> hits;
            const SearchEngine::FindAllResult all = SearchEngine::findAll(
                memory.reader(), size, p, [&hits](const qint64 *offsets, qint64 n) {
                    hits.append(QList<qint64>(offsets, offsets + n));
                    return true;
                }, options);
            QVERIFY2(hits == expectedHits, qPrintable(what));
            QCOMPARE(all.count, qint64(expectedHits.size()));
            const QByteArray replacement = randomBytes(len);
            QByteArray expected = doc;
            for (const qint64 i : expectedHits) {
                for (int k = 0; k < len; ++k) {
                    const uchar keep = uchar(p.mask[k]);
                    expected[i + k] = char((uchar(doc[i + k]) & ~keep) | (uchar(replacement[k]) & keep));
                }
            }
            const SearchEngine::ReplaceResult r =
                SearchEngine::replaceAll(memory.reader(), memory.writer(), size, p, replacement, options);
            QVERIFY2(memory.bytes == expected, qPrintable(what + QStringLiteral(" by ") + replacement.toHex()));
            QCOMPARE(r.count, qint64(expectedHits.size()));
        }
    }

    // Find All at the program's own chunk and read lengths: hits planted across the ends
    // of chunks and reads, overlapping ones and one at the very end, in random bytes, are
    // exactly the offsets a plain walk over the document finds.
    void findAllAcrossRealChunkEnds_data()
    {
        QTest::addColumn<QByteArray>("hex");
        QTest::newRow("plain") << QByteArray("504b0304");
        QTest::newRow("with wildcards") << QByteArray("4d5a????5045");
        QTest::newRow("self-overlapping") << QByteArray("e7e7e7");
    }
    void findAllAcrossRealChunkEnds()
    {
        QFETCH(QByteArray, hex);
        const SearchPattern p = pattern(hex, true);
        QRandomGenerator random(7);
        QByteArray doc(2 * SearchEngine::FileChunkLength + 4321, '\0');
        for (char &c : doc)
            c = char(random.bounded(0, 256));
        QByteArray planted = QByteArray::fromHex(QByteArray(hex).replace('?', '1'));
        const qint64 len = planted.size();
        QList<qint64> at{0, SearchEngine::ReadLength - 2, SearchEngine::FileChunkLength - 1,
                         SearchEngine::FileChunkLength - len + 1, 2 * SearchEngine::FileChunkLength - 2,
                         doc.size() - len};
        for (int i = 0; i < 2000; ++i)
            at << random.bounded(qint64(0), doc.size() - len);
        for (const qint64 i : at)
            std::memcpy(doc.data() + i, planted.constData(), size_t(len));
        QList<qint64> expected;
        for (qint64 i = 0; i + len <= doc.size(); ++i) {
            if (occursAt(doc, i, p))
                expected << i;
        }
        MemoryDocument memory{doc};
        QList<qint64> hits;
        int batches = 0;
        const SearchEngine::FindAllResult r = SearchEngine::findAll(memory.reader(), doc.size(), p,
                                                                    [&](const qint64 *offsets, qint64 n) {
            hits.append(QList<qint64>(offsets, offsets + n));
            ++batches;
            return true;
        });
        QVERIFY(!r.failed() && !r.cancelled);
        QCOMPARE(hits.size(), expected.size());
        QVERIFY(hits == expected);
        QVERIFY(batches > 1); // the list fills while the run goes on
    }

    // A read error ends Find All with its reason and place and keeps the hits before it;
    // Cancel keeps the hits handed over until then.
    void findAllKeepsWhatItFound()
    {
        QByteArray bytes(100, '\0');
        for (int i = 5; i < 100; i += 10)
            bytes[i] = 'x';
        MemoryDocument doc{bytes};
        doc.failAt = 55;
        SearchEngine::Options options;
        options.chunkLength = 10;
        QList<qint64> hits;
        const SearchEngine::HitSink take = [&hits](const qint64 *offsets, qint64 n) {
            hits.append(QList<qint64>(offsets, offsets + n));
            return true;
        };
        SearchEngine::FindAllResult r = SearchEngine::findAll(doc.reader(), 100, pattern("78", true), take, options);
        QVERIFY(r.failed());
        QCOMPARE(englishReason(r.status), QStringLiteral("Input/output error"));
        QCOMPARE(r.failedAt, qint64(50));
        QCOMPARE(hits, (QList<qint64>{5, 15, 25, 35, 45}));

        doc.failAt = -1;
        hits.clear();
        options.progress = [](qint64 done, qint64) { return done < 30; };
        r = SearchEngine::findAll(doc.reader(), 100, pattern("78", true), take, options);
        QVERIFY(r.cancelled && !r.failed());
        QCOMPARE(hits, (QList<qint64>{5, 15, 25}));
        QCOMPARE(r.count, qint64(3));
    }

    void replaceAll_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<QByteArray>("replacement");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<qint64>("chunk");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<qint64>("count");
        auto row = [](const char *name, const char *before, const char *pat, const char *repl,
                      bool matchCase, qint64 chunk, const char *after, qint64 count) {
            QTest::newRow(name) << QByteArray::fromHex(before) << QByteArray(pat) << QByteArray::fromHex(repl)
                                << matchCase << chunk << QByteArray::fromHex(after) << count;
        };
        row("three of them", "41 00 41 41 00", "41", "42", true, 0, "42 00 42 42 00", 3);
        row("none", "41 00 41", "43", "44", true, 0, "41 00 41", 0);
        row("overlapping: 61 61 61", "61 61 61", "6161", "6262", true, 0, "62 62 62", 2);
        row("overlapping: a later one overwrites the end", "61 61 61 61", "616161", "626364", true, 0,
            "62 62 63 64", 2);
        row("overlapping across chunk ends", "61 61 61 61", "616161", "626364", true, 1, "62 62 63 64", 2);
        row("never matches its own bytes", "61 62 62", "6162", "6261", true, 1, "62 61 62", 1);
        // What a replacement puts in front of bytes it did not change is not an occurrence
        // the run saw; the document as it was decides, with Match Case on and off.
        row("a replacement that makes an occurrence", "61 62 63 62 63 62", "61626362", "78796162", true, 0,
            "78 79 61 62 63 62", 1);
        row("a replacement that makes an occurrence, case off", "41 62 63 62 63 62", "61626362", "78796162", false,
            0, "78 79 61 62 63 62", 1);
        row("every byte", "00 00 00 00 00 00 00", "00", "01", true, 3, "01 01 01 01 01 01 01", 7);
        row("every pair", "00 00 00 00 00", "0000", "0101", true, 2, "01 01 01 01 01", 4);
        row("case off: ABC and abc", "41 42 43 00 61 62 63 00 41 62 63", "616263", "78797a", false, 4,
            "78 79 7a 00 78 79 7a 00 78 79 7a", 3);
        row("case on: only abc", "41 42 43 00 61 62 63", "616263", "78797a", true, 0, "41 42 43 00 78 79 7a", 1);
        row("replacement with 00", "41 41 00 41 41", "4141", "0000", true, 2, "00 00 00 00 00", 2);
        row("a document of one byte", "41", "41", "42", true, 0, "42", 1);
        // Under a wildcard the document's bits stay.
        row("wild: the wildcard byte stays", "4d 00 45 4d 07 45", "4d??45", "6d0065", true, 0, "6d 00 65 6d 07 65", 2);
        row("wild: a wildcard nibble stays", "41 4f 5f", "4?", "50", true, 0, "51 5f 5f", 2);
        row("wild: overlapping keeps the bytes as they were", "61 61 61 61", "61??61", "626364", true, 1,
            "62 62 61 64", 2);
        row("wild: overlapping, one unit", "61 61 61 61", "61??61", "626364", true, 0, "62 62 61 64", 2);
        // Patterns compared as two words of 2, 4 or 8 bytes, and one compared whole; a
        // near miss differs in the middle only.
        row("3 bytes", "61 62 63 61 78 63 61 62 63", "616263", "414243", true, 0, "41 42 43 61 78 63 41 42 43", 2);
        row("6 bytes", "31 32 33 34 35 36 31 32 33 78 35 36", "313233343536", "414243444546", true, 0,
            "41 42 43 44 45 46 31 32 33 78 35 36", 1);
        row("12 bytes", "00 61 62 63 64 65 66 67 68 69 6a 6b 6c 61 62 63 64 65 78 67 68 69 6a 6b 6c",
            "6162636465666768696a6b6c", "4142434445464748494a4b4c", true, 0,
            "00 41 42 43 44 45 46 47 48 49 4a 4b 4c 61 62 63 64 65 78 67 68 69 6a 6b 6c", 1);
        row("17 bytes", "30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66 67 30",
            "3031323334353637383961626364656667", "4142434445464748494a4b4c4d4e4f5051", true, 0,
            "41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50 51 30", 1);
    }

    void replaceAll()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, pattern);
        QFETCH(QByteArray, replacement);
        QFETCH(bool, matchCase);
        QFETCH(qint64, chunk);
        QFETCH(QByteArray, after);
        QFETCH(qint64, count);
        MemoryDocument doc{before};
        SearchEngine::Options options;
        if (chunk > 0)
            options.chunkLength = chunk;
        const SearchEngine::ReplaceResult r = SearchEngine::replaceAll(
            doc.reader(), doc.writer(), before.size(), ::pattern(pattern, matchCase), replacement, options);
        QVERIFY(!r.failed());
        QCOMPARE(doc.bytes.toHex(' '), after.toHex(' '));
        QCOMPARE(r.count, count);
        QCOMPARE(r.wrote, count > 0);
    }

    // Changed bytes go back in runs: close occurrences share one write, far ones do not
    // drag the bytes between them along.
    void replaceAllWritesRuns()
    {
        MemoryDocument doc{QByteArray(100000, '\0')};
        for (qint64 at : {10, 20, 30, 90000})
            doc.bytes[at] = 'a';
        const SearchEngine::ReplaceResult r = SearchEngine::replaceAll(
            doc.reader(), doc.writer(), doc.bytes.size(), pattern("61", true), "b");
        QCOMPARE(r.count, qint64(4));
        QCOMPARE(doc.writes, (QList<Range>{{10, 21}, {90000, 1}}));
        QCOMPARE(doc.bytes.count('b'), 4);
    }

    // A failed write stops the run; the count is what was written before it.
    void replaceAllWriteFailure()
    {
        MemoryDocument doc{QByteArray(100, 'a')};
        doc.failWriteAt = 55;
        SearchEngine::Options options;
        options.chunkLength = 10;
        const SearchEngine::ReplaceResult r = SearchEngine::replaceAll(
            doc.reader(), doc.writer(), 100, pattern("61", true), "b", options);
        QVERIFY(r.failed() && r.failedWriting);
        QVERIFY(r.wrote);
        QCOMPARE(r.count, qint64(50));
        QCOMPARE(englishReason(r.status), QStringLiteral("No space left on device"));
        QCOMPARE(doc.bytes, QByteArray(50, 'b') + QByteArray(50, 'a'));
    }

    void replaceAllReadFailure()
    {
        MemoryDocument doc{QByteArray(100, 'a')};
        doc.failAt = 0;
        const SearchEngine::ReplaceResult r = SearchEngine::replaceAll(
            doc.reader(), doc.writer(), 100, pattern("61", true), "b");
        QVERIFY(r.failed() && !r.failedWriting && !r.wrote);
        QCOMPARE(r.count, qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestSearchEngine)
#include "tst_search_engine.moc"
