// SPDX-License-Identifier: GPL-3.0-or-later
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QList>
#include <QPair>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/document/zero_scan.h"
#include "support/memory_chunk_reader.h"
#include "platform/fd_io.h"
#include "platform/sparse_file.h"
#include "support/english_reason.h"

using Range = MemoryChunkReader::Range;

class TestZeroScan : public QObject
{
    Q_OBJECT
private slots:
    // Every length up to 200 and lengths around the 256-byte blocks of the widest loop,
    // every start alignment, every place of the first non-zero byte (and none), with a
    // second non-zero byte behind it.
    void firstNonZero()
    {
        QList<int> lengths;
        for (int length = 0; length <= 200; ++length)
            lengths << length;
        lengths << 255 << 256 << 257 << 320 << 511 << 512 << 513 << 767 << 768 << 769;
        QByteArray storage(800, '\0');
        for (int align = 0; align < 8; ++align) {
            for (const int length : lengths) {
                char *data = storage.data() + align;
                for (int at = -1; at < length; ++at) {
                    std::fill(data, data + length, '\0');
                    if (at >= 0) {
                        data[at] = char(at % 2 ? 0x80 : 0x01);
                        if (at + 9 < length)
                            data[at + 9] = 'x';
                    }
                    // A byte just outside the range is never seen.
                    data[length] = 'y';
                    const qint64 found = ZeroScan::firstNonZero(data, length);
                    data[length] = '\0';
                    if (found != at) {
                        QFAIL(qPrintable(QStringLiteral("align %1 length %2 byte at %3: found %4")
                                             .arg(align).arg(length).arg(at).arg(found)));
                    }
                }
            }
        }
    }

    void findNonZero_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QList<qint64>>("nonZero");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("pageStart");
        QTest::addColumn<qint64>("chunk");
        QTest::addColumn<qint64>("found");
        using L = QList<qint64>;
        QTest::newRow("on the caret") << qint64(100) << L{40} << qint64(40) << qint64(32) << qint64(10) << qint64(40);
        QTest::newRow("after the caret") << qint64(100) << L{45} << qint64(40) << qint64(32) << qint64(10) << qint64(45);
        QTest::newRow("chunks on") << qint64(100) << L{95} << qint64(40) << qint64(32) << qint64(10) << qint64(95);
        QTest::newRow("last byte of a chunk") << qint64(100) << L{49} << qint64(40) << qint64(32) << qint64(10) << qint64(49);
        QTest::newRow("first byte of the next chunk") << qint64(100) << L{50} << qint64(40) << qint64(32) << qint64(10) << qint64(50);
        QTest::newRow("second byte of the next chunk") << qint64(100) << L{51} << qint64(40) << qint64(32) << qint64(10) << qint64(51);
        QTest::newRow("last byte of the document") << qint64(100) << L{99} << qint64(40) << qint64(32) << qint64(10) << qint64(99);
        QTest::newRow("the first after the caret wins") << qint64(100) << L{5, 70, 80} << qint64(40) << qint64(32) << qint64(10) << qint64(70);
        QTest::newRow("wrap") << qint64(100) << L{5} << qint64(40) << qint64(32) << qint64(10) << qint64(5);
        QTest::newRow("wrap to byte 0") << qint64(100) << L{0} << qint64(40) << qint64(32) << qint64(10) << qint64(0);
        QTest::newRow("wrap to the byte before the page") << qint64(100) << L{31} << qint64(40) << qint64(32) << qint64(10) << qint64(31);
        QTest::newRow("page before the caret is not scanned") << qint64(100) << L{32, 39} << qint64(40) << qint64(32) << qint64(10) << qint64(-1);
        QTest::newRow("all zero") << qint64(100) << L{} << qint64(40) << qint64(32) << qint64(10) << qint64(-1);
        QTest::newRow("page at the top: no wrap") << qint64(100) << L{10} << qint64(40) << qint64(0) << qint64(10) << qint64(-1);
        QTest::newRow("caret after the last byte") << qint64(100) << L{3} << qint64(100) << qint64(96) << qint64(10) << qint64(3);
        QTest::newRow("one chunk holds it all") << qint64(100) << L{7} << qint64(40) << qint64(32) << qint64(1000) << qint64(7);
        QTest::newRow("one byte, not zero") << qint64(1) << L{0} << qint64(0) << qint64(0) << qint64(10) << qint64(0);
        QTest::newRow("one byte, zero") << qint64(1) << L{} << qint64(0) << qint64(0) << qint64(10) << qint64(-1);
        QTest::newRow("empty document") << qint64(0) << L{} << qint64(0) << qint64(0) << qint64(10) << qint64(-1);

