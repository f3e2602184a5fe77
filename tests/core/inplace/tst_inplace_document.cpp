// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCryptographicHash>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/document/file_document.h"
#include "core/inplace/change_overlay.h"
#include "core/inplace/inplace_backup.h"
#include "core/inplace/inplace_document.h"
#include "core/search/search_engine.h"
#include "core/session/stop_point.h"
#include "support/byte_reading.h"
#include "support/english_reason.h"
#include "support/file_helpers.h"
#include "support/loop_device.h"
#include "support/test_mounts.h"

namespace {

QByteArray randomBytes(QRandomGenerator &random, qint64 length, const char *alphabet = nullptr)
{
    QByteArray bytes(length, '\0');
    for (char &c : bytes)
        c = alphabet ? alphabet[random.bounded(int(qstrlen(alphabet)))] : char(random.bounded(256));
    return bytes;
}

InPlaceDocument::Opened openInPlace(const QString &path,
                                    InPlaceDocument::Unsaved unsaved = InPlaceDocument::Unsaved::Keep)
{
    return InPlaceDocument::open(path, InPlaceDocument::journalPathOf(path), unsaved);
}

// Thrown from a stop point: a Save stops there as a kill would stop it.
struct Stopped {
};

QByteArray sha1(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

// Runs the in-place editor process with arguments until it writes "stopped" (then kills
// it) or ends; what it wrote on its standard output.
QByteArray runKilled(const QStringList &arguments, bool *stopped)
{
    QProcess process;
    process.start(QStringLiteral(INPLACE_PROCESS), arguments);
    if (!process.waitForStarted())
        return "<not started>";
    QByteArray output;
    *stopped = false;
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(-1);
        output += process.readAllStandardOutput();
        if (output.endsWith("stopped\n")) {
            ::kill(pid_t(process.processId()), SIGKILL);
            *stopped = true;
            process.waitForFinished(-1);
            return output;
        }
    }
    return output + process.readAllStandardOutput();
}

} // namespace

class TestInPlaceDocument : public QObject
{
    Q_OBJECT

private slots:
    void overlayEqualsModel_data();
    void overlayEqualsModel();
    void documentEqualsModelAcrossReopenAndSave_data();
    void documentEqualsModelAcrossReopenAndSave();
    void searchesOverChangesEqualPlainCopy();
    void secondEditorRefused();
    void sparseHugeFileAllocatesOnlyEditedBytes();
    void killAtEveryStepOfSave();
    void killAtRandomMoments();
    void unsavedChangesRecoveredOrDropped_data();
    void unsavedChangesRecoveredOrDropped();
    void backupRestoresOldBytes();
    void saveThatCannotWriteLeavesFileOld();
    void editThatCannotBeJournaledChangesNothing();
    void saveThatCannotBeFinishedIsUndoneAtOpen();
};

void TestInPlaceDocument::overlayEqualsModel_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("maxLength");
    QTest::newRow("short changes") << 1u << 8;
    QTest::newRow("long changes cutting each other") << 2u << 700;
    QTest::newRow("typing runs") << 3u << 1;
}

