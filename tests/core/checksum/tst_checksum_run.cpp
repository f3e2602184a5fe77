// SPDX-License-Identifier: GPL-3.0-or-later
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include "core/checksum/checksum_file.h"
#include "core/checksum/checksum_run.h"
#include "core/checksum/crc32c.h"
#include "support/file_helpers.h"
#include "support/memory_chunk_reader.h"
#include "support/random_bytes.h"

Q_DECLARE_METATYPE(ChecksumAlgorithm)

namespace {

// The same values computed by Python's hashlib and zlib (CRC-32C and the sums by a few
// lines of its own), over bytes [offset, offset + length) of the file: one line of hex
// per algorithm, in the order of ChecksumAlgorithm.
const char OracleScript[] = R"py(
import hashlib, sys, zlib
path, offset, length = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = open(path, 'rb').read()[offset:offset + length]
table = []
for i in range(256):
    c = i
    for _ in range(8):
        c = (c >> 1) ^ 0x82F63B78 if c & 1 else c >> 1
    table.append(c)
c = 0xFFFFFFFF
for b in data:
    c = (c >> 8) ^ table[(c ^ b) & 0xFF]
total = sum(data)
for value in ['%08x' % zlib.crc32(data), '%08x' % (c ^ 0xFFFFFFFF), '%08x' % zlib.adler32(data)]:
    print(value)
for name in ['md5', 'sha1', 'sha224', 'sha256', 'sha384', 'sha512', 'sha3_256', 'sha3_512', 'blake2b', 'blake2s']:
    print(hashlib.new(name, data).hexdigest())
print('%02x' % (total & 0xFF)); print('%04x' % (total & 0xFFFF)); print('%08x' % (total & 0xFFFFFFFF))
)py";

QStringList oracle(const QString &path, qint64 offset, qint64 length)
{
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(OracleScript), path,
                                             QString::number(offset), QString::number(length)});
    if (!python.waitForFinished(120000) || python.exitCode() != 0)
        return {QStringLiteral("python3 failed: ") + QString::fromLocal8Bit(python.readAllStandardError())};
    return QString::fromLatin1(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList hexOf(const ChecksumRun::Outcome &outcome)
{
    QStringList values;
    for (const ChecksumRun::Value &value : outcome.values)
        values << ChecksumRun::hex(value.bytes);
    return values;
}


} // namespace

