// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include "core/compare/compare_scan.h"
#include "core/document/device_document.h"
#include "platform/fd_io.h"
#include "support/english_reason.h"
#include "support/file_helpers.h"
#include "support/loop_device.h"
#include "support/memory_chunk_reader.h"

using Ranges = QList<QPair<qint64, qint64>>; // offset, length in the first's offsets
// Checks CompareScan against the cmp command and against planted differences. The comparison tests
// write a pair of files with known differing ranges, take the expected runs from cmp, then run the
// scan through readers over the same bytes and compare the ranges. A further test uses in-memory
// readers, one of which fails partway, to see what a failed scan reports and keeps. Offsets of
// ranges are the first side's: byte x there is compared with byte x + shift of the second.
Q_DECLARE_METATYPE(Ranges)

namespace {

// Reads a file with pread, as a document's reader does.
struct FileReader {
    int fd = -1;
    // A failed open leaves -1 here, which the destructor checks before closing.
    explicit FileReader(const QString &path) : fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {}
    ~FileReader()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // The returned function holds a copy of the descriptor number, not the ownership. The
    // FileReader must therefore outlive any scan that reads through it, because its destructor
    // closes that descriptor.
    ChunkReader reader() const
    {
        return [fd = fd](qint64 offset, char *buffer, qint64 length) { return FdIo::readFull(fd, offset, buffer, length); };
    }
};

// Turns the scan's ranges into plain pairs, so that they can be compared directly with what
// cmpRuns returns.
Ranges rangesOf(const CompareScan &scan)
{
    Ranges out;
    for (const DifferenceRange &r : scan.differences().ranges())
        out << qMakePair(r.offset, r.length);
    return out;
}

// What cmp -l says of the two files, its byte lines joined into runs in the first file's
// offsets, and the bytes past the shorter end as one more run.
Ranges cmpRuns(const QString &a, const QString &b, qint64 shift, QString *error)
{
    // cmp takes only skips forward, so the sign of shift picks the file to skip in. A shift of
    // 1000 skips 1000 bytes of b, and -777 skips 777 bytes of a.
    const qint64 skipA = shift < 0 ? -shift : 0;
    const qint64 skipB = shift > 0 ? shift : 0;
    QProcess cmp;
    cmp.start(QStringLiteral("cmp"), {QStringLiteral("-l"), QStringLiteral("-i"),
                                      QStringLiteral("%1:%2").arg(skipA).arg(skipB), a, b});
    // cmp exits with 0 for equal files and 1 for differing ones; above 1 means trouble. The caller
    // must look at error, since the empty list returned here also means no differences.
    if (!cmp.waitForFinished(120000) || cmp.exitStatus() != QProcess::NormalExit || cmp.exitCode() > 1) {
        *error = QStringLiteral("cmp failed: ") + QString::fromLocal8Bit(cmp.readAllStandardError());
        return {};
    }
    Ranges runs;
    const QList<QByteArray> lines = cmp.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // A -l line has three fields: the byte number and the two byte values. The empty piece
        // after the last newline is dropped here.
        if (fields.size() != 3)
            continue;
        const qint64 offset = skipA + fields[0].toLongLong() - 1; // cmp counts from 1
        // A byte right after the last run lengthens it. With a run at 4095 of length 1, a
        // difference at 4096 makes the length 2, while one at 4097 starts a new run.
        if (!runs.isEmpty() && runs.last().first + runs.last().second == offset)
            ++runs.last().second;
        else
            runs << qMakePair(offset, qint64(1));
    }
    // "cmp: EOF on <file> after byte N": the rest of the other file is past the shorter end.
    const QByteArray said = cmp.readAllStandardError();
    const int eof = said.indexOf("EOF on ");
    if (eof >= 0) {
        const qint64 sizeA = QFile(a).size() - skipA, sizeB = QFile(b).size() - skipB;
        // Both sizes are counted after the skips, so the smaller one is how many bytes were
        // compared. For 300000 against 250000 bytes with no shift, the added run is 250000 with
        // length 50000. It is appended without the joining test above, so it stays apart from a
        // difference at 249999.
        const qint64 common = std::min(sizeA, sizeB);
        runs << qMakePair(skipA + common, std::max(sizeA, sizeB) - common);
    }
    return runs;
}

