// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include "support/file_helpers.h"
#include "support/system_tool.h"

// The Debian package made from this build's binaries by `cpack -G DEB`, checked as Debian
// checks a package: lintian, the AppStream validator, the manual page as man shows it, the
// fields of the control file, and the same files as `cmake --install` puts under /usr.
class TestPackage : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_package; // the .deb
    QString unpacked(const QString &relative) const { return m_dir.filePath(QStringLiteral("unpacked/") + relative); }
    QString installed(const QString &relative) const { return m_dir.filePath(QStringLiteral("installed/") + relative); }

    static constexpr int ToolTimeout = 300000;

    QString controlField(const QString &field) const
    {
        const ToolRun run = runSystemTool(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), m_package, field});
        return run.succeeded() ? QString::fromUtf8(run.out).trimmed() : QStringLiteral("<%1 unreadable>").arg(field);
    }

    // Every file and link below folder, as paths relative to it, sorted.
    static QStringList filesBelow(const QString &folder)
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(folder).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    // The text of a file compressed with gzip.
    static QString gunzipped(const QString &path)
    {
        const ToolRun run = runSystemTool(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
        return run.succeeded() ? QString::fromUtf8(run.out) : QStringLiteral("<unreadable>");
    }

private slots:
    void initTestCase()
    {
#ifdef MORVANEX_SANITIZED
        QSKIP("this build's binaries carry the sanitizers, which no package ships; the "
              "normal build checks the package");
#endif
        // The program and the Debian package that holds it.
        const QList<QPair<QString, QString>> needed = {{QStringLiteral("dpkg-deb"), QStringLiteral("dpkg")},
                                                       {QStringLiteral("dpkg-shlibdeps"), QStringLiteral("dpkg-dev")},
                                                       {QStringLiteral("lintian"), QStringLiteral("lintian")}};
        for (const auto &[program, package] : needed) {
            if (QStandardPaths::findExecutable(program).isEmpty())
                QSKIP(qPrintable(program + QStringLiteral(" is not installed (Debian package ") + package
                                 + QLatin1Char(')')));
        }
        QVERIFY(m_dir.isValid());

        // The package of the binaries this build has made; nothing is compiled again.
        const QString output = m_dir.filePath(QStringLiteral("package"));
        const ToolRun cpack = runSystemTool(QStringLiteral(CPACK_COMMAND),
                                            {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                                             QStringLiteral(BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), output},
                                            ToolTimeout);
        QVERIFY2(cpack.succeeded(), cpack.report().constData());
        const QStringList packages = QDir(output).entryList({QStringLiteral("morvanex_*.deb")}, QDir::Files);
        QCOMPARE(packages.size(), 1);
        m_package = QDir(output).filePath(packages.first());

        const ToolRun unpack = runSystemTool(QStringLiteral("dpkg-deb"),
                                             {QStringLiteral("--extract"), m_package, unpacked(QString())});
        QVERIFY2(unpack.succeeded(), unpack.report().constData());
        const ToolRun install = runSystemTool(QStringLiteral(CMAKE_COMMAND),
                                              {QStringLiteral("--install"), QStringLiteral(BUILD_DIR),
                                               QStringLiteral("--prefix"), installed(QStringLiteral("usr"))},
                                              ToolTimeout);
        QVERIFY2(install.succeeded(), install.report().constData());
    }

    // Debian's own checker finds no error and nothing to warn about.
    void lintianFindsNothing()
    {
        // lintian's helpers leave a file in the temporary folder: give them one of the test's.
        QTemporaryDir scratch;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), scratch.path());
        const ToolRun lintian = runSystemTool(QStringLiteral("lintian"),
                                              {QStringLiteral("--fail-on"), QStringLiteral("error,warning"),
                                               QStringLiteral("--tag-display-limit"), QStringLiteral("0"), m_package},
                                              ToolTimeout, environment);
        static const QRegularExpression errorOrWarning(QStringLiteral("^[EW]: "),
                                                       QRegularExpression::MultilineOption);
        QVERIFY2(!QString::fromUtf8(lintian.out).contains(errorOrWarning), lintian.report().constData());
        QVERIFY2(lintian.succeeded(), lintian.report().constData());
    }

    // What `apt install` brings along by default: the fonts of the languages whose letters
    // the panes' font lacks, and the translations of the toolkit's own dialogs.
    void recommends_data()
    {
        QTest::addColumn<QString>("package");
        QTest::newRow("Hindi and Thai letters") << "fonts-noto-core";
        QTest::newRow("Chinese and Korean letters") << "fonts-noto-cjk";
        QTest::newRow("the toolkit's buttons and dialogs") << "qt6-translations-l10n";
    }
    void recommends()
    {
        QFETCH(QString, package);
        const QStringList recommended = controlField(QStringLiteral("Recommends")).split(QStringLiteral(", "));
        QVERIFY2(recommended.contains(package), qPrintable(recommended.join(QStringLiteral(", "))));
    }

    // Software centres list the program from its AppStream metadata, which passes the
    // validator (without reaching the network), both alone and with the files it names:
    // the desktop entry that starts the program and its icon.
    void metainfoValidates()
    {
        const QString appstreamcli = QStringLiteral("appstreamcli");
        const QString metainfo = unpacked(QStringLiteral("usr/share/metainfo/" MORVANEX_APP_ID ".metainfo.xml"));
        const ToolRun validate = runSystemTool(appstreamcli, {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo});
        if (!validate.installed)
            QSKIP("appstreamcli is not installed (Debian package appstream)");
        QVERIFY2(validate.succeeded(), validate.report().constData());
        const ToolRun tree = runSystemTool(appstreamcli, {QStringLiteral("validate-tree"), QStringLiteral("--no-net"),
                                                          unpacked(QString())});
        QVERIFY2(tree.succeeded(), tree.report().constData());
    }

    // `man -l` shows the packaged manual page.
    void manualPageRenders()
    {
        const ToolRun render = renderManualPage(unpacked(QStringLiteral("usr/share/man/man1/morvanex.1.gz")));
        if (!render.installed)
            QSKIP("man is not installed (Debian package man-db)");
        QVERIFY2(render.succeeded() && render.err.isEmpty(), render.report().constData());
        const QString page = QString::fromUtf8(render.out);
        QVERIFY2(page.startsWith(QStringLiteral("MORVANEX(1)")), qPrintable(page.left(200)));
        QVERIFY2(page.contains(QStringLiteral("\nNAME\n       morvanex - editor for the raw bytes")),
                 qPrintable(page.left(400)));
    }

    // The package holds what `cmake --install` installs, under /usr, and nothing else;
    // only the program differs, stripped of its debugging information.
    void sameFilesAsInstall()
    {
        QCOMPARE(QDir(unpacked(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("usr")});
        const QStringList files = filesBelow(unpacked(QStringLiteral("usr")));
        QCOMPARE(files, filesBelow(installed(QStringLiteral("usr"))));
        for (const char *expected : {"bin/morvanex", "share/man/man1/morvanex.1.gz",
                                     "share/metainfo/" MORVANEX_APP_ID ".metainfo.xml",
                                     "share/doc/morvanex/copyright", "share/doc/morvanex/changelog.gz"})
            QVERIFY2(files.contains(QLatin1String(expected)), expected);
        for (const QString &file : files) {
            if (file == QLatin1String("bin/morvanex"))
                continue;
            QVERIFY2(readFile(unpacked(QStringLiteral("usr/") + file)) == readFile(installed(QStringLiteral("usr/") + file)),
                     qPrintable(file));
        }
        QVERIFY(QFileInfo(unpacked(QStringLiteral("usr/bin/morvanex"))).isExecutable());
    }

    // The package's version is the program's, and the changelog and the releases in the
    // AppStream metadata start with it, on the same day.
    void versionsAgree()
    {
        QCOMPARE(controlField(QStringLiteral("Version")), QStringLiteral(EXPECTED_VERSION));

        const QString changelog = gunzipped(unpacked(QStringLiteral("usr/share/doc/morvanex/changelog.gz")));
        static const QRegularExpression heading(QStringLiteral("^morvanex \\(([^)]+)\\) "));
        static const QRegularExpression trailer(QStringLiteral("^ -- .+ <.+>  (.+)$"),
                                                QRegularExpression::MultilineOption);
        const QString newestVersion = heading.match(changelog).captured(1);
        const QDate newestDate = QDateTime::fromString(trailer.match(changelog).captured(1), Qt::RFC2822Date).date();
        QCOMPARE(newestVersion, QStringLiteral(EXPECTED_VERSION));
        QVERIFY2(newestDate.isValid(), qPrintable(changelog));

        QFile metainfo(unpacked(QStringLiteral("usr/share/metainfo/" MORVANEX_APP_ID ".metainfo.xml")));
        QVERIFY(metainfo.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&metainfo);
        while (!xml.atEnd() && !(xml.isStartElement() && xml.name() == QLatin1String("release")))
            xml.readNext();
        QVERIFY2(!xml.hasError() && !xml.atEnd(), "no release in the AppStream metadata");
        QCOMPARE(xml.attributes().value(QLatin1String("version")).toString(), newestVersion);
        QCOMPARE(xml.attributes().value(QLatin1String("date")).toString(), newestDate.toString(Qt::ISODate));
    }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
