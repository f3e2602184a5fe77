// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "core/i18n/settings_file.h"
#include "support/test_mounts.h"
#include "support/file_helpers.h"

// Checks where the three-byte language code is kept and how it is read and written. A SettingsFile
// gets the executable's folder and a configuration folder; path() picks one of them, and reading
// and writing then go to the file there. The tests build such folders in a temporary directory,
// varying the layout, the write access and the content, and compare the chosen path and the bytes
// left on disk. The cases that need a read-only folder are skipped when it cannot be set up.
class TestSettingsFile : public QObject
{
    Q_OBJECT
private slots:
    void read_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("code");
        QTest::newRow("a code") << QByteArray("Fra") << QByteArray("Fra");
        QTest::newRow("further bytes are not read") << QByteArray("Fra\nlanguage=Ger") << QByteArray("Fra");
        QTest::newRow("short") << QByteArray("Fr") << QByteArray("Fr");
        // An empty file gives an empty code, not std::nullopt, which absentFileIsNoCode() expects
        // when there is no file at all.
        QTest::newRow("empty") << QByteArray() << QByteArray();
        // The bytes come back as they are: \xff is never valid in UTF-8, so decoding them as text
        // on the way would lose it.
        QTest::newRow("not ASCII") << QByteArray("\xc3\xa7\xff") << QByteArray("\xc3\xa7\xff");
    }
    void read()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, code);
        QTemporaryDir dir;
        const SettingsFile settings(dir.path(), dir.filePath(QStringLiteral("config")));
        QCOMPARE(settings.path(), dir.filePath(QStringLiteral("Morvanex.ini")));
        writeFile(settings.path(), content);
        QCOMPARE(settings.readLanguageCode(), std::optional<QByteArray>(code));
    }

    void absentFileIsNoCode()
    {
        QTemporaryDir dir;
        const SettingsFile settings(dir.path(), dir.filePath(QStringLiteral("config")));
        QCOMPARE(settings.readLanguageCode(), std::nullopt);
    }

    void write_data()
    {
        QTest::addColumn<QByteArray>("before"); // "<missing>": no file
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("created with the three bytes alone") << QByteArray("<missing>") << QByteArray("Ger");
        // Only the first three bytes are overwritten: the 8 bytes of Fra, the line break and more
        // stay 8, with Ger in front. Truncating the file on open would lose the rest.
        QTest::newRow("further bytes kept") << QByteArray("Fra\nmore") << QByteArray("Ger\nmore");
        QTest::newRow("short file lengthened") << QByteArray("F") << QByteArray("Ger");
        QTest::newRow("empty file") << QByteArray() << QByteArray("Ger");
    }
    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const SettingsFile settings(dir.path(), dir.filePath(QStringLiteral("config")));
        if (before != "<missing>")
            writeFile(settings.path(), before);
        QVERIFY(settings.writeLanguageCode("Ger"));
        QCOMPARE(readFile(settings.path()), after);
        QCOMPARE(settings.readLanguageCode(), std::optional<QByteArray>("Ger"));
    }

    // An executable's folder the user cannot write to: the file goes to the configuration
    // folder, which is made when missing, and is read back from there.
    void unwritableFolderUsesTheConfigurationFolder()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("bin"));
        const QString config = dir.filePath(QStringLiteral("home/.config/Morvanex"));
        QVERIFY(QDir().mkpath(program));
        // Declared after dir, so it is destroyed before dir removes the folders.
        TestMounts mounts;
        if (!mounts.readOnly(program))
            QSKIP(qPrintable(mounts.error));
        const SettingsFile settings(program, config);
        QCOMPARE(settings.path(), config + QStringLiteral("/Morvanex.ini"));
        QCOMPARE(settings.readLanguageCode(), std::nullopt);
        QVERIFY(settings.writeLanguageCode("Kor"));
        QCOMPARE(readFile(config + QStringLiteral("/Morvanex.ini")), QByteArray("Kor"));
        QCOMPARE(namesIn(program), QStringList());
        QCOMPARE(settings.readLanguageCode(), std::optional<QByteArray>("Kor"));
    }

    // Where the file lies for an executable in each kind of folder: beside a portable copy,
    // in the configuration folder for an installed one (a bin/ beside share/morvanex, or
    // any folder of the system's, even when it can be written, as by root).
    void placeByKindOfFolder_data()
    {
        QTest::addColumn<QString>("layout"); // the executable's folder, under the test's folder
        QTest::addColumn<QStringList>("beside"); // what else the installation holds there
        QTest::addColumn<bool>("portable");
        QTest::newRow("unpacked into a folder") << "Morvanex" << QStringList() << true;
        QTest::newRow("a build tree's src/") << "build/src" << QStringList() << true;
        // The program lies in usr/bin, so share/morvanex is found one level up, at
        // usr/share/morvanex. That folder is what tells this row from tools/bin below, which
        // counts as portable.
        QTest::newRow("installed under a prefix") << "usr/bin" << QStringList{"usr/share/morvanex"} << false;
        // The file named portable beside the executable outweighs share/morvanex.
        QTest::newRow("installed, marked portable") << "usr/bin" << QStringList{"usr/share/morvanex", "usr/bin/portable"} << true;
        QTest::newRow("bin/ alone") << "tools/bin" << QStringList() << true;
    }
    void placeByKindOfFolder()
    {
        QFETCH(QString, layout);
        QFETCH(QStringList, beside);
        QFETCH(bool, portable);
        QTemporaryDir dir;
        const QString program = dir.filePath(layout);
        QVERIFY(QDir().mkpath(program));
        for (const QString &entry : std::as_const(beside)) {
            // An entry ending in portable is made as an empty file, the others as folders. The
            // program folder already exists by now, so the marker has a place to go.
            if (entry.endsWith(QLatin1String("portable")))
                writeFile(dir.filePath(entry), "");
            else
                QVERIFY(QDir().mkpath(dir.filePath(entry)));
        }
        const QString config = dir.filePath(QStringLiteral("config"));
        const SettingsFile settings(program, config);
        QCOMPARE(settings.path(), QDir(portable ? program : config).filePath(QStringLiteral("Morvanex.ini")));
        QVERIFY(settings.writeLanguageCode("Spa"));
        // The program folder is an ordinary writable one in every row, so for an installed layout
        // the absence of the file there shows a choice by layout, not a fallback after a failed
        // write.
        QCOMPARE(QFileInfo::exists(QDir(program).filePath(QStringLiteral("Morvanex.ini"))), portable);
    }

    // The system's own folders are never the place, whoever runs the program.
    void systemFoldersAreNeverThePlace_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("/usr/bin") << "/usr/bin";
        QTest::newRow("/usr/local/bin") << "/usr/local/bin";
        QTest::newRow("/opt/morvanex") << "/opt/morvanex";
    }
    void systemFoldersAreNeverThePlace()
    {
        QFETCH(QString, folder);
        QTemporaryDir config;
        // Only path() is asked for, so the test writes no code to the real system folders.
        QCOMPARE(SettingsFile(folder, config.path()).path(), config.filePath(QStringLiteral("Morvanex.ini")));
    }

    // Nowhere to write: the write fails and leaves nothing, so that the next start asks again.
    void nowhereToWrite()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(program));
        TestMounts mounts;
        // The whole temporary folder is made read-only, which covers bin and keeps config from
        // being created. bin has to exist before this, as mkpath() could not make it afterwards.
        if (!mounts.readOnly(dir.path()))
            QSKIP(qPrintable(mounts.error));
        const SettingsFile settings(program, dir.filePath(QStringLiteral("config")));
        QVERIFY(!settings.writeLanguageCode("Eng"));
        QCOMPARE(settings.readLanguageCode(), std::nullopt);
        const SettingsFile noConfigFolder(program, QString());
        QVERIFY(!noConfigFolder.writeLanguageCode("Eng"));
        QCOMPARE(noConfigFolder.readLanguageCode(), std::nullopt);
        // bin alone is left: the failed writes made neither a file here nor an empty config
        // folder.
        QCOMPARE(namesIn(dir.path()), QStringList({QStringLiteral("bin")}));
    }
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settings_file.moc"