// Random changes, overlapping, touching, inside and around each other, their bytes in a
// journal file: every read at any offset and length gives what a plain copy written the
// same way holds.
void TestInPlaceDocument::overlayEqualsModel()
{
    QFETCH(quint32, seed);
    QFETCH(int, maxLength);
    QRandomGenerator random(seed);
    QTemporaryDir dir;
    QFile journal(dir.filePath(QStringLiteral("journal")));
    QVERIFY(journal.open(QIODevice::ReadWrite));
    const int fd = journal.handle();
    const qint64 size = 4096;
    const QByteArray base = randomBytes(random, size);
    QByteArray model = base;
    QByteArray written(size, '\0'); // which bytes a change has covered
    ChangeOverlay overlay;
    qint64 at = 0;
    for (int k = 0; k < 3000; ++k) {
        const qint64 length = 1 + random.bounded(maxLength);
        // Now and then right after the last change, as typing and Replace All write.
        at = random.bounded(3) == 0 ? at : random.bounded(int(size - length));
        at = std::min(at, size - length);
        const QByteArray bytes = randomBytes(random, length);
        // Each change's bytes after a gap in the journal, as a record's head leaves one.
        const qint64 where = journal.size() + random.bounded(40);
        QVERIFY(journal.seek(where) && journal.write(bytes) == length && journal.flush());
        // Half the short changes keep their bytes in the overlay, as the document's edits do.
        overlay.put(at, length, where, random.bounded(2) ? bytes.constData() : nullptr);
        model.replace(at, length, bytes);
        written.replace(at, length, QByteArray(length, '\1'));
        at += length;
        if (k % 50 == 0) {
            const qint64 from = random.bounded(int(size));
            const qint64 span = random.bounded(int(size - from)) + 1;
            QByteArray seen = base.mid(from, span);
            QVERIFY(overlay.layOver(fd, from, seen.data(), span).ok());
            QCOMPARE(seen, model.mid(from, span));
        }
    }
    QByteArray whole = base;
    QVERIFY(overlay.layOver(fd, 0, whole.data(), size).ok());
    QCOMPARE(whole, model);
    // The pieces never overlap, hold the bytes written last, and cover exactly the bytes written.
    qint64 previousEnd = 0;
    QByteArray covered(size, '\0');
    overlay.forEach([&](qint64 offset, qint64 length, qint64 where, const char *kept) {
        QVERIFY(offset >= previousEnd);
        if (kept) {
            QCOMPARE(QByteArray(kept, length), model.mid(offset, length));
        } else {
            QVERIFY(journal.seek(where));
            QCOMPARE(journal.read(length), model.mid(offset, length));
        }
        covered.replace(offset, length, QByteArray(length, '\1'));
        previousEnd = offset + length;
    });
    QCOMPARE(covered, written);
    // A journal cut short under the overlay is an error, not old bytes shown as new.
    if (maxLength > ChangeOverlay::KeptUpTo) {
        QVERIFY(journal.resize(0));
        QVERIFY(!overlay.layOver(fd, 0, whole.data(), size).ok());
    }
}

void TestInPlaceDocument::documentEqualsModelAcrossReopenAndSave_data()
{
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("writes");
    QTest::newRow("short changes") << (1 << 16) << 200 << 200;
    // Longer than the journal's bytes are read, copied and compared at a time (1 MiB).
    QTest::newRow("changes of megabytes") << (12 << 20) << (3 << 20) << 6;
}

// The document through random writes, reads, Saves and reopens: what it reads is what a
// plain copy holds, and what Save leaves in the file too; the backup of each Save holds
// the bytes it replaced.
void TestInPlaceDocument::documentEqualsModelAcrossReopenAndSave()
{
    QFETCH(int, fileSize);
    QFETCH(int, maxLength);
    QFETCH(int, writes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("image.bin"));
    QRandomGenerator random(7);
    QByteArray model = randomBytes(random, fileSize);
    writeFile(path, model);
    QByteArray saved = model;
    auto opened = openInPlace(path);
    QVERIFY(opened);
    std::unique_ptr<InPlaceDocument> document = std::move(opened.object);
    for (int round = 0; round < 6; ++round) {
        for (int k = 0; k < writes; ++k) {
            const qint64 length = 1 + random.bounded(maxLength);
            const qint64 at = random.bounded(int(model.size() - length));
            const QByteArray bytes = randomBytes(random, length);
            QVERIFY(document->write(at, bytes.constData(), length).ok());
            model.replace(at, length, bytes);
        }
        QCOMPARE(readAllBytes(*document), model);
        QCOMPARE(readFile(path), saved); // nothing reaches the file before Save
        if (round % 2 == 0) {
            QVERIFY(document->save({}).ok());
            QByteArray restored = model;
            InPlaceBackup backup;
            QVERIFY(backup.open(document->backupPath(), model.size()).ok());
            for (const WriteAheadJournal::Change &c : backup.changes()) {
                QByteArray before(c.length, '\0');
                QVERIFY(backup.read(c, false, 0, before.data(), c.length).ok());
                restored.replace(c.offset, c.length, before);
            }
            QCOMPARE(restored, saved);
            saved = model;
            QCOMPARE(readFile(path), saved);
            QCOMPARE(document->changedRanges(), 0);
        } else {
            // As after a crash: the journal holds the changes; the next open takes them up.
            document.reset();
            auto again = openInPlace(path);
            QVERIFY(again);
            document = std::move(again.object);
            QCOMPARE(document->saveFound(), InPlaceDocument::SaveFound::None);
            QCOMPARE(readAllBytes(*document), model);
        }
    }
    // A write past the end changes nothing.
    QVERIFY(!document->write(model.size() - 1, "ab", 2).ok());
    QCOMPARE(readAllBytes(*document), model);
    document->close();
    QVERIFY(!exists(InPlaceDocument::journalPathOf(path)));
    QCOMPARE(readFile(path), saved);
}