// Checksums of a range read once: each algorithm against its published test values and
// against Python's computation of random ranges that start and end inside chunks; a
// failed or short read and a cancel end the run without a value.
class TestChecksumRun : public QObject
{
    Q_OBJECT
private slots:
    void publishedValues_data()
    {
        QTest::addColumn<ChecksumAlgorithm>("algorithm");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        using A = ChecksumAlgorithm;
        const QByteArray check("123456789");
        const QByteArray abc("abc");
        QTest::newRow("CRC-32 check") << A::Crc32 << check << "cbf43926";
        QTest::newRow("CRC-32 empty") << A::Crc32 << QByteArray() << "00000000";
        QTest::newRow("CRC-32C check") << A::Crc32c << check << "e3069283";
        QTest::newRow("CRC-32C 32 zeros") << A::Crc32c << QByteArray(32, '\0') << "8a9136aa";
        QTest::newRow("CRC-32C 32 x ff") << A::Crc32c << QByteArray(32, '\xff') << "62a8ab43";
        QTest::newRow("Adler-32 Wikipedia") << A::Adler32 << QByteArray("Wikipedia") << "11e60398";
        QTest::newRow("Adler-32 empty") << A::Adler32 << QByteArray() << "00000001";
        QTest::newRow("MD5 empty") << A::Md5 << QByteArray() << "d41d8cd98f00b204e9800998ecf8427e";
        QTest::newRow("MD5 abc") << A::Md5 << abc << "900150983cd24fb0d6963f7d28e17f72";
        QTest::newRow("SHA-1 abc") << A::Sha1 << abc << "a9993e364706816aba3e25717850c26c9cd0d89d";
        QTest::newRow("SHA-1 two blocks") << A::Sha1
                                          << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
                                          << "84983e441c3bd26ebaae4aa1f95129e5e54670f1";
        QTest::newRow("SHA-224 abc") << A::Sha224 << abc << "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7";
        QTest::newRow("SHA-256 abc") << A::Sha256 << abc
                                     << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
        QTest::newRow("SHA-256 empty") << A::Sha256 << QByteArray()
                                       << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
        QTest::newRow("SHA-384 abc") << A::Sha384 << abc
                                     << "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed"
                                        "8086072ba1e7cc2358baeca134c825a7";
        QTest::newRow("SHA-512 abc") << A::Sha512 << abc
                                     << "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                                        "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";
        QTest::newRow("SHA3-256 abc") << A::Sha3_256 << abc
                                      << "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532";
        QTest::newRow("SHA3-256 empty") << A::Sha3_256 << QByteArray()
                                        << "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a";
        QTest::newRow("SHA3-512 abc") << A::Sha3_512 << abc
                                      << "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e"
                                         "10e116e9192af3c91a7ec57647e3934057340b4cf408d5a56592f8274eec53f0";
        QTest::newRow("BLAKE2b-512 abc") << A::Blake2b512 << abc
                                         << "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
                                            "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923";
        QTest::newRow("BLAKE2s-256 abc") << A::Blake2s256 << abc
                                         << "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982";
        // The sums of the bytes 0x61 + 0x62 + 0x63 = 0x126, and of 0x102 bytes 0xff = 0x100fe.
        QTest::newRow("Sum-8 abc") << A::Sum8 << abc << "26";
        QTest::newRow("Sum-16 abc") << A::Sum16 << abc << "0126";
        QTest::newRow("Sum-32 abc") << A::Sum32 << abc << "00000126";
        QTest::newRow("Sum-16 carries") << A::Sum16 << QByteArray(0x102, '\xff') << "00fe";
    }
    void publishedValues()
    {
        QFETCH(ChecksumAlgorithm, algorithm);
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        MemoryChunkReader memory;
        memory.bytes = input;
        const ChecksumRun::Outcome outcome = ChecksumRun::compute(memory.reader(), 0, input.size(), {algorithm});
        QVERIFY(outcome.finished());
        QCOMPARE(hexOf(outcome), QStringList{expected});
        QCOMPARE(outcome.values.first().bytes.size(), Checksums::resultLength(algorithm));
    }