// Random bytes for the first file; the second holds the same bytes shift on, but for the
// planted ranges, where every byte differs.
void writePair(const QString &a, const QString &b, qint64 sizeA, qint64 sizeB, qint64 shift, const Ranges &planted)
{
    // The seed comes from the sizes and the shift alone, so a row writes the same bytes on each
    // run and a failure can be repeated.
    QRandomGenerator random(quint32(sizeA * 31 + sizeB * 7 + shift));
    auto bytes = [&random](qint64 n) {
        QByteArray data(n, Qt::Uninitialized);
        for (qint64 i = 0; i < n; ++i)
            data[i] = char(random.bounded(256));
        return data;
    };
    const QByteArray first = bytes(sizeA);
    QByteArray second = bytes(sizeB);
    // Starts at the first byte that has a partner. With a shift of -777 that is x = 777, which
    // lands on byte 0 of the second. Bytes of the second without a partner keep their own random
    // values.
    for (qint64 x = std::max<qint64>(0, -shift); x < sizeA && x + shift < sizeB; ++x)
        second[x + shift] = first[x];
    for (const auto &[offset, length] : planted) {
        // The mask is 1 to 255 and never 0, so the exclusive or changes each planted byte. Planted
        // offsets are the first's and must have a partner in the second, as the index x + shift is
        // used without a check.
        for (qint64 x = offset; x < offset + length; ++x)
            second[x + shift] = char(uchar(first[x]) ^ uchar(1 + random.bounded(255)));
    }
    writeFile(a, first);
    writeFile(b, second);
}

} // namespace

// Each comparison row is judged by cmp rather than by its planted list, so the planted ranges need
// no order and need not count the tail. The failure test has its expected ranges written out,
// because cmp has no part in it.
class TestCompareScan : public QObject
{
    Q_OBJECT
private slots:
    void sameRunsAsCmp_data();
    void sameRunsAsCmp();
    void readFailureKeepsRangesFound_data();
    void readFailureKeepsRangesFound();
    void fileAgainstLoopDevice();
};

