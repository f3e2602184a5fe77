// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include "core/i18n/settings_file.h"
#include "core/program/data_files.h"
#include "support/file_helpers.h"

// An installation into a folder of the test's own, made by `cmake --install` from this
// build, and the places the program looks for its data.
class TestInstall : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_prefix;

    QString installed(const QString &relative) const { return m_prefix.filePath(relative); }

    // The value of key in the desktop entry's main group.
    static QString desktopValue(const QString &path, const QString &key)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return QStringLiteral("<missing>");
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (line.startsWith(key + QLatin1Char('=')))
                return line.mid(key.size() + 1);
        }
        return QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(BUILD_DIR),
                       QStringLiteral("--prefix"), m_prefix.path()});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAll().constData());
    }

    // The installed program starts from its own folder, with the system's libraries.
    void installedProgramRuns()
    {
        const QString program = installed(QStringLiteral("bin/morvanex"));
        QVERIFY(QFileInfo(program).isExecutable());
        QProcess run;
        run.start(program, {QStringLiteral("--version")});
        QVERIFY(run.waitForFinished(30000));
        QCOMPARE(run.exitCode(), 0);
        QCOMPARE(run.readAllStandardOutput(), QByteArray("Morvanex " EXPECTED_VERSION "\n"));
    }

    // From bin/ the program finds the splash picture in share/morvanex/.
    void installedProgramFindsItsData()
    {
        const QString splash = DataFiles::locate(installed(QStringLiteral("bin")),
                                                 QStringLiteral("shqip.qlt"));
        QCOMPARE(splash, installed(QStringLiteral("share/morvanex/shqip.qlt")));
        const QImage picture(splash, "PNG");
        QVERIFY(!picture.isNull());
        QVERIFY(picture.hasAlphaChannel());
    }

    // An installed program keeps its settings in the user's configuration folder even
    // where it could write beside itself (as root): nothing is written into bin/. A file an
    // older version left there is read, and the language chosen next goes to the
    // configuration folder. A file "portable" beside the program makes it keep them there.
    void installedProgramKeepsSettingsInTheConfigFolder()
    {
        QTemporaryDir config;
        const QString bin = installed(QStringLiteral("bin"));
        const QStringList before = QDir(bin).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const SettingsFile settings(bin, config.path());
        QCOMPARE(settings.path(), config.filePath(QStringLiteral("Morvanex.ini")));
        QCOMPARE(settings.readLanguageCode(), std::nullopt);
        QVERIFY(settings.writeLanguageCode("Ger"));
        QCOMPARE(QDir(bin).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        QCOMPARE(readFile(config.filePath(QStringLiteral("Morvanex.ini"))), QByteArray("Ger"));

        // Left beside the program by an older version: read while the configuration folder
        // has none, never written.
        QTemporaryDir fresh;
        const QString old = installed(QStringLiteral("bin/Morvanex.ini"));
        writeFile(old, "Fra");
        const SettingsFile upgraded(bin, fresh.path());
        QCOMPARE(upgraded.readLanguageCode(), std::optional<QByteArray>("Fra"));
        QVERIFY(upgraded.writeLanguageCode("Ita"));
        QCOMPARE(readFile(old), QByteArray("Fra"));
        QCOMPARE(upgraded.readLanguageCode(), std::optional<QByteArray>("Ita"));
        QVERIFY(QFile::remove(old));

        const QString portable = installed(QStringLiteral("bin/portable"));
        writeFile(portable, "");
        QCOMPARE(SettingsFile(bin, config.path()).path(), installed(QStringLiteral("bin/Morvanex.ini")));
        QVERIFY(QFile::remove(portable));
    }

    // Desktop shells match the window to its launcher by the window's class, which is the
    // program's name.
    void desktopEntryNamesTheWindowClass()
    {
        const QString entry = installed(QStringLiteral("share/applications/" MORVANEX_APP_ID ".desktop"));
        QCOMPARE(desktopValue(entry, QStringLiteral("StartupWMClass")), QStringLiteral("Morvanex"));
    }

    // The desktop entry passes the validator and names the installed program and icon.
    void desktopEntry()
    {
        const QString entry = installed(QStringLiteral("share/applications/" MORVANEX_APP_ID ".desktop"));
        QVERIFY(QFileInfo::exists(entry));
        QCOMPARE(desktopValue(entry, QStringLiteral("GenericName")), QStringLiteral("Hex Editor"));
        const QString exec = desktopValue(entry, QStringLiteral("Exec"));
        QVERIFY2(exec.startsWith(QStringLiteral("morvanex ")) && exec.endsWith(QStringLiteral(" %f")),
                 qPrintable(exec));
        const QString icon = desktopValue(entry, QStringLiteral("Icon"));
        const QImage png(installed(QStringLiteral("share/icons/hicolor/48x48/apps/") + icon
                                   + QStringLiteral(".png")));
        QCOMPARE(png.size(), QSize(48, 48));
        QFile svg(installed(QStringLiteral("share/icons/hicolor/scalable/apps/") + icon
                            + QStringLiteral(".svg")));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&svg);
        QVERIFY(xml.readNextStartElement());
        QCOMPARE(xml.name(), QStringLiteral("svg"));

        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed (Debian package desktop-file-utils)");
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(validator, {entry});
        QVERIFY(validate.waitForFinished(30000));
        QVERIFY2(validate.exitCode() == 0, validate.readAll().constData());
    }

    // Software centres find the program by its AppStream metadata, which bears the
    // desktop id and names the desktop entry of the same id as what starts it.
    void metainfoNamesTheDesktopEntry()
    {
        QFile file(installed(QStringLiteral("share/metainfo/" MORVANEX_APP_ID ".metainfo.xml")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QString id;
        QString launchable;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("id"))
                id = xml.readElementText();
            else if (xml.name() == QLatin1String("launchable")
                     && xml.attributes().value(QLatin1String("type")) == QLatin1String("desktop-id"))
                launchable = xml.readElementText();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(id, QStringLiteral(MORVANEX_APP_ID));
        QCOMPARE(launchable, id + QStringLiteral(".desktop"));
        QVERIFY(QFileInfo::exists(installed(QStringLiteral("share/applications/") + launchable)));
    }

    // Beside the executable first, then ../share/morvanex; when neither holds the file,
    // the place beside the executable (where a missing file is then reported as missing).
    void dataFileLookup_data()
    {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("expected");
        QTest::newRow("beside the executable") << true << false << "bin/data.png";
        QTest::newRow("beside wins over shared") << true << true << "bin/data.png";
        QTest::newRow("installed") << false << true << "share/morvanex/data.png";
        QTest::newRow("nowhere") << false << false << "bin/data.png";
    }
    void dataFileLookup()
    {
        QFETCH(bool, beside);
        QFETCH(bool, shared);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("bin")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("share/morvanex")));
        if (beside)
            writeFile(dir.filePath(QStringLiteral("bin/data.png")), "x");
        if (shared)
            writeFile(dir.filePath(QStringLiteral("share/morvanex/data.png")), "x");
        QCOMPARE(DataFiles::locate(dir.filePath(QStringLiteral("bin")), QStringLiteral("data.png")),
                 dir.filePath(expected));
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