// Find and Replace All run over the document's reader exactly as over a plain copy of the
// same bytes: the same occurrences from every start, the same count and bytes replaced.
void TestInPlaceDocument::searchesOverChangesEqualPlainCopy()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("image.bin"));
    QRandomGenerator random(11);
    const char alphabet[] = "abc";
    QByteArray model = randomBytes(random, 300000, alphabet);
    writeFile(path, model);
    auto opened = openInPlace(path);
    QVERIFY(opened);
    InPlaceDocument &document = *opened.object;
    for (int k = 0; k < 2000; ++k) {
        const qint64 length = 1 + random.bounded(6);
        const qint64 at = random.bounded(int(model.size() - length));
        const QByteArray bytes = randomBytes(random, length, "abcx");
        QVERIFY(document.write(at, bytes.constData(), length).ok());
        model.replace(at, length, bytes);
    }
    const ChunkReader plain = [&model](qint64 offset, char *buffer, qint64 length) {
        const qint64 count = std::clamp<qint64>(model.size() - offset, 0, length);
        std::memcpy(buffer, model.constData() + offset, size_t(count));
        return ReadResult{count, {}};
    };
    SearchEngine::Options small;
    small.chunkLength = 4096; // many chunks, so that occurrences across chunk ends count
    small.readLength = 1000;
    const SearchPattern pattern{QByteArray("xab"), 3, true};
    for (int k = 0; k < 30; ++k) {
        const qint64 start = random.bounded(int(model.size()));
        for (auto direction : {SearchEngine::Direction::Forward, SearchEngine::Direction::Backward}) {
            const auto inPlace = SearchEngine::find(document.scanReader(), document.size(), start, pattern, direction, small);
            const auto copy = SearchEngine::find(plain, model.size(), start, pattern, direction, small);
            QCOMPARE(inPlace.offset, copy.offset);
            QVERIFY(inPlace.offset >= 0);
        }
    }
    QByteArray replaced = model;
    const SearchEngine::ChunkWriter writeModel = [&replaced](qint64 offset, const char *data, qint64 length) {
        replaced.replace(offset, length, QByteArray(data, length));
        return IoStatus();
    };
    const SearchEngine::ChunkWriter writeDocument = [&document](qint64 offset, const char *data, qint64 length) {
        return document.write(offset, data, length);
    };
    const SearchPattern ab{QByteArray("ab"), 2, true};
    const auto onCopy = SearchEngine::replaceAll(plain, writeModel, model.size(), ab, "xy", small);
    const auto inPlace = SearchEngine::replaceAll(document.scanReader(), writeDocument, document.size(), ab, "xy", small);
    QVERIFY(onCopy.count > 1000);
    QCOMPARE(inPlace.count, onCopy.count);
    QCOMPARE(readAllBytes(document), replaced);
    QVERIFY(document.save({}).ok());
    QCOMPARE(readFile(path), replaced);
}

// A file edited in place is held as a working copy holds it: a second editor, in place or
// through a working copy, is refused as another Morvanex.
void TestInPlaceDocument::secondEditorRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("image.bin"));
    writeFile(path, QByteArray(4096, 'a'));
    auto first = openInPlace(path);
    QVERIFY(first);
    auto second = openInPlace(path);
    QVERIFY(!second);
    QCOMPARE(second.status.cause(), IoStatus::Cause::HeldByMorvanex);
    auto copy = FileDocument::open(path, FileDocument::workingCopyPathOf(path), {}, nullptr);
    QVERIFY(!copy);
    QCOMPARE(copy.status.cause(), IoStatus::Cause::HeldByMorvanex);
    QVERIFY(!exists(FileDocument::workingCopyPathOf(path)));
    first.object->close();
}