        // Chunks of the length the program reads files in.
        const qint64 c = ZeroScan::FileChunkLength;
        QTest::newRow("file chunk: last byte of the first") << 3 * c << L{100 + c - 1} << qint64(100) << qint64(96) << c << 100 + c - 1;
        QTest::newRow("file chunk: first byte of the second") << 3 * c << L{100 + c} << qint64(100) << qint64(96) << c << 100 + c;
        QTest::newRow("file chunk: second byte of the second") << 3 * c << L{100 + c + 1} << qint64(100) << qint64(96) << c << 100 + c + 1;
        QTest::newRow("file chunk: wrap over chunks") << 3 * c << L{c + 7} << 5 * c / 2 << 5 * c / 2 - 3 << c << c + 7;
        QTest::newRow("file chunk: wrap ends at the page") << 3 * c << L{2 * c + 1} << 2 * c + 5 << qint64(2 * c) << c << qint64(-1);
    }
    void findNonZero()
    {
        QFETCH(qint64, size);
        QFETCH(QList<qint64>, nonZero);
        QFETCH(qint64, start);
        QFETCH(qint64, pageStart);
        QFETCH(qint64, chunk);
        QFETCH(qint64, found);
        MemoryChunkReader doc;
        doc.bytes = QByteArray(size, '\0');
        for (const qint64 at : nonZero)
            doc.bytes[at] = '\x5a';

        const ZeroScan::Result result = ZeroScan::findNonZero(doc.reader(), size, start, pageStart, chunk);
        QVERIFY(!result.failed());
        QCOMPARE(result.offset, found);
        // Reads are at most a chunk long, never touch the page before the caret, and never
        // read a byte twice.
        std::vector<char> seen(size_t(size), 0);
        qint64 readCount = 0;
        for (const Range &r : doc.reads) {
            QVERIFY(r.second > 0 && r.second <= chunk);
            QVERIFY(r.first + r.second <= pageStart || r.first >= start);
            for (qint64 i = r.first; i < r.first + r.second; ++i) {
                if (seen[size_t(i)])
                    QFAIL(qPrintable(QStringLiteral("byte %1 read twice").arg(i)));
                seen[size_t(i)] = 1;
            }
            readCount += r.second;
        }
        // Nothing found: every byte outside the page before the caret was read.
        if (found < 0)
            QCOMPARE(readCount, size - (start - pageStart));
    }

    void failedReadEndsTheScan()
    {
        MemoryChunkReader doc;
        doc.bytes = QByteArray(100, '\0');
        doc.bytes[90] = 1;
        doc.failAt = 55;
        const ZeroScan::Result result = ZeroScan::findNonZero(doc.reader(), 100, 40, 32, 10);
        QVERIFY(result.failed());
        QCOMPARE(englishReason(result.status), QStringLiteral("Input/output error"));
        // The byte after the failed chunk is not reported, though the other thread may have
        // read it meanwhile.
        QCOMPARE(result.offset, qint64(-1));
        QVERIFY(doc.reads.contains(Range(50, 10)));
    }

    // The holes of a sparse file are jumped over: only the data near its end is read.
    void holesOfASparseFileAreNotRead()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("sparse")));
        const qint64 size = qint64(64) << 20;
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(size));
        QVERIFY(file.seek(size - 1));
        QVERIFY(file.putChar('\x7f'));
        QVERIFY(file.flush());
        const int fd = file.handle();
        if (nextDataOffset(fd, 0, size) == 0)
            QSKIP("the file system of the temporary folder does not keep holes");
        qint64 bytesRead = 0;
        const ChunkReader read = [&](qint64 offset, char *buffer, qint64 length) {
            bytesRead += length;
            return FdIo::readFull(fd, offset, buffer, length);
        };
        const DataFinder nextData = [&](qint64 offset) { return nextDataOffset(fd, offset, size); };
        const ZeroScan::Result result = ZeroScan::findNonZero(read, size, 0, 0, ZeroScan::FileChunkLength, nextData);
        QCOMPARE(result.offset, size - 1);
        QVERIFY2(bytesRead <= 1 << 20, qPrintable(QString::number(bytesRead)));
    }
};

QTEST_APPLESS_MAIN(TestZeroScan)
#include "tst_zero_scan.moc"