void TestCompareScan::sameRunsAsCmp_data()
{
    QTest::addColumn<qint64>("sizeA");
    QTest::addColumn<qint64>("sizeB");
    QTest::addColumn<qint64>("shift");
    QTest::addColumn<qint64>("chunk");
    QTest::addColumn<qint64>("piece");
    QTest::addColumn<Ranges>("planted");

    // Chunks of 65536 bytes and pieces of 4096 put many edges into small files.
    const qint64 chunk = 64 << 10, piece = 4 << 10;
    // The ranges cross the piece edge at 4096 and the chunk edge at 65536, sit on the first byte
    // of a chunk (131072) and on the last (196607), and end exactly at an edge (327677 to 327679).
    QTest::newRow("chunk and piece edges") << qint64(1 << 20) << qint64(1 << 20) << qint64(0) << chunk << piece
                                           << Ranges{{4095, 2}, {chunk - 1, 2}, {2 * chunk, 1}, {3 * chunk - 1, 1},
                                                     {5 * chunk - 3, 3}};
    // Bytes 60000 to 259999 touch four chunks, and must still come out as one run rather than one
    // for each chunk.
    QTest::newRow("a run over chunks") << qint64(1 << 20) << qint64(1 << 20) << qint64(0) << chunk << piece
                                       << Ranges{{60000, 200000}};
    // 300001 is no multiple of the piece or the chunk, so the last difference lies in a short
    // final piece.
    QTest::newRow("both ends") << qint64(300001) << qint64(300001) << qint64(0) << chunk << piece
                               << Ranges{{0, 3}, {300001 - 4, 4}};
    // The difference at 249999 touches the tail that starts at 250000. The scan must report two
    // ranges, not one.
    QTest::newRow("first longer") << qint64(300000) << qint64(250000) << qint64(0) << chunk << piece
                                  << Ranges{{249999, 1}};
    // The tail is 250000 with length 50000, given in the first's offsets although the first has no
    // bytes there.
    QTest::newRow("second longer") << qint64(250000) << qint64(300000) << qint64(0) << chunk << piece
                                   << Ranges{{0, 1}, {249990, 10}};
    // 401000 bytes less the shift of 1000 leave 400000, the same as the first, so there is no
    // tail. Byte 0 of the first meets byte 1000 of the second.
    QTest::newRow("second starts later") << qint64(400000) << qint64(401000) << qint64(1000) << chunk << piece
                                         << Ranges{{0, 1}, {chunk - 1, 1}, {399999, 1}};
    // The first 777 bytes of the first have no partner and are not reported. The planted range at
    // 777 meets the very start of the second.
    QTest::newRow("first starts later") << qint64(400777) << qint64(400000) << qint64(-777) << chunk << piece
                                        << Ranges{{777, 5}, {chunk, 1}, {400000, 10}};
    QTest::newRow("equal") << qint64(200000) << qint64(200000) << qint64(0) << chunk << piece << Ranges{};
    QTest::newRow("every byte differs") << qint64(100003) << qint64(100003) << qint64(0) << chunk << piece
                                        << Ranges{{0, 100003}};
    // Gives 2049 runs of one byte, at 1, 3 and so on to 4097, none of which may join. The piece of
    // 100 does not divide the chunk of 1024, so pieces and chunks end at different places.
    QTest::newRow("every other byte") << qint64(4099) << qint64(4099) << qint64(0) << qint64(1024) << qint64(100)
                                      << [] {
                                             Ranges r;
                                             for (qint64 x = 1; x < 4099; x += 2)
                                                 r << qMakePair(x, qint64(1));
                                             return r;
                                         }();
    QTest::newRow("the program's own chunks") << qint64(20 << 20) << qint64(20 << 20) << qint64(0)
                                              << CompareScan::ChunkLength << CompareScan::PieceLength
                                              << Ranges{{CompareScan::ChunkLength - 1, 2},
                                                        {CompareScan::PieceLength * 3, 7},
                                                        {(20 << 20) - 1, 1}};
}

void TestCompareScan::sameRunsAsCmp()
{
    QFETCH(qint64, sizeA);
    QFETCH(qint64, sizeB);
    QFETCH(qint64, shift);
    QFETCH(qint64, chunk);
    QFETCH(qint64, piece);
    QFETCH(Ranges, planted);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("a.bin")), b = dir.filePath(QStringLiteral("b.bin"));
    writePair(a, b, sizeA, sizeB, shift, planted);
    QString error;
    const Ranges expected = cmpRuns(a, b, shift, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // Declared before the scan, so the descriptors are still open for as long as the scan exists.
    const FileReader ra(a), rb(b);
    CompareScan scan({{ra.reader(), sizeA, 1, a}, {rb.reader(), sizeB, 1, b}, shift, chunk, piece});
    scan.run();
    QCOMPARE(scan.state(), CompareScan::State::Finished);
    QCOMPARE(rangesOf(scan), expected);
    // sizeB - shift is where the second ends in the first's offsets. With 401000 and a shift of
    // 1000 that is 400000, equal to sizeA, which gives None.
    const CompareScan::Tail tail = sizeA > sizeB - shift  ? CompareScan::Tail::FirstLonger
                                   : sizeA < sizeB - shift ? CompareScan::Tail::SecondLonger
                                                           : CompareScan::Tail::None;
    QCOMPARE(scan.tail(), tail);
}

void TestCompareScan::readFailureKeepsRangesFound_data()
{
    QTest::addColumn<bool>("secondFails");
    QTest::newRow("the first cannot be read") << false;
    QTest::newRow("the second cannot be read") << true;
}