// A sparse file of 64 GiB: its holes stay holes; only the bytes edited are written and
// allocated, and they read back as written.
void TestInPlaceDocument::sparseHugeFileAllocatesOnlyEditedBytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("disk.img"));
    const qint64 size = 64LL << 30;
    {
        UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT, 0600));
        QVERIFY(fd.valid());
        if (::ftruncate(fd.get(), size) != 0)
            QSKIP("this file system holds no 64 GiB file");
    }
    const qint64 offsets[] = {0, 17LL << 30, size / 2 + 12345, size - 3};
    {
        auto opened = openInPlace(path);
        QVERIFY(opened);
        InPlaceDocument &document = *opened.object;
        QCOMPARE(document.size(), size);
        for (qint64 at : offsets)
            QVERIFY(document.write(at, "MVX", 3).ok());
        // Skip-zero's finder sees the changes in the holes.
        QCOMPARE(document.scanDataFinder()(1), 1);
        QCOMPARE(document.scanDataFinder()(3), 17LL << 30);
        QVERIFY(document.save({}).ok());
        document.close();
    }
    UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY));
    for (qint64 at : offsets) {
        char back[5] = {};
        QCOMPARE(::pread(fd.get(), back, 5, at - 1 < 0 ? 0 : at - 1), at == size - 3 ? 4 : 5);
        QCOMPARE(QByteArray(back + (at == 0 ? 0 : 1), 3), QByteArray("MVX"));
    }
    struct stat st {};
    QCOMPARE(::fstat(fd.get(), &st), 0);
    QCOMPARE(qint64(st.st_size), size);
    // One block or so per range edited: far below even a mebibyte.
    QVERIFY2(qint64(st.st_blocks) * 512 <= 4 * 64 * 1024, qPrintable(QString::number(st.st_blocks)));
    struct stat backup {};
    QCOMPARE(::stat(QFile::encodeName(InPlaceDocument::backupPathOf(path)).constData(), &backup), 0);
    QVERIFY(backup.st_size < 4096);
}

// A kill after every named step of Save (the journal made durable, each range written,
// the file flushed, the journal marked applied, the backup kept, the journal emptied):
// the next open finishes the Save and says so; the file holds all the new bytes.
void TestInPlaceDocument::killAtEveryStepOfSave()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("image.bin"));
    QRandomGenerator random(5);
    const QByteArray old = randomBytes(random, 1 << 20);
    QByteArray changed = old;
    for (auto [at, length] : {std::pair<qint64, qint64>{old.size() / 8, 5}, {old.size() / 2, 300}, {old.size() - 16, 16}}) {
        for (qint64 i = at; i < at + length; ++i)
            changed[i] = char(~changed[i]);
    }
    bool stopped = true;
    int step = 1;
    for (; stopped; ++step) {
        writeFile(path, old);
        const QByteArray output = runKilled({path, QStringLiteral("save"), QString::number(step)}, &stopped);
        if (!stopped) {
            QCOMPARE(output, QByteArray("saved\n"));
            QCOMPARE(readFile(path), changed);
            break;
        }
        auto opened = openInPlace(path);
        QVERIFY2(opened, qPrintable(QStringLiteral("step %1").arg(step)));
        QCOMPARE(opened.object->saveFound(), step < 8 ? InPlaceDocument::SaveFound::Finished
                                                      : InPlaceDocument::SaveFound::None);
        QCOMPARE(readAllBytes(*opened.object), changed);
        QCOMPARE(opened.object->changedRanges(), 0);
        opened.object->close();
        QCOMPARE(readFile(path), changed);
        InPlaceBackup backup;
        QVERIFY(backup.open(InPlaceDocument::backupPathOf(path), old.size()).ok());
        QCOMPARE(int(backup.changes().size()), 3);
    }
    // One range per stop, then the flush, the mark, the backup and the emptied journal.
    QCOMPARE(step, 9);
}

// Random changes and Saves, killed at random stop points: the file is always all the bytes
// of one Save (the one cut short when the open says it finished it, else the one before).
void TestInPlaceDocument::killAtRandomMoments()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("image.bin"));
    QRandomGenerator random(9);
    for (int run = 0; run < 8; ++run) {
        const QByteArray old = randomBytes(random, 1 << 16);
        writeFile(path, old);
        QFile::remove(InPlaceDocument::journalPathOf(path));
        bool stopped = false;
        const quint32 seed = random.generate();
        const long stop = 1 + random.bounded(60);
        const QByteArray output = runKilled({path, QStringLiteral("random"), QString::number(seed), QString::number(stop)},
                                            &stopped);
        QByteArray lastSaved = sha1(old);
        QByteArray beingSaved;
        for (const QByteArray &line : output.split('\n')) {
            if (line.startsWith("saving "))
                beingSaved = line.mid(7);
            else if (line == "saved")
                lastSaved = std::exchange(beingSaved, QByteArray());
        }
        auto opened = openInPlace(path, InPlaceDocument::Unsaved::Discard);
        QVERIFY(opened);
        const QByteArray now = sha1(readFile(path));
        if (opened.object->saveFound() == InPlaceDocument::SaveFound::Finished)
            QVERIFY2(now == beingSaved || now == lastSaved, output.constData());
        else
            QVERIFY2(now == lastSaved, output.constData());
        if (stopped && !beingSaved.isEmpty() && opened.object->saveFound() == InPlaceDocument::SaveFound::Finished)
            QCOMPARE(now, beingSaved);
        opened.object->close();
    }
}