    // Every algorithm at once over ranges of random bytes that begin and end inside a
    // chunk, read in chunks of 4 KiB, as Python computes them; and the algorithms whose
    // values join from parts alone (the chunks then read by several threads at once).
    void sameAsAnIndependentComputation_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<bool>("partsOnly");
        for (const bool partsOnly : {false, true}) {
            const char *which = partsOnly ? "parts only" : "all";
            QTest::addRow("%s, whole", which) << qint64(0) << qint64(300007) << partsOnly;
            QTest::addRow("%s, mid-chunk to mid-chunk", which) << qint64(4093) << qint64(200003) << partsOnly;
            QTest::addRow("%s, inside one chunk", which) << qint64(5000) << qint64(77) << partsOnly;
            QTest::addRow("%s, one byte", which) << qint64(299999) << qint64(1) << partsOnly;
            QTest::addRow("%s, to the end", which) << qint64(12289) << qint64(300007 - 12289) << partsOnly;
            QTest::addRow("%s, nothing", which) << qint64(100) << qint64(0) << partsOnly;
        }
    }
    void sameAsAnIndependentComputation()
    {
        QFETCH(qint64, offset);
        QFETCH(qint64, length);
        QFETCH(bool, partsOnly);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        MemoryChunkReader memory;
        memory.bytes = randomBytes(300007, 33);
        const QString path = dir.filePath(QStringLiteral("random.bin"));
        writeFile(path, memory.bytes);
        ChecksumRun::Options options;
        options.chunkLength = 4096;
        options.buffers = 3;
        using A = ChecksumAlgorithm;
        const QList<ChecksumAlgorithm> algorithms =
            partsOnly ? QList<ChecksumAlgorithm>{A::Crc32, A::Crc32c, A::Adler32, A::Sum8, A::Sum16, A::Sum32}
                      : Checksums::all();
        const ChecksumRun::Outcome outcome =
            ChecksumRun::compute(memory.reader(), offset, length, algorithms, {}, options);
        QVERIFY(outcome.finished());
        QStringList expected;
        const QStringList independent = oracle(path, offset, length);
        for (ChecksumAlgorithm algorithm : algorithms)
            expected << independent.value(int(algorithm));
        QCOMPARE(hexOf(outcome), expected);
        // Each byte was read once, in chunks that end on multiples of the chunk length.
        std::sort(memory.reads.begin(), memory.reads.end());
        qint64 read = 0;
        for (const auto &[at, n] : memory.reads) {
            QCOMPARE(at, offset + read);
            QVERIFY((at + n) % 4096 == 0 || at + n == offset + length);
            read += n;
        }
        QCOMPARE(read, length);
    }

    // The table computation of CRC-32C gives what the processor's instruction gives, at
    // every alignment and length.
    void crc32cTableAndInstructionAgree()
    {
        const QByteArray bytes = randomBytes(1000, 7);
        const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
        for (int start = 0; start < 9; ++start) {
            for (int length : {0, 1, 7, 8, 9, 63, 500, 991}) {
                QCOMPARE(Crc32c::updatePortable(0, data + start, length), Crc32c::update(0, data + start, length));
                // A value carried on from one part to the next is the value of the whole.
                const quint32 first = Crc32c::update(0, data + start, length / 3);
                QCOMPARE(Crc32c::update(first, data + start + length / 3, length - length / 3),
                         Crc32c::updatePortable(0, data + start, length));
            }
        }
    }

    // A read that fails stops the run at the chunk it read, with the system's reason and
    // no value; data that ends before the range does fails at its end. Alike whether the
    // chunks are read in order or by several threads (CRC-32 alone).
    void aFailedReadGivesNoValue_data()
    {
        QTest::addColumn<bool>("partsOnly");
        QTest::newRow("read in order") << false;
        QTest::newRow("read by several threads") << true;
    }
    void aFailedReadGivesNoValue()
    {
        QFETCH(bool, partsOnly);
        using A = ChecksumAlgorithm;
        const QList<ChecksumAlgorithm> algorithms =
            partsOnly ? QList<ChecksumAlgorithm>{A::Crc32} : QList<ChecksumAlgorithm>{A::Sha256, A::Crc32};
        MemoryChunkReader memory;
        memory.bytes = randomBytes(50000, 5);
        memory.failAt = 20000;
        ChecksumRun::Options options;
        options.chunkLength = 4096;
        ChecksumRun::Outcome outcome =
            ChecksumRun::compute(memory.reader(), 100, 40000, algorithms, {}, options);
        QCOMPARE(outcome.end, ChecksumRun::Outcome::End::Failed);
        QCOMPARE(outcome.status.error(), EIO);
        QCOMPARE(outcome.failedOffset, qint64(16384));
        QVERIFY(outcome.values.isEmpty());

        memory.failAt = -1;
        outcome = ChecksumRun::compute(memory.reader(), 100, 60000, partsOnly ? algorithms : QList<A>{A::Md5}, {},
                                       options);
        QCOMPARE(outcome.end, ChecksumRun::Outcome::End::Failed);
        QCOMPARE(outcome.status.cause(), IoStatus::Cause::DocumentEndsEarly);
        QCOMPARE(outcome.failedOffset, qint64(50000));
        QVERIFY(outcome.values.isEmpty());
    }

    // Progress sees the bytes done grow to the whole; a false answer cancels at once: no
    // more is read and no value comes out.
    void cancel()
    {
        MemoryChunkReader memory;
        memory.bytes = randomBytes(100000, 9);
        ChecksumRun::Options options;
        options.chunkLength = 4096;
        QList<qint64> seen;
        ChecksumRun::Outcome outcome = ChecksumRun::compute(
            memory.reader(), 0, 100000, Checksums::all(),
            [&](qint64 done, qint64 total) {
                seen << done;
                return total == 100000 && seen.size() < 3;
            },
            options);
        QCOMPARE(outcome.end, ChecksumRun::Outcome::End::Cancelled);
        QVERIFY(outcome.values.isEmpty());
        QCOMPARE(seen, (QList<qint64>{4096, 8192, 12288}));
        QCOMPARE(memory.reads.size(), 3);

        seen.clear();
        outcome = ChecksumRun::compute(memory.reader(), 0, 100000, {ChecksumAlgorithm::Sha1},
                                       [&](qint64 done, qint64) { return seen << done, true; }, options);
        QVERIFY(outcome.finished());
        QCOMPARE(seen.last(), qint64(100000));

        // Read by several threads (CRC-32 alone): the same, a few chunks read ahead at most.
        seen.clear();
        memory.reads.clear();
        outcome = ChecksumRun::compute(
            memory.reader(), 0, 100000, {ChecksumAlgorithm::Crc32},
            [&](qint64 done, qint64) { return seen << done, seen.size() < 3; }, options);
        QCOMPARE(outcome.end, ChecksumRun::Outcome::End::Cancelled);
        QVERIFY(outcome.values.isEmpty());
        QCOMPARE(seen, (QList<qint64>{4096, 8192, 12288}));
        QVERIFY(memory.reads.size() < 25);
    }

    // The checksum file in the BSD form, and a pasted value verified against the line of
    // the same length: any case, spaces and line breaks ignored.
    void checksumFileAndVerify()
    {
        const QList<ChecksumRun::Value> values = {
            {ChecksumAlgorithm::Crc32, QByteArray::fromHex("cbf43926")},
            {ChecksumAlgorithm::Adler32, QByteArray::fromHex("091e01de")},
            {ChecksumAlgorithm::Sha1, QByteArray::fromHex("a9993e364706816aba3e25717850c26c9cd0d89d")}};
        QCOMPARE(ChecksumFile::checksumFileText(values, QStringLiteral("disk.img")),
                 QStringLiteral("CRC32 (disk.img) = cbf43926\nADLER32 (disk.img) = 091e01de\n"
                                "SHA1 (disk.img) = a9993e364706816aba3e25717850c26c9cd0d89d\n"));
        QCOMPARE(ChecksumFile::resultLines(values.mid(0, 1)), QStringLiteral("CRC-32  cbf43926\n"));
        using V = ChecksumFile::Verdict;
        QCOMPARE(ChecksumFile::verify(values, QStringLiteral(" CB F4\n39 26 ")), (QList<V>{V::Match, V::Mismatch, V::None}));
        QCOMPARE(ChecksumFile::verify(values, QStringLiteral("0x091E01DE")), (QList<V>{V::Mismatch, V::Match, V::None}));
        QCOMPARE(ChecksumFile::verify(values, QStringLiteral("A9993E364706816ABA3E25717850C26C9CD0D89E")),
                 (QList<V>{V::None, V::None, V::Mismatch}));
        QCOMPARE(ChecksumFile::verify(values, QStringLiteral("cbf4392g")), (QList<V>{V::None, V::None, V::None}));
        QCOMPARE(ChecksumFile::verify(values, QStringLiteral("cbf4392")), (QList<V>{V::None, V::None, V::None}));
    }
};

QTEST_GUILESS_MAIN(TestChecksumRun)
#include "tst_checksum_run.moc"