void TestCompareScan::readFailureKeepsRangesFound()
{
    QFETCH(bool, secondFails);
    const qint64 size = 1 << 20, chunk = 64 << 10, shift = 100;
    MemoryChunkReader first, second;
    first.bytes = QByteArray(size, 'a');
    // The second is longer by exactly the shift, so both sides end together and no tail joins the
    // expected ranges.
    second.bytes = QByteArray(size + shift, 'a');
    // Differences before the bad spot, in the chunk before it and in its own chunk; one after.
    for (const qint64 x : {qint64(10), 5 * chunk + 7, 8 * chunk + 1, 9 * chunk})
        second.bytes[x + shift] = 'b';
    // This is 529288, in the second piece of the ninth chunk. The difference at 8 * chunk + 1 lies
    // one piece earlier in the same chunk and must be kept, while the one at 9 * chunk is never
    // reached.
    const qint64 bad = 8 * chunk + 5000; // in the first's offsets
    (secondFails ? second : first).failAt = bad + (secondFails ? shift : 0);

    CompareScan scan({{first.reader(), size, 1, QStringLiteral("first")},
                      {second.reader(), size + shift, 1, QStringLiteral("second")},
                      shift, chunk, 4096});
    scan.run();
    QCOMPARE(scan.state(), CompareScan::State::Failed);
    // Must come before the lines below, which read through the failure.
    QVERIFY(scan.failure());
    QCOMPARE(scan.failure()->side, secondFails ? CompareScan::Side::Second : CompareScan::Side::First);
    const qint64 badOwn = bad + (secondFails ? shift : 0);
    // The failure is reported at the start of the 4096-byte block holding the bad byte, in the
    // failing side's own offsets. 529288 for the first and 529388 for the second both round down
    // to 528384.
    QCOMPARE(scan.failure()->offset, badOwn / 4096 * 4096);
    QCOMPARE(englishReason(scan.failure()->status), englishReason(IoStatus::fromErrno(EIO)));
    QCOMPARE(rangesOf(scan), (Ranges{{10, 1}, {5 * chunk + 7, 1}, {8 * chunk + 1, 1}}));
}

void TestCompareScan::fileAgainstLoopDevice()
{
    // The directory is declared before the loop device, so it is destroyed after it and the image
    // file outlives the loop object.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const qint64 size = 4 << 20;
    // Covers the first and last byte, a run across the 512-byte boundary, and 512 bytes starting
    // on a piece edge.
    const Ranges planted{{0, 1}, {511, 2}, {CompareScan::PieceLength, 512}, {size - 1, 1}};
    const QString image = dir.filePath(QStringLiteral("image.bin")), file = dir.filePath(QStringLiteral("file.bin"));
    writePair(file, image, size, size, 0, planted);
    LoopDevice loop;
    if (!loop.attach(image))
        QSKIP(qPrintable(loop.error));
    DeviceDocument::Opened device = DeviceDocument::open(loop.path, loop.name);
    QVERIFY(device.object);
    QString error;
    const Ranges expected = cmpRuns(file, loop.path, 0, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Ties cmp's answer to the planted ranges. Without this, cmp and the scan could agree on a
    // device that does not show the image's bytes.
    QCOMPARE(expected, planted);

    const FileReader rf(file);
    const Document &d = *device.object;
    // The first side is a plain file with a unit of 1; the second takes its reader, size and unit
    // from the opened device document. The document must stay alive while the scan runs.
    CompareScan scan({{rf.reader(), size, 1, file}, {d.scanReader(), d.scanSize(), d.scanUnit(), d.path()}, 0,
                      CompareScan::ChunkLength, CompareScan::PieceLength});
    scan.run();
    QCOMPARE(scan.state(), CompareScan::State::Finished);
    QCOMPARE(rangesOf(scan), expected);
}

QTEST_GUILESS_MAIN(TestCompareScan)
#include "tst_compare_scan.moc"
