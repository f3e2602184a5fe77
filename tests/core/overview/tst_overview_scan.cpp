// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QtEndian>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <unistd.h>

#include "core/overview/overview_scan.h"
#include "support/file_helpers.h"
#include "support/random_bytes.h"

namespace {

constexpr qint64 Region = 64 * 1024;

// Bytes of each kind a document holds.
QByteArray textBytes(qint64 length)
{
    static const char words[] = "The quick brown fox jumps over the lazy dog.\n\tPack my box with five dozen jugs; ";
    QByteArray bytes;
    while (bytes.size() < length)
        bytes += words;
    return bytes.left(length);
}
// A table of little-endian 32-bit counters: structured data, neither text nor dense.
QByteArray recordBytes(qint64 length)
{
    QByteArray bytes(length, '\0');
    for (qint64 i = 0; i + 4 <= length; i += 4)
        qToLittleEndian<quint32>(quint32(i / 4), bytes.data() + i);
    return bytes;
}

} // namespace

// What the overview says each slice of a file holds: a hole and written zeros are zeros,
// prose is text, random bytes are dense, a table of numbers is binary data, and one byte
// among zeros makes its slice binary.
class TestOverviewScan : public QObject
{
    Q_OBJECT
private slots:
    void slicesOfAFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("kinds.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Region 0 stays a hole.
        QVERIFY(file.seek(Region));
        QCOMPARE(file.write(QByteArray(Region, '\0')), Region);
        QCOMPARE(file.write(textBytes(Region)), Region);
        QCOMPARE(file.write(randomBytes(Region, 7)), Region);
        QCOMPARE(file.write(recordBytes(Region)), Region);
        QByteArray lone(Region, '\0');
        lone[Region / 2 + 17] = '\x01';
        QCOMPARE(file.write(lone), Region);
        file.close();

        const qint64 size = 6 * Region;
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        QVERIFY(fd >= 0);
        std::vector<SliceClass> found;
        std::atomic<bool> stop{false};
        OverviewScan::scan(fd, size, stop, [&](qint64 slice, SliceClass what) {
            QCOMPARE(slice, qint64(found.size())); // in order, each once
            found.push_back(what);
        });
        ::close(fd);
        QCOMPARE(qint64(found.size()), OverviewScan::sliceCount(size));
        const qint64 length = OverviewScan::sliceLength(size);
        QCOMPARE(length, 512);
        const SliceClass expected[] = {SliceClass::Zeros, SliceClass::Zeros, SliceClass::Text, SliceClass::Dense,
                                       SliceClass::Binary, SliceClass::Zeros};
        for (qint64 slice = 0; slice < qint64(found.size()); ++slice) {
            const qint64 region = slice * length / Region;
            SliceClass want = expected[region];
            if (slice == (5 * Region + Region / 2 + 17) / length)
                want = SliceClass::Binary; // the lone byte's slice
            if (found[std::size_t(slice)] != want)
                QFAIL(qPrintable(QStringLiteral("slice %1 (region %2): %3, expected %4")
                                     .arg(slice).arg(region).arg(int(found[std::size_t(slice)])).arg(int(want))));
        }
    }

    // A look stopped before it begins says nothing; a file shorter than it was said to be
    // leaves the slices past its end unknown (nothing is said of them).
    void stopAndShortFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("short.bin"));
        writeFile(path, textBytes(4096));
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        QVERIFY(fd >= 0);
        int calls = 0;
        std::atomic<bool> stop{true};
        OverviewScan::scan(fd, 8192, stop, [&](qint64, SliceClass) { ++calls; });
        QCOMPARE(calls, 0);
        stop = false;
        std::vector<SliceClass> found;
        OverviewScan::scan(fd, 8192, stop, [&](qint64, SliceClass what) { found.push_back(what); });
        ::close(fd);
        QCOMPARE(found.size(), std::size_t(8));
        for (SliceClass what : found)
            QCOMPARE(int(what), int(SliceClass::Text));
    }

    void sliceCounts_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("slices");
        QTest::addColumn<qint64>("length");
        QTest::newRow("empty") << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("one byte") << qint64(1) << qint64(1) << qint64(1);
        QTest::newRow("a sector and a byte") << qint64(513) << qint64(2) << qint64(257);
        QTest::newRow("1 GiB") << (qint64(1) << 30) << qint64(4096) << qint64(256 * 1024);
        QTest::newRow("odd size") << qint64(10'000'001) << qint64(4096) << qint64(2442);
    }
    // Every byte of the document lies in one slice, and the slices cover it whole.
    void sliceCounts()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, slices);
        QFETCH(qint64, length);
        QCOMPARE(OverviewScan::sliceCount(size), slices);
        QCOMPARE(OverviewScan::sliceLength(size), length);
        QVERIFY(slices * length >= size);
        QVERIFY(slices == 0 || (slices - 1) * length < size);
    }
};

QTEST_GUILESS_MAIN(TestOverviewScan)
#include "tst_overview_scan.moc"