void TestInPlaceDocument::unsavedChangesRecoveredOrDropped_data()
{
    QTest::addColumn<bool>("keep");
    QTest::newRow("kept") << true;
    QTest::newRow("dropped") << false;
}

// Changes not saved when the editor ended abnormally wait in the journal: the next open
// takes them up (or drops them on request); the file is untouched either way.
void TestInPlaceDocument::unsavedChangesRecoveredOrDropped()
{
    QFETCH(bool, keep);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("image.bin"));
    const QByteArray old(10000, 'o');
    writeFile(path, old);
    QByteArray edited = old;
    {
        auto opened = openInPlace(path);
        QVERIFY(opened);
        for (qint64 at : {10, 500, 501, 9990}) {
            QVERIFY(opened.object->write(at, "NEW", 3).ok());
            edited.replace(at, 3, "NEW");
        }
        // Dropped without close(), as a crash leaves it.
    }
    QVERIFY(InPlaceDocument::journalHoldsChanges(InPlaceDocument::journalPathOf(path)));
    auto reopened = openInPlace(path, keep ? InPlaceDocument::Unsaved::Keep : InPlaceDocument::Unsaved::Discard);
    QVERIFY(reopened);
    QCOMPARE(reopened.object->changesRecovered(), keep ? 4 : 0);
    QCOMPARE(readAllBytes(*reopened.object), keep ? edited : old);
    QCOMPARE(readFile(path), old);
    QCOMPARE(InPlaceDocument::journalHoldsChanges(InPlaceDocument::journalPathOf(path)), keep);
}

// The backup of an in-place Save is the old bytes of the ranges it changed: written back,
// the file is as it was before.
void TestInPlaceDocument::backupRestoresOldBytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("image.bin"));
    QRandomGenerator random(3);
    const QByteArray old = randomBytes(random, 50000);
    writeFile(path, old);
    auto opened = openInPlace(path);
    QVERIFY(opened);
    InPlaceDocument &document = *opened.object;
    for (qint64 at : {0, 49990, 25000})
        QVERIFY(document.write(at, "0123456789", 10).ok());
    QVERIFY(document.save({}).ok());
    QVERIFY(readFile(path) != old);
    InPlaceBackup backup;
    QVERIFY(backup.open(document.backupPath(), old.size()).ok());
    QCOMPARE(int(backup.changes().size()), 3);
    for (const auto &c : backup.changes()) {
        QByteArray before(c.length, '\0');
        QVERIFY(backup.read(c, false, 0, before.data(), c.length).ok());
        QVERIFY(document.write(c.offset, before.constData(), before.size()).ok());
    }
    QVERIFY(document.save({}).ok());
    QCOMPARE(readFile(path), old);
    document.close();
}

// A Save whose ranges cannot be written (the disk is full, and the file's holes need
// blocks) fails with the system's reason: the file keeps its old bytes, and the changes
// stay in the document and in its journal.
void TestInPlaceDocument::saveThatCannotWriteLeavesFileOld()
{
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small"));
    TestMounts mounts;
    if (!mounts.tmpfs(small, 256 * 1024))
        QSKIP(qPrintable(mounts.error));
    const QString path = small + QStringLiteral("/holes.img");
    const QString journal = dir.filePath(QStringLiteral("holes.img.journal")); // where there is room
    QVERIFY(writeSparseImage(path, 1 << 20, {}));
    auto opened = InPlaceDocument::open(path, journal);
    QVERIFY(opened);
    InPlaceDocument &document = *opened.object;
    QVERIFY(document.write(100, "one", 3).ok());
    QVERIFY(document.write(900000, "two", 3).ok());
    QVERIFY(TestMounts::fill(small));
    const SaveResult saved = document.save({});
    QVERIFY(!saved.ok());
    QCOMPARE(englishReason(saved.status), QStringLiteral("No space left on device"));
    QCOMPARE(readFile(path), QByteArray(1 << 20, '\0'));
    QCOMPARE(readAllBytes(document).mid(100, 3), QByteArray("one"));
    document.close();
}

