// SPDX-License-Identifier: GPL-3.0-or-later
// The list of recent documents: its order, one entry per file whatever path named it, its
// cap, and the file in the configuration folder that keeps it, damaged or not.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include "core/recent/recent_documents.h"
#include "platform/native_path.h"
#include "support/file_helpers.h"
#include "support/native_files.h"
#include "support/english_reason.h"

namespace {

using Kind = RecentDocument::Kind;

RecentDocument file(const QString &path) { return {Kind::File, path}; }

} // namespace

class TestRecentDocuments : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        for (const char *name : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"})
            writeFile(path(QLatin1String(name)), "x");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        QVERIFY(QFile::link(path(QStringLiteral("a")), path(QStringLiteral("link-to-a"))));
    }

    // Each open puts its path in front; the same file named by another path counts as the
    // same (its newest name stays); only the eight newest stay.
    void opening_data()
    {
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("newest first") << QStringList{"a", "b", "c"} << QStringList{"c", "b", "a"};
        QTest::newRow("again to the top") << QStringList{"a", "b", "c", "a"} << QStringList{"a", "c", "b"};
        QTest::newRow("the newest again") << QStringList{"a", "b", "b"} << QStringList{"b", "a"};
        QTest::newRow("by a symbolic link") << QStringList{"a", "b", "link-to-a"} << QStringList{"link-to-a", "b"};
        QTest::newRow("through ..") << QStringList{"sub/../b", "a", "b"} << QStringList{"b", "a"};
        QTest::newRow("eight stay") << QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}
                                    << QStringList{"j", "i", "h", "g", "f", "e", "d", "c"};
        QTest::newRow("a ninth pushes out the oldest only")
            << QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "c"}
            << QStringList{"c", "h", "g", "f", "e", "d", "b", "a"};
    }
    void opening()
    {
        QFETCH(QStringList, opened);
        QFETCH(QStringList, listed);
        QList<RecentDocument> list;
        for (const QString &name : opened)
            list = RecentDocuments::withOpened(list, file(path(name)));
        QStringList names;
        for (const RecentDocument &entry : list)
            names << entry.path.mid(dir.path().size() + 1);
        QCOMPARE(names, listed);
    }

    // A device is listed beside the files; dropping an entry keeps the others in order.
    void devicesAndDropping()
    {
        QList<RecentDocument> list;
        list = RecentDocuments::withOpened(list, file(path("a")));
        list = RecentDocuments::withOpened(list, {Kind::Device, QStringLiteral("/dev/null")});
        list = RecentDocuments::withOpened(list, file(path("b")));
        QCOMPARE(list, (QList<RecentDocument>{file(path("b")), {Kind::Device, "/dev/null"}, file(path("a"))}));
        QCOMPARE(RecentDocuments::without(list, QStringLiteral("/dev/null")),
                 (QList<RecentDocument>{file(path("b")), file(path("a"))}));
        // A file that is gone is dropped by the path it is listed under.
        const QList<RecentDocument> gone{file(path("gone")), file(path("a"))};
        QCOMPARE(RecentDocuments::without(gone, path("gone")), QList<RecentDocument>{file(path("a"))});
    }

    // Every path comes back as it was kept, whatever bytes its name holds.
    void saveAndLoad()
    {
        const QTemporaryDir folder;
        const RecentDocuments store(folder.path() + QStringLiteral("/not/yet/made"));
        const QList<RecentDocument> list{
            file(pathFromNative(QByteArray("/tmp/bad\xff\xfe name\xe9.bin"))),
            {Kind::Device, QStringLiteral("/dev/loop7")},
            file(QStringLiteral("/tmp/line\nbreak\tand tab %41 100%")),
            file(QStringLiteral("/tmp/d\u00e9j\u00e0 \u20ac \U0001F600")),
        };
        QVERIFY(store.save(list).ok());
        QCOMPARE(store.load(), list);
        QCOMPARE(nativePath(store.load().first().path), QByteArray("/tmp/bad\xff\xfe name\xe9.bin"));
        // Written through a temporary file that took the list's name: nothing else is left.
        QCOMPARE(namesIn(QFileInfo(store.filePath()).absolutePath()), QStringList{"recent-documents"});
        // A shorter list replaces the longer one whole.
        QVERIFY(store.save({list[1]}).ok());
        QCOMPARE(store.load(), QList<RecentDocument>{list[1]});
    }

    // A missing or damaged list file is an empty list; a hand-made one that repeats a file
    // or runs long reads as the program would have kept it.
    void damagedFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("entries");
        const QByteArray header("Morvanex recent documents 1\n");
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("only the header") << header << 0;
        QTest::newRow("no header") << QByteArray("file /tmp/a\n") << 0;
        QTest::newRow("another version") << QByteArray("Morvanex recent documents 2\nfile /tmp/a\n") << 0;
        QTest::newRow("unknown kind") << header + "folder /tmp/a\n" << 0;
        QTest::newRow("no path") << header + "file\n" << 0;
        QTest::newRow("relative path") << header + "file tmp/a\n" << 0;
        QTest::newRow("bad escape") << header + "file /tmp/%zz\n" << 0;
        QTest::newRow("raw bytes") << header + "file /tmp/\xff\x01\n" << 0;
        QTest::newRow("one bad line among good") << header + "file /tmp/a\nfile /tmp/b\n\xff\xfe\n" << 0;
        QTest::newRow("binary junk") << QByteArray("\x00\x01\x02\xff\xfe\n\n", 7) << 0;
        QTest::newRow("good") << header + "file /tmp/a\ndevice /dev/sda\n" << 2;
        QTest::newRow("a repeated file") << header + "file /tmp/a\nfile /tmp/b\nfile /tmp/a\n" << 2;
        QByteArray twelve = header;
        for (int i = 0; i < 12; ++i)
            twelve += "file /tmp/n" + QByteArray::number(i) + "\n";
        QTest::newRow("twelve") << twelve << 8;
    }
    void damagedFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, entries);
        const QTemporaryDir folder;
        const RecentDocuments store(folder.path());
        writeFile(store.filePath(), content);
        QCOMPARE(store.load().size(), entries);
    }

    void unreadableFile()
    {
        const QTemporaryDir folder;
        const RecentDocuments store(folder.path());
        QVERIFY(store.load().isEmpty()); // missing
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("recent-documents")));
        QVERIFY(store.load().isEmpty()); // a folder in its place
        QVERIFY(QDir(folder.path()).rmdir(QStringLiteral("recent-documents")));
        writeFile(store.filePath(), "Morvanex recent documents 1\nfile /tmp/a\n" + QByteArray(70000, '\n'));
        QVERIFY(store.load().isEmpty()); // far too large to be a list
    }

    // A folder that cannot be made is a failure with the reason, and no file is written.
    void saveFailure()
    {
        const QTemporaryDir folder;
        writeFile(folder.filePath(QStringLiteral("plain")), "x");
        const RecentDocuments store(folder.filePath(QStringLiteral("plain/config")));
        const IoStatus status = store.save({file(QStringLiteral("/tmp/a"))});
        QVERIFY(!status.ok());
        QVERIFY(!englishReason(status).isEmpty());
        QCOMPARE(namesIn(folder.path()), QStringList{"plain"});
    }

    // Without a folder of its own the list is kept in the user's configuration folder,
    // under $XDG_CONFIG_HOME when it is set.
    void userConfigurationFolder()
    {
        const QTemporaryDir config;
        const QByteArray before = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        const RecentDocuments store;
        const bool saved = store.save({file(QStringLiteral("/tmp/a"))}).ok();
        const QList<RecentDocument> loaded = RecentDocuments().load();
        if (before.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", before);
        QVERIFY(saved);
        QVERIFY2(store.filePath().startsWith(config.path() + QLatin1Char('/')), qPrintable(store.filePath()));
        QCOMPARE(loaded, QList<RecentDocument>{file(QStringLiteral("/tmp/a"))});
    }
};

QTEST_GUILESS_MAIN(TestRecentDocuments)
#include "tst_recent_documents.moc"
