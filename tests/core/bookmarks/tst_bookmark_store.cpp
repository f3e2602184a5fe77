// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

#include "core/bookmarks/bookmark_store.h"
#include "support/file_helpers.h"

// The bookmarks kept per document: they come back for the same file whatever path names
// it, stay apart for other files, and a file that is not a list of ours reads as empty.
class TestBookmarkStore : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("name"); // of the document, in the test's folder
        QTest::newRow("plain") << "disk.img";
        QTest::newRow("spaces and a line break") << "a b\ncd .bin";
        QTest::newRow("non-ASCII") << QString::fromUtf16(u"d\u00e9j\u00e0 \u0416.bin");
        QTest::newRow("percent signs") << "100%25 %.bin";
    }
    void roundTrip()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString document = dir.filePath(name);
        writeFile(document, {});
        const BookmarkStore store(dir.filePath(QStringLiteral("kept")));
        const QList<Bookmark> bookmarks{{0, 1, QString(), QString()},
                                        {4096, 512, QStringLiteral("MBR copy"), QStringLiteral("tab\there, line\nbreak")},
                                        {qint64(1) << 40, 3, QString::fromUtf16(u"\u00fc 100% ok"), QStringLiteral(" ")}};
        QVERIFY(store.save(document, bookmarks).ok());
        BookmarkStore::Loaded loaded = store.load(document);
        QVERIFY(!loaded.damaged);
        QCOMPARE(loaded.bookmarks, bookmarks);
        // The same file by another path; another file has none.
        loaded = store.load(dir.path() + QStringLiteral("/./") + name);
        QCOMPARE(loaded.bookmarks, bookmarks);
        const QString link = dir.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(document, link));
        QCOMPARE(store.load(link).bookmarks, bookmarks);
        QVERIFY(store.load(dir.filePath(QStringLiteral("other"))).bookmarks.isEmpty());
        // Written through a temporary file: nothing else is left in the folder.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("kept"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
        // An empty list takes the file away.
        QVERIFY(store.save(document, {}).ok());
        QVERIFY(QDir(dir.filePath(QStringLiteral("kept"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(!store.load(document).damaged);
    }

    // Whatever lies under the file's name that is not a list of ours reads as no
    // bookmarks, said to be damaged, and never blocks.
    void damaged_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("another header") << "header";
        QTest::newRow("a cut line") << "cut";
        QTest::newRow("a negative offset") << "negative";
        QTest::newRow("binary noise") << "noise";
        QTest::newRow("too large") << "large";
        QTest::newRow("a FIFO") << "fifo";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a symbolic link") << "symlink";
    }
    void damaged()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const BookmarkStore store(dir.path());
        const QString document = dir.filePath(QStringLiteral("doc.bin"));
        const QString path = store.fileOf(document);
        QVERIFY(!path.isEmpty());
        if (kind == QLatin1String("header"))
            writeFile(path, "Morvanex bookmarks 2\n/x\n0 1 a b\n");
        else if (kind == QLatin1String("cut"))
            writeFile(path, "Morvanex bookmarks 1\n/x\n0 1 a\n");
        else if (kind == QLatin1String("negative"))
            writeFile(path, "Morvanex bookmarks 1\n/x\n-5 1 a b\n");
        else if (kind == QLatin1String("noise"))
            writeFile(path, QByteArray("\x00\xff\x13\x37", 4).repeated(100));
        else if (kind == QLatin1String("large")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(BookmarkStore::MaximumFileSize + 1));
        } else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else if (kind == QLatin1String("symlink")) {
            const QString target = dir.filePath(QStringLiteral("target"));
            QVERIFY(store.save(document, {{1, 1, QStringLiteral("x"), QString()}}).ok());
            QVERIFY(QFile::rename(path, target));
            QVERIFY(QFile::link(target, path));
        }
        const BookmarkStore::Loaded loaded = store.load(document);
        QVERIFY(loaded.damaged);
        QVERIFY(loaded.bookmarks.isEmpty());
        // The next save writes a good list in its place, but for a folder in the way.
        if (kind != QLatin1String("folder")) {
            QVERIFY(store.save(document, {{7, 2, QStringLiteral("n"), QString()}}).ok());
            QCOMPARE(store.load(document).bookmarks.size(), 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestBookmarkStore)
#include "tst_bookmark_store.moc"