// A change the journal has no room for (its disk is full) is refused with the system's
// reason and shows nowhere: not in the document, not in what the next open takes up from
// the journal, which keeps no part of it.
void TestInPlaceDocument::editThatCannotBeJournaledChangesNothing()
{
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small"));
    TestMounts mounts;
    if (!mounts.tmpfs(small, 256 * 1024))
        QSKIP(qPrintable(mounts.error));
    const QString path = dir.filePath(QStringLiteral("image.bin"));
    const QString journal = small + QStringLiteral("/image.bin.journal");
    QRandomGenerator random(11);
    const QByteArray old = randomBytes(random, 1 << 20);
    writeFile(path, old);
    qint64 journalSize = 0;
    {
        auto opened = InPlaceDocument::open(path, journal);
        QVERIFY(opened);
        QVERIFY(opened.object->write(100, "one", 3).ok());
        QVERIFY(TestMounts::fill(small));
        journalSize = QFileInfo(journal).size();
        const QByteArray big = randomBytes(random, 300 * 1024);
        const IoStatus refused = opened.object->write(5000, big.constData(), big.size());
        QVERIFY(!refused.ok());
        QCOMPARE(englishReason(refused), QStringLiteral("The history of the edits cannot be written: No space left on device"));
        QByteArray expected = old;
        expected.replace(100, 3, "one");
        QCOMPARE(readAllBytes(*opened.object), expected);
        QCOMPARE(QFileInfo(journal).size(), journalSize);
        // Dropped without close(), as a crash leaves it.
    }
    QFile::remove(small + QStringLiteral("/filler"));
    auto reopened = InPlaceDocument::open(path, journal);
    QVERIFY(reopened);
    QCOMPARE(reopened.object->changesRecovered(), 1);
    QCOMPARE(readAllBytes(*reopened.object).mid(100, 3), QByteArray("one"));
    QCOMPARE(readAllBytes(*reopened.object).mid(5000, 1000), old.mid(5000, 1000));
    QCOMPARE(readFile(path), old);
    reopened.object->close();
}

// A Save cut short once its journal is durable, whose ranges cannot be written at the next
// open (the disk has filled meanwhile): the open undoes it and says why; the file holds
// its old bytes, and the changes are taken up as not saved.
void TestInPlaceDocument::saveThatCannotBeFinishedIsUndoneAtOpen()
{
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small"));
    TestMounts mounts;
    if (!mounts.tmpfs(small, 256 * 1024))
        QSKIP(qPrintable(mounts.error));
    const QString path = small + QStringLiteral("/holes.img");
    const QString journal = dir.filePath(QStringLiteral("holes.img.journal"));
    QVERIFY(writeSparseImage(path, 1 << 20, {}));
    {
        auto opened = InPlaceDocument::open(path, journal);
        QVERIFY(opened);
        QVERIFY(opened.object->write(100, "one", 3).ok());
        QVERIFY(opened.object->write(900000, "two", 3).ok());
        StopPoint::arm(1, [] { throw Stopped(); }); // the journal durable, nothing written yet
        bool stopped = false;
        try {
            opened.object->save({});
        } catch (const Stopped &) {
            stopped = true;
        }
        QVERIFY(stopped);
    }
    QVERIFY(TestMounts::fill(small));
    auto reopened = InPlaceDocument::open(path, journal);
    QVERIFY(reopened);
    QCOMPARE(reopened.object->saveFound(), InPlaceDocument::SaveFound::Undone);
    QCOMPARE(englishReason(reopened.object->undoneBecause()), QStringLiteral("No space left on device"));
    QCOMPARE(readFile(path), QByteArray(1 << 20, '\0'));
    QCOMPARE(reopened.object->changesRecovered(), 2);
    QCOMPARE(readAllBytes(*reopened.object).mid(900000, 3), QByteArray("two"));
    reopened.object->close();
}

QTEST_GUILESS_MAIN(TestInPlaceDocument)
#include "tst_inplace_document.moc"
