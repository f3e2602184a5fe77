// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <QProcess>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/native_path.h"
#include "platform/save_leftovers.h"
#include "platform/working_copy.h"
#include "support/byte_reading.h"
#include "support/file_helpers.h"
#include "support/native_files.h"
#include "support/test_mounts.h"
#include "support/english_reason.h"

namespace {

QByteArray counting(qint64 length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    for (qint64 i = 0; i < length; ++i)
        bytes[i] = char((i * 7 + i / 256) & 0xff);
    return bytes;
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

struct stat statOf(const QString &path)
{
    struct stat st {};
    ::lstat(native(path).constData(), &st);
    return st;
}

// The hidden files that Saves leave in a folder, sorted.
QStringList saveLeftoversIn(const QString &folder)
{
    return namesIn(folder).filter(QRegularExpression(QStringLiteral("^\\.morvanex-")));
}

// An access control list in the kernel's form: the owner may read and write, user 4242
// may read, the group and the mask read, others nothing.
QByteArray sampleAcl()
{
    QByteArray acl;
    auto u32 = [&acl](quint32 v) { acl.append(reinterpret_cast<const char *>(&v), 4); };
    auto entry = [&](quint16 tag, quint16 perm, quint32 id) {
        acl.append(reinterpret_cast<const char *>(&tag), 2);
        acl.append(reinterpret_cast<const char *>(&perm), 2);
        u32(id);
    };
    u32(2); // version
    entry(0x01, 6, 0xffffffff);
    entry(0x02, 4, 4242);
    entry(0x04, 4, 0xffffffff);
    entry(0x10, 4, 0xffffffff);
    entry(0x20, 0, 0xffffffff);
    return acl;
}

QByteArray attribute(const QString &path, const char *name)
{
    char value[256];
    const ssize_t n = ::getxattr(native(path).constData(), name, value, sizeof value);
    return n < 0 ? QByteArray("<none>") : QByteArray(value, int(n));
}

// Whether another open file holds the lock of the file at path.
bool lockedElsewhere(const QString &path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (fd >= 0)
        ::close(fd);
    return locked;
}

// How many descriptors of this program still hold the file that was at path, now that
// another has taken its name: a descriptor kept would keep its blocks on the disk.
int descriptorsOnReplaced(const QString &path)
{
    const QByteArray gone = native(QFileInfo(path).absoluteFilePath()) + " (deleted)";
    int count = 0;
    for (const QString &fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t n = ::readlink(native(QStringLiteral("/proc/self/fd/") + fd).constData(), target, sizeof target);
        if (n > 0 && QByteArray(target, int(n)) == gone)
            ++count;
    }
    return count;
}

bool isRegularFile(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

class TestWorkingCopy : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<NativeTemporaryDir> dir;
    QString file;     // the document's file
    QString copyPath; // its working copy
    QString backup;

    std::unique_ptr<WorkingCopy> makeCopy(const QByteArray &bytes)
    {
        writeFile(file, bytes);
        WorkingCopy::Result made = WorkingCopy::create(file, copyPath);
        if (!made.object)
            qFatal("cannot make the working copy: %s", qPrintable(englishReason(made.status)));
        return std::move(made.object);
    }

private slots:
    void init()
    {
        dir = std::make_unique<NativeTemporaryDir>();
        QVERIFY(dir->isValid());
        file = dir->filePath(QStringLiteral("doc.bin"));
        copyPath = file + QStringLiteral(".temp");
        backup = file + QStringLiteral(".bak");
    }
    void cleanup() { dir.reset(); }

    // The working copy holds every byte of the file, is private to its user and reports
    // its progress in rising steps that end at the whole size.
    void copiesEveryByte_data()
    {
        QTest::addColumn<qint64>("length");
        QTest::newRow("empty") << qint64(0);
        QTest::newRow("one byte") << qint64(1);
        QTest::newRow("a page or so") << qint64(4097);
        QTest::newRow("more than one copy step") << qint64(40 * 1024 * 1024 + 3);
    }
    void copiesEveryByte()
    {
        QFETCH(qint64, length);
        const QByteArray bytes = counting(length);
        writeFile(file, bytes);
        QList<qint64> steps;
        WorkingCopy::Result made = WorkingCopy::create(file, copyPath, [&](qint64 done, qint64 total) {
            if (total != length)
                qFatal("progress total %lld, expected %lld", total, length);
            steps << done;
            return true;
        });
        QVERIFY2(made.object, qPrintable(englishReason(made.status)));
        QCOMPARE(made.object->size(), length);
        QCOMPARE(made.object->path(), copyPath);
        QVERIFY(readFile(copyPath) == bytes);
        QVERIFY(readBytes(*made.object, 0, length) == bytes);
        QVERIFY(readFile(file) == bytes);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(copyPath).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        if (length > 0) {
            QVERIFY(!steps.isEmpty());
            QCOMPARE(steps.last(), length);
            for (qsizetype i = 1; i < steps.size(); ++i)
                QVERIFY(steps[i - 1] <= steps[i]);
        }
    }

    // Holes of a sparse file stay holes in the copy: a disk image of mostly nothing copies
    // in no time and takes no room.
    void sparseFileKeepsItsHoles()
    {
        const qint64 length = 256LL * 1024 * 1024;
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(length));
            QVERIFY(f.seek(100 * 1024 * 1024));
            QVERIFY(f.write("middle") == 6);
            QVERIFY(f.seek(length - 3));
            QVERIFY(f.write("end") == 3);
        }
        WorkingCopy::Result made = WorkingCopy::create(file, copyPath);
        QVERIFY2(made.object, qPrintable(englishReason(made.status)));
        QCOMPARE(made.object->size(), length);
        QCOMPARE(readBytes(*made.object, 100 * 1024 * 1024, 6), QByteArray("middle"));
        QCOMPARE(readBytes(*made.object, length - 3, 3), QByteArray("end"));
        QCOMPARE(readBytes(*made.object, length - 4, 1), QByteArray(1, '\0'));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(copyPath).constData(), &st), 0);
        QVERIFY2(st.st_blocks * 512 < 4 * 1024 * 1024,
                 qPrintable(QString::number(st.st_blocks * 512) + " bytes on disk"));
    }

    // A working copy left behind by a run that ended abnormally is made afresh.
    void leftoverIsReplaced()
    {
        writeFile(copyPath, "stale content of an earlier run");
        std::unique_ptr<WorkingCopy> copy = makeCopy("fresh");
        QCOMPARE(readFile(copyPath), QByteArray("fresh"));
        QCOMPARE(copy->size(), qint64(5));
    }

    // A symbolic link at the working copy's path is removed, never written through.
    void symbolicLinkIsNotFollowed_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("link to a file") << true;
        QTest::newRow("dangling link") << false;
    }
    void symbolicLinkIsNotFollowed()
    {
        QFETCH(bool, targetExists);
        const QString victim = dir->filePath(QStringLiteral("victim"));
        if (targetExists)
            writeFile(victim, "must stay");
        QVERIFY(QFile::link(victim, copyPath));
        std::unique_ptr<WorkingCopy> copy = makeCopy("document bytes");
        QVERIFY(isRegularFile(copyPath));
        QCOMPARE(readFile(copyPath), QByteArray("document bytes"));
        if (targetExists)
            QCOMPARE(readFile(victim), QByteArray("must stay"));
        else
            QVERIFY(!exists(victim));
        QVERIFY(copy->write(0, "X", 1).ok());
        QCOMPARE(readFile(copyPath), QByteArray("Xocument bytes"));
        if (targetExists)
            QCOMPARE(readFile(victim), QByteArray("must stay"));
    }

    // While one working copy of a file is held, a second one is refused and the first is
    // left whole; once the first is closed, its file counts as a leftover.
    void secondCopyIsRefusedWhileHeld()
    {
        std::unique_ptr<WorkingCopy> first = makeCopy("original");
        QVERIFY(first->write(0, "E", 1).ok());
        WorkingCopy::Result second = WorkingCopy::create(file, copyPath);
        QVERIFY(!second.object);
        QCOMPARE(second.status.cause(), IoStatus::Cause::HeldByMorvanex);
        QVERIFY(!second.sourceFailed);
        QCOMPARE(englishReason(second.status), QStringLiteral("It is open in another Morvanex"));
        QCOMPARE(readFile(copyPath), QByteArray("Eriginal"));
        QVERIFY(first->write(1, "D", 1).ok());
        QCOMPARE(readFile(copyPath), QByteArray("EDiginal"));

        first.reset(); // closed, as by a program that ended abnormally
        WorkingCopy::Result third = WorkingCopy::create(file, copyPath);
        QVERIFY2(third.object, qPrintable(englishReason(third.status)));
        QCOMPARE(readFile(copyPath), QByteArray("original"));
    }

    void refusedSources_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing" << "No such file or directory";
        QTest::newRow("folder") << "folder" << "It is not an ordinary file";
        QTest::newRow("named pipe") << "pipe" << "It is not an ordinary file";
    }
    void refusedSources()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(file));
        else if (kind == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        WorkingCopy::Result made = WorkingCopy::create(file, copyPath);
        QVERIFY(!made.object);
        QVERIFY(made.sourceFailed);
        QCOMPARE(englishReason(made.status), reason);
        QVERIFY(!exists(copyPath));
    }

    void folderInTheWay()
    {
        writeFile(file, "bytes");
        QVERIFY(QDir().mkdir(copyPath));
        WorkingCopy::Result made = WorkingCopy::create(file, copyPath);
        QVERIFY(!made.object);
        QVERIFY(!made.sourceFailed);
        QCOMPARE(made.status.cause(), IoStatus::Cause::System);
        QCOMPARE(englishReason(made.status), QStringLiteral("Is a directory"));
        QVERIFY(QFileInfo(copyPath).isDir());
    }

    // Cancel in the progress stops the copy and removes what was copied so far.
    void cancelRemovesThePartialCopy_data()
    {
        QTest::addColumn<bool>("atTheEnd");
        QTest::newRow("at the first report") << false;
        QTest::newRow("at the last report") << true;
    }
    void cancelRemovesThePartialCopy()
    {
        QFETCH(bool, atTheEnd);
        writeFile(file, counting(40 * 1024 * 1024));
        int reports = 0;
        WorkingCopy::Result made = WorkingCopy::create(file, copyPath, [&](qint64 done, qint64 total) {
            ++reports;
            return atTheEnd && done < total;
        });
        QVERIFY(!made.object);
        QVERIFY(made.cancelled());
        QVERIFY(reports >= 1);
        QCOMPARE(namesIn(dir->path()), QStringList{QStringLiteral("doc.bin")});
    }

    // Opening the same file again makes the copy afresh beside the held one; only a
    // complete copy takes its place, so a failure or a cancel leaves the held copy whole.
    void reopenReplacesTheHeldCopy_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::newRow("done") << "done";
        QTest::newRow("cancelled") << "cancelled";
        QTest::newRow("file removed") << "removed";
    }
    void reopenReplacesTheHeldCopy()
    {
        QFETCH(QString, outcome);
        std::unique_ptr<WorkingCopy> held = makeCopy("original");
        QVERIFY(held->write(0, "EDITED", 6).ok());
        if (outcome == QLatin1String("removed"))
            QVERIFY(QFile::remove(file));
        WorkingCopy::Result again = WorkingCopy::create(
            file, copyPath, [&](qint64, qint64) { return outcome != QLatin1String("cancelled"); },
            held.get());
        if (outcome == QLatin1String("done")) {
            QVERIFY2(again.object, qPrintable(englishReason(again.status)));
            QCOMPARE(readFile(copyPath), QByteArray("original"));
            held->discard(); // only closes it: the path names the new copy now
            QCOMPARE(readFile(copyPath), QByteArray("original"));
            QVERIFY(again.object->write(0, "N", 1).ok());
            QCOMPARE(readFile(copyPath), QByteArray("Nriginal"));
            // The new copy is locked like any other.
            WorkingCopy::Result third = WorkingCopy::create(file, copyPath);
            QCOMPARE(third.status.cause(), IoStatus::Cause::HeldByMorvanex);
            QCOMPARE(namesIn(dir->path()), QStringList({"doc.bin", "doc.bin.temp"}));
        } else {
            QVERIFY(!again.object);
            QCOMPARE(again.cancelled(), outcome == QLatin1String("cancelled"));
            QCOMPARE(again.sourceFailed, outcome == QLatin1String("removed"));
            QCOMPARE(readFile(copyPath), QByteArray("EDITEDal"));
            QVERIFY(held->write(6, "!", 1).ok());
            QCOMPARE(readFile(copyPath), QByteArray("EDITED!l"));
            QStringList expected{QStringLiteral("doc.bin.temp")};
            if (outcome == QLatin1String("cancelled"))
                expected.prepend(QStringLiteral("doc.bin"));
            QCOMPARE(namesIn(dir->path()), expected);
        }
    }

    void readsAndWritesAtOffsets()
    {
        std::unique_ptr<WorkingCopy> copy = makeCopy("0123456789");
        QVERIFY(copy->write(3, "abc", 3).ok());
        QCOMPARE(readBytes(*copy, 0, 10), QByteArray("012abc6789"));
        QCOMPARE(readBytes(*copy, 8, 5), QByteArray("89")); // short at the end
        QCOMPARE(readBytes(*copy, 10, 4), QByteArray());
        QCOMPARE(readFile(copyPath), QByteArray("012abc6789"));
        QCOMPARE(readFile(file), QByteArray("0123456789"));
    }

    // discard removes the working copy, but never a file that has taken its path since.
    void discardRemovesOnlyItsOwnFile()
    {
        std::unique_ptr<WorkingCopy> copy = makeCopy("bytes");
        copy->discard();
        QVERIFY(!exists(copyPath));

        copy = makeCopy("bytes");
        const QString other = dir->filePath(QStringLiteral("other"));
        writeFile(other, "someone else's");
        QVERIFY(::rename(QFile::encodeName(other).constData(),
                         QFile::encodeName(copyPath).constData()) == 0);
        copy->discard();
        QCOMPARE(readFile(copyPath), QByteArray("someone else's"));
    }

    // Save: the file receives the working copy, the backup holds the file as it was just
    // before, the working copy stays open; nothing else is left in the folder.
    void saveKeepsTheStateBeforeAsBackup()
    {
        std::unique_ptr<WorkingCopy> copy = makeCopy("version 0");
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0640) == 0);
        QVERIFY(copy->write(8, "1", 1).ok());
        SaveResult saved = saveWithBackup(*copy, file, backup);
        QVERIFY2(saved.ok(), qPrintable(englishReason(saved.status)));
        QCOMPARE(readFile(file), QByteArray("version 1"));
        QCOMPARE(readFile(backup), QByteArray("version 0"));
        QCOMPARE(readFile(copyPath), QByteArray("version 1"));
        QCOMPARE(namesIn(dir->path()), QStringList({"doc.bin", "doc.bin.bak", "doc.bin.temp"}));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0640));

        // Two saves in a row: the backup always holds the state before the last one.
        QVERIFY(copy->write(8, "2", 1).ok());
        saved = saveWithBackup(*copy, file, backup);
        QVERIFY2(saved.ok(), qPrintable(englishReason(saved.status)));
        QCOMPARE(readFile(file), QByteArray("version 2"));
        QCOMPARE(readFile(backup), QByteArray("version 1"));
        // The working copy goes on taking edits that reach the file at the next save.
        QVERIFY(copy->write(0, "V", 1).ok());
        QCOMPARE(readFile(file), QByteArray("version 2"));
        QVERIFY(saveWithBackup(*copy, file, backup).ok());
        QCOMPARE(readFile(file), QByteArray("Version 2"));
        QCOMPARE(readFile(backup), QByteArray("version 2"));
        QCOMPARE(namesIn(dir->path()), QStringList({"doc.bin", "doc.bin.bak", "doc.bin.temp"}));
        // The backups replaced are let go (in the background): none keeps its blocks.
        QTRY_COMPARE(descriptorsOnReplaced(backup), 0);
    }

    // A file removed after it was opened is written again from the working copy; with
    // no state before this save, a stale backup goes.
    void saveWritesARemovedFileAgain()
    {
        std::unique_ptr<WorkingCopy> copy = makeCopy("kept in the copy");
        writeFile(backup, "stale backup");
        QVERIFY(QFile::remove(file));
        const SaveResult saved = saveWithBackup(*copy, file, backup);
        QVERIFY2(saved.ok(), qPrintable(englishReason(saved.status)));
        QCOMPARE(readFile(file), QByteArray("kept in the copy"));
        QCOMPARE(namesIn(dir->path()), QStringList({"doc.bin", "doc.bin.temp"}));
    }

    void saveCancelledChangesNothing()
    {
        std::unique_ptr<WorkingCopy> copy = makeCopy("version 0");
        QVERIFY(copy->write(8, "1", 1).ok());
        const SaveResult saved = saveWithBackup(*copy, file, backup, [](qint64, qint64) { return false; });
        QVERIFY(!saved.ok());
        QVERIFY(saved.cancelled());
        QCOMPARE(readFile(file), QByteArray("version 0"));
        QCOMPARE(namesIn(dir->path()), QStringList({"doc.bin", "doc.bin.temp"}));
    }

    void saveCopyAsWritesTheTarget_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("new file") << false;
        QTest::newRow("existing file") << true;
    }
    void saveCopyAsWritesTheTarget()
    {
        QFETCH(bool, targetExists);
        std::unique_ptr<WorkingCopy> copy = makeCopy("original");
        QVERIFY(copy->write(0, "O", 1).ok());
        const QString target = dir->filePath(QStringLiteral("copy.bin"));
        if (targetExists)
            writeFile(target, "an older and longer file");
        const SaveResult saved = saveCopyAs(*copy, target);
        QVERIFY2(saved.ok(), qPrintable(englishReason(saved.status)));
        QCOMPARE(readFile(target), QByteArray("Original"));
        QCOMPARE(readFile(file), QByteArray("original"));
        QCOMPARE(namesIn(dir->path()), QStringList({"copy.bin", "doc.bin", "doc.bin.temp"}));
        QTRY_COMPARE(descriptorsOnReplaced(target), 0);
    }

    void saveCopyAsRefusesTheWorkingCopy()
    {
        std::unique_ptr<WorkingCopy> copy = makeCopy("original");
        const SaveResult saved = saveCopyAs(*copy, copyPath);
        QVERIFY(!saved.ok());
        QCOMPARE(englishReason(saved.status), QStringLiteral("It is the working copy of the open document"));
        QVERIFY(copy->write(0, "O", 1).ok());
        QCOMPARE(readFile(copyPath), QByteArray("Original"));
    }

    // A file system that fills up: the open and the saves fail with the system's reason,
    // and the file, its backup and the working copy stay as they were.
    void fullFileSystem()
    {
        TestMounts mounts;
        const QString small = dir->filePath(QStringLiteral("small"));
        if (!mounts.tmpfs(small, 64 * 1024))
            QSKIP(qPrintable(mounts.error));
        file = small + QStringLiteral("/doc.bin");
        copyPath = file + QStringLiteral(".temp");
        backup = file + QStringLiteral(".bak");

        // 40 KiB fit once, not twice.
        writeFile(file, counting(40 * 1024));
        WorkingCopy::Result made = WorkingCopy::create(file, copyPath);
        QVERIFY(!made.object);
        QVERIFY(!made.sourceFailed);
        QCOMPARE(englishReason(made.status), QStringLiteral("No space left on device"));
        QCOMPARE(namesIn(small), QStringList{QStringLiteral("doc.bin")});

        // 24 KiB fit twice (file and working copy), not three times.
        const QByteArray bytes = counting(24 * 1024);
        std::unique_ptr<WorkingCopy> copy = makeCopy(bytes);
        QVERIFY(copy->write(0, "EDIT", 4).ok());
        writeFile(backup, "old backup");
        SaveResult saved = saveWithBackup(*copy, file, backup);
        QVERIFY(!saved.ok());
        QCOMPARE(englishReason(saved.status), QStringLiteral("No space left on device"));
        QVERIFY(readFile(file) == bytes);
        QCOMPARE(readFile(backup), QByteArray("old backup"));
        QCOMPARE(readBytes(*copy, 0, 4), QByteArray("EDIT"));
        QCOMPARE(namesIn(small), QStringList({"doc.bin", "doc.bin.bak", "doc.bin.temp"}));

        saved = saveCopyAs(*copy, small + QStringLiteral("/copy.bin"));
        QVERIFY(!saved.ok());
        QCOMPARE(englishReason(saved.status), QStringLiteral("No space left on device"));
        QCOMPARE(namesIn(small), QStringList({"doc.bin", "doc.bin.bak", "doc.bin.temp"}));
    }

    // A folder that cannot be written: no working copy can be made there, and a save
    // fails with the system's reason and changes nothing.
    void readOnlyFolder()
    {
        const QString folder = dir->filePath(QStringLiteral("sealed"));
        QVERIFY(QDir().mkdir(folder));
        file = folder + QStringLiteral("/doc.bin");
        copyPath = file + QStringLiteral(".temp");
        backup = file + QStringLiteral(".bak");
        std::unique_ptr<WorkingCopy> copy = makeCopy("version 0");
        const QString other = folder + QStringLiteral("/other.bin");
        writeFile(other, "other");

        TestMounts mounts;
        if (!mounts.readOnly(folder))
            QSKIP(qPrintable(mounts.error));
        WorkingCopy::Result made = WorkingCopy::create(other, other + QStringLiteral(".temp"));
        QVERIFY(!made.object);
        QVERIFY(!made.sourceFailed);
        QCOMPARE(englishReason(made.status), QStringLiteral("Read-only file system"));

        QVERIFY(copy->write(8, "1", 1).ok()); // the open working copy still takes edits
        SaveResult saved = saveWithBackup(*copy, file, backup);
        QVERIFY(!saved.ok());
        QCOMPARE(englishReason(saved.status), QStringLiteral("Read-only file system"));
        QCOMPARE(readFile(file), QByteArray("version 0"));
        QCOMPARE(readFile(copyPath), QByteArray("version 1"));
        saved = saveCopyAs(*copy, folder + QStringLiteral("/copy.bin"));
        QVERIFY(!saved.ok());
        QCOMPARE(englishReason(saved.status), QStringLiteral("Read-only file system"));
        QCOMPARE(namesIn(folder), QStringList({"doc.bin", "doc.bin.temp", "other.bin"}));
    }

    // A file system that gives a file no second name (exFAT): the file is opened, saved
    // twice with the state before each save as its backup, and nothing else is left.
    void fileSystemWithoutHardLinks()
    {
        TestMounts mounts;
        const QString stick = dir->filePath(QStringLiteral("stick"));
        if (!mounts.exfat(stick, dir->filePath(QStringLiteral("stick.img")), 32 << 20))
            QSKIP(qPrintable(mounts.error));
        file = stick + QStringLiteral("/doc.bin");
        copyPath = file + QStringLiteral(".temp");
        backup = file + QStringLiteral(".bak");
        writeFile(file, "version 0");
        QVERIFY(::link(native(file).constData(), native(stick + QStringLiteral("/alias")).constData()) != 0);

        const QByteArray big = counting(1 << 20);
        for (const QByteArray &before : {QByteArray("version 0"), big}) {
            std::unique_ptr<WorkingCopy> copy = makeCopy(before);
            QVERIFY(copy->write(0, "V", 1).ok());
            QByteArray after = before;
            after[0] = 'V';
            SaveResult saved = saveWithBackup(*copy, file, backup);
            QVERIFY2(saved.ok(), qPrintable(englishReason(saved.status)));
            QVERIFY(readFile(file) == after);
            QVERIFY(readFile(backup) == before);
            QVERIFY(copy->write(1, "!", 1).ok());
            saved = saveWithBackup(*copy, file, backup);
            QVERIFY2(saved.ok(), qPrintable(englishReason(saved.status)));
            after[1] = '!';
            QVERIFY(readFile(file) == after);
            QVERIFY(readFile(backup).left(2) == QByteArray("V") + before[1]);
            QCOMPARE(namesIn(stick), QStringList({"doc.bin", "doc.bin.bak", "doc.bin.temp"}));
            copy->discard();
            QVERIFY(QFile::remove(backup));
        }
    }

    // The faults a Save must survive, each with what it leaves on disk.
    // Killed right after the backup was made: the file's name still holds the whole old
    // file, the backup the same, and only the hidden new content is left over, which the
    // next Save (or open) of the file removes.
    void killAfterTheBackup_data()
    {
        QTest::addColumn<bool>("secondName"); // the file has a hard link elsewhere
        QTest::newRow("one name: backup by a link") << false;
        QTest::newRow("two names: backup by a copy") << true;
    }
    void killAfterTheBackup()
    {
        QFETCH(bool, secondName);
        const QString sub = dir->filePath(QStringLiteral("sub"));
        QVERIFY(QDir().mkdir(sub));
        const QString other = sub + QStringLiteral("/alias.bin");
        writeFile(file, "version 0");
        if (secondName)
            QCOMPARE(::link(native(file).constData(), native(other).constData()), 0);
        const ino_t inode = statOf(file).st_ino;
        std::unique_ptr<WorkingCopy> copy = makeCopy("version 0");
        QVERIFY(copy->write(8, "1", 1).ok());
        const SaveResult stopped = saveWithBackup(*copy, file, backup, {}, SaveStop::AfterBackup);
        QVERIFY(!stopped.ok());
        QCOMPARE(readFile(file), QByteArray("version 0"));
        QCOMPARE(readFile(backup), QByteArray("version 0"));
        const QStringList left = saveLeftoversIn(dir->path());
        QCOMPARE(left.size(), secondName ? 0 : 1);
        if (!secondName)
            QCOMPARE(readFile(dir->filePath(left[0])), QByteArray("version 1"));

        const SaveResult saved = saveWithBackup(*copy, file, backup);
        QVERIFY2(saved.ok(), qPrintable(englishReason(saved.status)));
        QCOMPARE(readFile(file), QByteArray("version 1"));
        QCOMPARE(readFile(backup), QByteArray("version 0"));
        QCOMPARE(namesIn(dir->path()), QStringList({"doc.bin", "doc.bin.bak", "doc.bin.temp", "sub"}));
        // A file of two names is written in place: both names see the new content.
        QCOMPARE(statOf(file).st_ino == inode, secondName);
        if (secondName) {
            QCOMPARE(readFile(other), QByteArray("version 1"));
            QCOMPARE(statOf(file).st_nlink, nlink_t(2));
        } else {
            QCOMPARE(statOf(file).st_nlink, nlink_t(1));
        }
        QTRY_COMPARE(descriptorsOnReplaced(backup), 0);
    }

    // Leftovers of killed Saves of the file go at its next open; the new content of a Save
    // that still runs (it holds its lock) and the leftovers of other files stay.
    void leftoversOfKilledSaves()
    {
        const QString neighbour = dir->filePath(QStringLiteral("neighbour.bin"));
        writeFile(neighbour, "n0");
        {
            std::unique_ptr<WorkingCopy> n = WorkingCopy::create(neighbour, neighbour + ".temp").object;
            QVERIFY(n);
            QVERIFY(!saveWithBackup(*n, neighbour, neighbour + ".bak", {}, SaveStop::AfterBackup).ok());
            n->discard();
        }
        const QStringList neighbours = saveLeftoversIn(dir->path());
        QCOMPARE(neighbours.size(), 1);

        std::unique_ptr<WorkingCopy> copy = makeCopy("version 0");
        QVERIFY(!saveWithBackup(*copy, file, backup, {}, SaveStop::AfterBackup).ok());
        QStringList running = saveLeftoversIn(dir->path());
        running.removeAll(neighbours[0]);
        QCOMPARE(running.size(), 1);
        // That one belongs to a Save that runs now (as far as the lock tells).
        const int held = ::open(native(dir->filePath(running[0])).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX), 0);
        QVERIFY(!saveWithBackup(*copy, file, backup, {}, SaveStop::AfterBackup).ok());
        QCOMPARE(saveLeftoversIn(dir->path()).size(), 3);
        copy->discard();
        copy.reset();

        copy = makeCopy("version 0");
        QStringList expected{neighbours[0], running[0]};
        expected.sort();
        QCOMPARE(saveLeftoversIn(dir->path()), expected);
        ::close(held);
        QVERIFY(saveWithBackup(*copy, file, backup).ok());
        QCOMPARE(saveLeftoversIn(dir->path()), neighbours);
    }

    // What a killed reopen left of the working copy goes at the next open of the file;
    // a temporary still held (a reopen that runs) and those of other files stay.
    void leftoversOfKilledReopens()
    {
        const auto named = [](const QString &copy, const char *suffix) {
            QByteArray name = openTemporaryTemplate(copy);
            name.replace("XXXXXX", suffix);
            writeFile(QFile::decodeName(name), "partial");
            return QFileInfo(QFile::decodeName(name)).fileName();
        };
        const QString killed = named(copyPath, "abc123");
        const QString running = named(copyPath, "def456");
        const QString neighbour = named(dir->filePath(QStringLiteral("neighbour.bin.temp")), "abc123");
        const int held = ::open(native(dir->filePath(running)).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX), 0);

        std::unique_ptr<WorkingCopy> copy = makeCopy("version 0");
        QStringList expected{running, neighbour};
        expected.sort();
        QCOMPARE(saveLeftoversIn(dir->path()), expected);
        ::close(held);
        copy->discard();
    }

    // Save keeps the file's extended attributes and its access control list.
    void saveKeepsExtendedAttributes()
    {
        writeFile(file, "version 0");
        if (::setxattr(native(file).constData(), "user.origin", "camera", 6, 0) != 0)
            QSKIP("the file system keeps no user attributes");
        const QByteArray acl = sampleAcl();
        QCOMPARE(::setxattr(native(file).constData(), "system.posix_acl_access", acl.constData(),
                            size_t(acl.size()), 0), 0);
        std::unique_ptr<WorkingCopy> copy = makeCopy("version 0");
        QVERIFY(copy->write(8, "1", 1).ok());
        QVERIFY(saveWithBackup(*copy, file, backup).ok());
        QCOMPARE(readFile(file), QByteArray("version 1"));
        QCOMPARE(attribute(file, "user.origin"), QByteArray("camera"));
        QCOMPARE(attribute(file, "system.posix_acl_access"), acl);
        QCOMPARE(attribute(backup, "user.origin"), QByteArray("camera"));
    }

    // Another program's change of the file since it was opened shows; the working copy
    // takes the file's state anew at each Save.
    void changesOnDisk_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("expected");
        QTest::newRow("untouched") << "none" << int(DiskChange::Unchanged);
        QTest::newRow("replaced by another file") << "replace" << int(DiskChange::Changed);
        QTest::newRow("truncated") << "truncate" << int(DiskChange::Changed);
        QTest::newRow("touched") << "touch" << int(DiskChange::Changed);
        QTest::newRow("removed") << "remove" << int(DiskChange::Missing);
    }
    void changesOnDisk()
    {
        QFETCH(QString, change);
        QFETCH(int, expected);
        std::unique_ptr<WorkingCopy> copy = makeCopy("version 0");
        if (change == QLatin1String("replace")) {
            writeFile(file + ".new", "version 0");
            QCOMPARE(::rename(native(file + ".new").constData(), native(file).constData()), 0);
        } else if (change == QLatin1String("truncate")) {
            QCOMPARE(::truncate(native(file).constData(), 3), 0);
        } else if (change == QLatin1String("touch")) {
            const struct timespec times[2] = {{0, UTIME_NOW}, {12345, 0}};
            QCOMPARE(::utimensat(AT_FDCWD, native(file).constData(), times, 0), 0);
        } else if (change == QLatin1String("remove")) {
            QVERIFY(QFile::remove(file));
        }
        QCOMPARE(int(changeOnDisk(file, copy->sourceState())), expected);
        QVERIFY(saveWithBackup(*copy, file, backup).ok());
        QCOMPARE(int(changeOnDisk(file, copy->sourceState())), int(DiskChange::Unchanged));
    }

    // What stands at the working copy's path before an open, and Recover taking it.
    void leftoverWorkingCopies_data()
    {
        QTest::addColumn<QString>("at");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("sameAsFile");
        using K = WorkingCopy::Existing::Kind;
        QTest::newRow("nothing") << "" << int(K::Nothing) << false;
        QTest::newRow("changes not saved") << "EDITED 0" << int(K::Leftover) << false;
        QTest::newRow("same as the file") << "version 0" << int(K::Leftover) << true;
        QTest::newRow("held by a running editor") << "held" << int(K::HeldByAnother) << false;
        QTest::newRow("a symbolic link") << "link" << int(K::Other) << false;
    }
    void leftoverWorkingCopies()
    {
        QFETCH(QString, at);
        QFETCH(int, kind);
        QFETCH(bool, sameAsFile);
        writeFile(file, "version 0");
        std::unique_ptr<WorkingCopy> held;
        if (at == QLatin1String("held")) {
            held = WorkingCopy::create(file, copyPath).object;
            QVERIFY(held);
        } else if (at == QLatin1String("link")) {
            QVERIFY(QFile::link(file, copyPath));
        } else if (!at.isEmpty()) {
            writeFile(copyPath, at.toLatin1());
            const struct timespec times[2] = {{0, UTIME_NOW}, {1700000000, 0}};
            QCOMPARE(::utimensat(AT_FDCWD, native(copyPath).constData(), times, 0), 0);
        }
        const WorkingCopy::Existing existing = WorkingCopy::existingAt(file, copyPath);
        QCOMPARE(int(existing.kind), kind);
        QCOMPARE(existing.sameAsFile, sameAsFile);
        if (kind != int(WorkingCopy::Existing::Kind::Leftover))
            return;
        QCOMPARE(existing.lastChanged.toSecsSinceEpoch(), qint64(1700000000));
        WorkingCopy::Result adopted = WorkingCopy::adopt(file, copyPath);
        QVERIFY2(adopted.object, qPrintable(englishReason(adopted.status)));
        QCOMPARE(readBytes(*adopted.object, 0, 20), at.toLatin1());
        QCOMPARE(int(WorkingCopy::existingAt(file, copyPath).kind), int(WorkingCopy::Existing::Kind::HeldByAnother));
        QVERIFY(saveWithBackup(*adopted.object, file, backup).ok());
        QCOMPARE(readFile(file), at.toLatin1());
        QCOMPARE(readFile(backup), QByteArray("version 0"));
    }

    // The working copy keeps the state the file had when the copy was made or last saved,
    // so that once the program is gone (the copy left behind) a change another program
    // made to the file since still shows: at the question (existingAt) and to Save after
    // Recover (the adopted copy's source state). A copy that keeps no state leaves it open.
    void stateKeptOnTheCopy_data()
    {
        QTest::addColumn<bool>("saved");    // a Save before the program went
        QTest::addColumn<QString>("change"); // what another program did afterwards
        QTest::addColumn<int>("expected");
        QTest::newRow("made, untouched") << false << "none" << int(DiskChange::Unchanged);
        QTest::newRow("made, written") << false << "write" << int(DiskChange::Changed);
        QTest::newRow("made, replaced") << false << "replace" << int(DiskChange::Changed);
        QTest::newRow("saved, untouched") << true << "none" << int(DiskChange::Unchanged);
        QTest::newRow("saved, touched") << true << "touch" << int(DiskChange::Changed);
        QTest::newRow("no state kept") << false << "forget" << int(DiskChange::Unknown);
        QTest::newRow("removed") << false << "remove" << int(DiskChange::Missing);
    }
    void stateKeptOnTheCopy()
    {
        QFETCH(bool, saved);
        QFETCH(QString, change);
        QFETCH(int, expected);
        {
            std::unique_ptr<WorkingCopy> copy = makeCopy("version 0");
            if (::getxattr(native(copyPath).constData(), "user.morvanex.file-state", nullptr, 0) < 0)
                QSKIP("the file system keeps no user attributes");
            QVERIFY(copy->write(8, "1", 1).ok());
            if (saved)
                QVERIFY(saveWithBackup(*copy, file, backup).ok());
            QVERIFY(copy->write(0, "V", 1).ok());
        } // gone without a word, as a killed program goes
        if (change == QLatin1String("write")) {
            QFile other(file);
            QVERIFY(other.open(QIODevice::ReadWrite));
            QCOMPARE(other.write("theirs"), qint64(6));
        } else if (change == QLatin1String("replace")) {
            writeFile(file + ".new", "version 0");
            QCOMPARE(::rename(native(file + ".new").constData(), native(file).constData()), 0);
        } else if (change == QLatin1String("touch")) {
            const struct timespec times[2] = {{0, UTIME_NOW}, {12345, 0}};
            QCOMPARE(::utimensat(AT_FDCWD, native(file).constData(), times, 0), 0);
        } else if (change == QLatin1String("forget")) {
            QCOMPARE(::removexattr(native(copyPath).constData(), "user.morvanex.file-state"), 0);
        } else if (change == QLatin1String("remove")) {
            QVERIFY(QFile::remove(file));
        }
        const WorkingCopy::Existing existing = WorkingCopy::existingAt(file, copyPath);
        QCOMPARE(int(existing.kind), int(WorkingCopy::Existing::Kind::Leftover));
        QCOMPARE(int(existing.fileSince), expected);
        WorkingCopy::Result adopted = WorkingCopy::adopt(file, copyPath);
        if (expected == int(DiskChange::Missing)) {
            QVERIFY(!adopted.object);
            return;
        }
        QVERIFY2(adopted.object, qPrintable(englishReason(adopted.status)));
        QCOMPARE(readBytes(*adopted.object, 0, 9), QByteArray("Version 1"));
        QCOMPARE(int(changeOnDisk(file, adopted.object->sourceState())), expected);
        // Saved, the file's new state is kept and known.
        QVERIFY(saveWithBackup(*adopted.object, file, backup).ok());
        QCOMPARE(int(changeOnDisk(file, adopted.object->sourceState())), int(DiskChange::Unchanged));
        adopted.object.reset();
        QCOMPARE(int(WorkingCopy::existingAt(file, copyPath).fileSince), int(DiskChange::Unchanged));
    }

    // A file whose name (or whose folder's name) is not valid UTF-8: the working copy, the
    // backup, the tidying of a killed Save's leftovers, Save As and the working copy in the
    // cache folder all use the name's own bytes, and nothing appears under another name.
    void damagedNames_data()
    {
        QTest::addColumn<QByteArray>("folderName");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("0xFF in the name") << QByteArray() << QByteArray("bad\xffname.bin");
        QTest::newRow("a sequence cut short") << QByteArray() << QByteArray("x\xc3(y.bin");
        QTest::newRow("in a folder of a damaged name") << QByteArray("sub\xfe") << QByteArray("caf\xe9");
    }
    void damagedNames()
    {
        QFETCH(QByteArray, folderName);
        QFETCH(QByteArray, name);
        QByteArray folder = native(dir->path());
        if (!folderName.isEmpty()) {
            folder += '/' + folderName;
            QCOMPARE(::mkdir(folder.constData(), 0755), 0);
        }
        const QByteArray bytes = folder + '/' + name;
        QVERIFY(writeNative(bytes, "version 0"));
        const QString path = pathFromNative(bytes);
        {
            WorkingCopy::Result made = WorkingCopy::create(path, path + QStringLiteral(".temp"));
            QVERIFY2(made.object, qPrintable(englishReason(made.status)));
            QVERIFY(made.object->write(8, "1", 1).ok());
            QVERIFY(!saveWithBackup(*made.object, path, path + QStringLiteral(".bak"), {}, SaveStop::AfterBackup).ok());
            QCOMPARE(namesInNative(folder).size(), 4); // the file, its copy, backup and the killed Save's content
            const SaveResult saved = saveWithBackup(*made.object, path, path + QStringLiteral(".bak"));
            QVERIFY2(saved.ok(), qPrintable(englishReason(saved.status)));
            QCOMPARE(readNative(bytes), QByteArray("version 1"));
            QCOMPARE(readNative(bytes + ".bak"), QByteArray("version 0"));
            QCOMPARE(namesInNative(folder), QList<QByteArray>({name, name + ".bak", name + ".temp"}));
            QVERIFY(made.object->isAt(path + QStringLiteral(".temp")));

            const QString target = pathFromNative(folder + "/copy\xff");
            QVERIFY(saveCopyAs(*made.object, target).ok());
            QCOMPARE(readNative(folder + "/copy\xff"), QByteArray("version 1"));
            QVERIFY(made.object->write(0, "V", 1).ok());
        } // left behind, as by a killed program
        const WorkingCopy::Existing existing = WorkingCopy::existingAt(path, path + QStringLiteral(".temp"));
        QCOMPARE(int(existing.kind), int(WorkingCopy::Existing::Kind::Leftover));
        QVERIFY(!existing.sameAsFile);
        WorkingCopy::Result adopted = WorkingCopy::adopt(path, path + QStringLiteral(".temp"));
        QVERIFY2(adopted.object, qPrintable(englishReason(adopted.status)));
        adopted.object->discard();
        QList<QByteArray> left{"copy\xff", name, name + ".bak"};
        std::sort(left.begin(), left.end());
        QCOMPARE(namesInNative(folder), left);

        // In the cache folder, the working copy's name ends in the file's own bytes.
        qputenv("XDG_CACHE_HOME", native(dir->filePath(QStringLiteral("cache"))));
        const QString cached = WorkingCopy::cachePathFor(path);
        QVERIFY(nativePath(cached).endsWith('-' + name + ".temp"));
        WorkingCopy::Result inCache = WorkingCopy::create(path, cached);
        QVERIFY2(inCache.object, qPrintable(englishReason(inCache.status)));
        QCOMPARE(readNative(nativePath(cached)), QByteArray("version 1"));
        inCache.object->discard();
        QCOMPARE(readNative(nativePath(cached)), QByteArray("<missing>"));
    }

    // The file is held as well as its working copy: a second name of an open file is
    // refused like the same name; a lock that another program holds is told apart from
    // one of a Morvanex.
    void fileHeldElsewhere()
    {
        std::unique_ptr<WorkingCopy> first = makeCopy("shared");
        const QString alias = dir->filePath(QStringLiteral("alias.bin"));
        QCOMPARE(::link(native(file).constData(), native(alias).constData()), 0);
        WorkingCopy::Result second = WorkingCopy::create(alias, alias + QStringLiteral(".temp"));
        QVERIFY(!second.object);
        QCOMPARE(second.status.cause(), IoStatus::Cause::HeldByMorvanex);
        QCOMPARE(englishReason(second.status), QStringLiteral("It is open in another Morvanex"));
        QVERIFY(!exists(alias + QStringLiteral(".temp")));
        first->discard();
        first.reset();

        const QString other = dir->filePath(QStringLiteral("other.bin"));
        writeFile(other, "other");
        QProcess holder; // util-linux flock holds the file's lock while cat waits
        holder.start(QStringLiteral("flock"), {QStringLiteral("--exclusive"), other, QStringLiteral("cat")});
        if (!holder.waitForStarted())
            QSKIP("the flock program of util-linux is missing");
        QTRY_VERIFY(lockedElsewhere(other));
        WorkingCopy::Result refused = WorkingCopy::create(other, other + QStringLiteral(".temp"));
        QCOMPARE(refused.status.cause(), IoStatus::Cause::HeldByAnotherProgram);
        QCOMPARE(englishReason(refused.status), QStringLiteral("It is open in another program"));
        QVERIFY(!exists(other + QStringLiteral(".temp")));
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished());
        WorkingCopy::Result taken = WorkingCopy::create(other, other + QStringLiteral(".temp"));
        QVERIFY2(taken.object, qPrintable(englishReason(taken.status)));
    }
};

QTEST_GUILESS_MAIN(TestWorkingCopy)
#include "tst_working_copy.moc"
