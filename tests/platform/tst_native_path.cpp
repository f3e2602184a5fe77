// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include "platform/native_path.h"
#include "support/native_files.h"

// Paths carried as text keep the bytes the system gave, whatever they are; the user reads
// the bytes that are no text as U+FFFD.
class TestNativePath : public QObject
{
    Q_OBJECT
private slots:
    void bytesSurviveAsText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ASCII") << QByteArray("/tmp/doc.bin") << QStringLiteral("/tmp/doc.bin");
        QTest::newRow("UTF-8 of two, three and four bytes")
            << QByteArray("d\xc3\xa9j\xc3\xa0 \xe2\x82\xac \xf0\x9f\x98\x80") << QStringLiteral("d\u00e9j\u00e0 \u20ac \U0001F600");
        QTest::newRow("0xFF") << QByteArray("bad\xffname") << QStringLiteral("bad\ufffdname");
        QTest::newRow("Latin-1") << QByteArray("caf\xe9") << QStringLiteral("caf\ufffd");
        QTest::newRow("lead byte, then no continuation") << QByteArray("x\xc3(y") << QStringLiteral("x\ufffd(y");
        QTest::newRow("cut off at the end") << QByteArray("end\xe2\x82") << QStringLiteral("end\ufffd\ufffd");
        QTest::newRow("a lone continuation byte") << QByteArray("\x80") << QStringLiteral("\ufffd");
        QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf" "b") << QStringLiteral("a\ufffd\ufffdb");
        QTest::newRow("a surrogate in UTF-8") << QByteArray("\xed\xa0\x80") << QStringLiteral("\ufffd\ufffd\ufffd");
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << QStringLiteral("\ufffd\ufffd\ufffd\ufffd");
        QTest::newRow("damaged bytes before a four-byte character")
            << QByteArray("\xfe\xf0\x9f\x98\x80\xff") << QStringLiteral("\ufffd\U0001F600\ufffd");
    }
    void bytesSurviveAsText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        const QString path = pathFromNative(bytes);
        QCOMPARE(nativePath(path), bytes);
        QCOMPARE(shownText(path), shown);
        // Valid UTF-8 is the text Qt itself makes of it, so names from Qt's own dialogs meet
        // the same paths.
        if (!shown.contains(QChar::ReplacementCharacter)) {
            QCOMPARE(path, QFile::decodeName(bytes));
            QCOMPARE(nativePath(QFile::decodeName(bytes)), bytes);
        }
        // Text around a path keeps it whole.
        QCOMPARE(nativePath(path + QStringLiteral(".temp")), bytes + ".temp");
    }

    // The file a path names and the folder it lies in, for names of any bytes: through a
    // symbolic link, and from a current folder whose own name is no text.
    void foldersAndLinks()
    {
        NativeTemporaryDir dir;
        const QByteArray base = QFile::encodeName(dir.path());
        const QByteArray folder = base + "/sub\xfe";
        QCOMPARE(::mkdir(folder.constData(), 0755), 0);
        const QByteArray file = folder + "/\xff.bin";
        QVERIFY(writeNative(file, "bytes"));
        const QByteArray link = base + "/link\xc3";
        QCOMPARE(::symlink(file.constData(), link.constData()), 0);

        QCOMPARE(nativePath(canonicalPath(pathFromNative(link))), file);
        QVERIFY(canonicalPath(pathFromNative(base + "/missing\xff")).isEmpty());
        QCOMPARE(nativePath(absoluteFolderOf(pathFromNative(file))), folder);
        QCOMPARE(absoluteFolderOf(QStringLiteral("/top.bin")), QStringLiteral("/"));

        char previous[4096];
        QVERIFY(::getcwd(previous, sizeof previous));
        QCOMPARE(::chdir(folder.constData()), 0);
        const QString here = absoluteFolderOf(pathFromNative("\xff.bin"));
        const QString below = absoluteFolderOf(pathFromNative("deeper/\xff.bin"));
        const QString relative = canonicalPath(pathFromNative("\xff.bin"));
        QCOMPARE(::chdir(previous), 0);
        QCOMPARE(nativePath(here), folder);
        QCOMPARE(nativePath(below), folder + "/deeper");
        QCOMPARE(nativePath(relative), file);
    }
};

QTEST_GUILESS_MAIN(TestNativePath)
#include "tst_native_path.moc"
