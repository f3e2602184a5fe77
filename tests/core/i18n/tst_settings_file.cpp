#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "core/i18n/settings_file.h"
#include "support/test_mounts.h"
#include "support/file_helpers.h"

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
        QTest::newRow("empty") << QByteArray() << QByteArray();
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

    // Nowhere to write: the write fails and leaves nothing, so that the next start asks again.
    void nowhereToWrite()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(program));
        TestMounts mounts;
        if (!mounts.readOnly(dir.path()))
            QSKIP(qPrintable(mounts.error));
        const SettingsFile settings(program, dir.filePath(QStringLiteral("config")));
        QVERIFY(!settings.writeLanguageCode("Eng"));
        QCOMPARE(settings.readLanguageCode(), std::nullopt);
        const SettingsFile noConfigFolder(program, QString());
        QVERIFY(!noConfigFolder.writeLanguageCode("Eng"));
        QCOMPARE(noConfigFolder.readLanguageCode(), std::nullopt);
        QCOMPARE(namesIn(dir.path()), QStringList({QStringLiteral("bin")}));
    }
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settings_file.moc"
