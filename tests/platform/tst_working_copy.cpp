#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/working_copy.h"
#include "support/byte_reading.h"
#include "support/file_helpers.h"
#include "test_mounts.h"

namespace {

QByteArray counting(qint64 length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    for (qint64 i = 0; i < length; ++i)
        bytes[i] = char((i * 7 + i / 256) & 0xff);
    return bytes;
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
    std::unique_ptr<QTemporaryDir> dir;
    QString file;     // the document's file
    QString copyPath; // its working copy
    QString backup;

    std::unique_ptr<WorkingCopy> makeCopy(const QByteArray &bytes)
    {
        writeFile(file, bytes);
        WorkingCopy::Result made = WorkingCopy::create(file, copyPath);
        if (!made.copy)
            qFatal("cannot make the working copy: %s", qPrintable(made.status.reason()));
        return std::move(made.copy);
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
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
        QVERIFY2(made.copy, qPrintable(made.status.reason()));
        QCOMPARE(made.copy->size(), length);
        QCOMPARE(made.copy->path(), copyPath);
        QVERIFY(readFile(copyPath) == bytes);
        QVERIFY(readBytes(*made.copy, 0, length) == bytes);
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
        QVERIFY2(made.copy, qPrintable(made.status.reason()));
        QCOMPARE(made.copy->size(), length);
        QCOMPARE(readBytes(*made.copy, 100 * 1024 * 1024, 6), QByteArray("middle"));
        QCOMPARE(readBytes(*made.copy, length - 3, 3), QByteArray("end"));
        QCOMPARE(readBytes(*made.copy, length - 4, 1), QByteArray(1, '\0'));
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
        QVERIFY(!second.copy);
        QVERIFY(second.lockedElsewhere);
        QVERIFY(!second.sourceFailed);
        QCOMPARE(second.status.reason(), QStringLiteral("It is open in another Morvanex"));
        QCOMPARE(readFile(copyPath), QByteArray("Eriginal"));
        QVERIFY(first->write(1, "D", 1).ok());
        QCOMPARE(readFile(copyPath), QByteArray("EDiginal"));

        first.reset(); // closed, as by a program that ended abnormally
        WorkingCopy::Result third = WorkingCopy::create(file, copyPath);
        QVERIFY2(third.copy, qPrintable(third.status.reason()));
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
        QVERIFY(!made.copy);
        QVERIFY(made.sourceFailed);
        QCOMPARE(made.status.reason(), reason);
        QVERIFY(!exists(copyPath));
    }

    void folderInTheWay()
    {
        writeFile(file, "bytes");
        QVERIFY(QDir().mkdir(copyPath));
        WorkingCopy::Result made = WorkingCopy::create(file, copyPath);
        QVERIFY(!made.copy);
        QVERIFY(!made.sourceFailed && !made.lockedElsewhere);
        QCOMPARE(made.status.reason(), QStringLiteral("Is a directory"));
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
        QVERIFY(!made.copy);
        QVERIFY(made.cancelled);
        QVERIFY(made.status.reason().isEmpty());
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
            QVERIFY2(again.copy, qPrintable(again.status.reason()));
            QCOMPARE(readFile(copyPath), QByteArray("original"));
            held->discard(); // only closes it: the path names the new copy now
            QCOMPARE(readFile(copyPath), QByteArray("original"));
            QVERIFY(again.copy->write(0, "N", 1).ok());
            QCOMPARE(readFile(copyPath), QByteArray("Nriginal"));
            // The new copy is locked like any other.
            WorkingCopy::Result third = WorkingCopy::create(file, copyPath);
            QVERIFY(third.lockedElsewhere);
            QCOMPARE(namesIn(dir->path()), QStringList({"doc.bin", "doc.bin.temp"}));
        } else {
            QVERIFY(!again.copy);
            QCOMPARE(again.cancelled, outcome == QLatin1String("cancelled"));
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
        QVERIFY2(saved.ok(), qPrintable(saved.status.reason()));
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
        QVERIFY2(saved.ok(), qPrintable(saved.status.reason()));
        QCOMPARE(readFile(file), QByteArray("version 2"));
        QCOMPARE(readFile(backup), QByteArray("version 1"));
        // The working copy goes on taking edits that reach the file at the next save.
        QVERIFY(copy->write(0, "V", 1).ok());
        QCOMPARE(readFile(file), QByteArray("version 2"));
        QVERIFY(saveWithBackup(*copy, file, backup).ok());
        QCOMPARE(readFile(file), QByteArray("Version 2"));
        QCOMPARE(readFile(backup), QByteArray("version 2"));
        QCOMPARE(namesIn(dir->path()), QStringList({"doc.bin", "doc.bin.bak", "doc.bin.temp"}));
    }

    // A file removed after it was opened is written again from the working copy; with
    // no state before this save, a stale backup goes.
    void saveWritesARemovedFileAgain()
    {
        std::unique_ptr<WorkingCopy> copy = makeCopy("kept in the copy");
        writeFile(backup, "stale backup");
        QVERIFY(QFile::remove(file));
        const SaveResult saved = saveWithBackup(*copy, file, backup);
        QVERIFY2(saved.ok(), qPrintable(saved.status.reason()));
        QCOMPARE(readFile(file), QByteArray("kept in the copy"));
        QCOMPARE(namesIn(dir->path()), QStringList({"doc.bin", "doc.bin.temp"}));
    }

    void saveCancelledChangesNothing()
    {
        std::unique_ptr<WorkingCopy> copy = makeCopy("version 0");
        QVERIFY(copy->write(8, "1", 1).ok());
        const SaveResult saved = saveWithBackup(*copy, file, backup, [](qint64, qint64) { return false; });
        QVERIFY(!saved.ok());
        QVERIFY(saved.cancelled);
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
        QVERIFY2(saved.ok(), qPrintable(saved.status.reason()));
        QCOMPARE(readFile(target), QByteArray("Original"));
        QCOMPARE(readFile(file), QByteArray("original"));
        QCOMPARE(namesIn(dir->path()), QStringList({"copy.bin", "doc.bin", "doc.bin.temp"}));
    }

    void saveCopyAsRefusesTheWorkingCopy()
    {
        std::unique_ptr<WorkingCopy> copy = makeCopy("original");
        const SaveResult saved = saveCopyAs(*copy, copyPath);
        QVERIFY(!saved.ok());
        QCOMPARE(saved.status.reason(), QStringLiteral("It is the working copy of the open document"));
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
        QVERIFY(!made.copy);
        QVERIFY(!made.sourceFailed);
        QCOMPARE(made.status.reason(), QStringLiteral("No space left on device"));
        QCOMPARE(namesIn(small), QStringList{QStringLiteral("doc.bin")});

        // 24 KiB fit twice (file and working copy), not three times.
        const QByteArray bytes = counting(24 * 1024);
        std::unique_ptr<WorkingCopy> copy = makeCopy(bytes);
        QVERIFY(copy->write(0, "EDIT", 4).ok());
        writeFile(backup, "old backup");
        SaveResult saved = saveWithBackup(*copy, file, backup);
        QVERIFY(!saved.ok());
        QCOMPARE(saved.status.reason(), QStringLiteral("No space left on device"));
        QVERIFY(readFile(file) == bytes);
        QCOMPARE(readFile(backup), QByteArray("old backup"));
        QCOMPARE(readBytes(*copy, 0, 4), QByteArray("EDIT"));
        QCOMPARE(namesIn(small), QStringList({"doc.bin", "doc.bin.bak", "doc.bin.temp"}));

        saved = saveCopyAs(*copy, small + QStringLiteral("/copy.bin"));
        QVERIFY(!saved.ok());
        QCOMPARE(saved.status.reason(), QStringLiteral("No space left on device"));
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
        QVERIFY(!made.copy);
        QVERIFY(!made.sourceFailed);
        QCOMPARE(made.status.reason(), QStringLiteral("Read-only file system"));

        QVERIFY(copy->write(8, "1", 1).ok()); // the open working copy still takes edits
        SaveResult saved = saveWithBackup(*copy, file, backup);
        QVERIFY(!saved.ok());
        QCOMPARE(saved.status.reason(), QStringLiteral("Read-only file system"));
        QCOMPARE(readFile(file), QByteArray("version 0"));
        QCOMPARE(readFile(copyPath), QByteArray("version 1"));
        saved = saveCopyAs(*copy, folder + QStringLiteral("/copy.bin"));
        QVERIFY(!saved.ok());
        QCOMPARE(saved.status.reason(), QStringLiteral("Read-only file system"));
        QCOMPARE(namesIn(folder), QStringList({"doc.bin", "doc.bin.temp", "other.bin"}));
    }
};

QTEST_GUILESS_MAIN(TestWorkingCopy)
#include "tst_working_copy.moc"
