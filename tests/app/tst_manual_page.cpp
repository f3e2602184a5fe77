// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QRegularExpression>
#include <QTest>

#include "core/program/command_line.h"
#include "app/tform1.h"
#include "support/app_fixture.h"
#include "support/system_tool.h"

// The manual page morvanex(1) as man shows it tells the same options as `morvanex --help`
// and the same keys as the main window's menus.
class TestManualPage : public QObject
{
    Q_OBJECT
private:
    QString m_page; // the page as man renders it, 80 columns wide

    // The body of a section of the page, from its heading to the next one.
    QString section(const QString &heading) const
    {
        const qsizetype start = m_page.indexOf(QLatin1Char('\n') + heading + QLatin1Char('\n'));
        if (start < 0)
            return QString();
        static const QRegularExpression nextHeading(QStringLiteral("\n[A-Z]"));
        const qsizetype end = m_page.indexOf(nextHeading, start + heading.size() + 2);
        return m_page.mid(start + heading.size() + 2, end < 0 ? -1 : end - start - heading.size() - 2);
    }

    // Text with every run of white space made one space, so that lines broken or indented
    // differently compare equal.
    static QString words(const QString &text) { return text.simplified(); }

private slots:
    void initTestCase()
    {
        const ToolRun render = renderManualPage(QStringLiteral(MANUAL_PAGE));
        if (!render.installed)
            QSKIP("man is not installed (Debian package man-db)");
        // A warning of the formatter fails.
        QVERIFY2(render.succeeded() && render.err.isEmpty(), render.report().constData());
        m_page = QString::fromUtf8(render.out);
    }

    // The page has the sections a user looks for.
    void sections_data()
    {
        QTest::addColumn<QString>("heading");
        for (const char *heading : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEYS", "WORKING COPY AND BACKUP",
                                    "RECOVERY", "DEVICES AND PERMISSIONS", "LANGUAGE AND SETTINGS FILE", "FILES",
                                    "EXIT STATUS"})
            QTest::newRow(heading) << QString::fromLatin1(heading);
    }
    void sections()
    {
        QFETCH(QString, heading);
        QVERIFY2(!section(heading).trimmed().isEmpty(), qPrintable(m_page));
    }

    // Each line of the usage, from the first line's synopsis to each option and what it
    // does, stands in the page in the same words.
    void helpAgrees_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("text");
        const QStringList lines = CommandLine::usage().split(QLatin1Char('\n'));
        static const QRegularExpression synopsis(QStringLiteral("^(?:Usage:)? +(morvanex .*)$"));
        static const QRegularExpression option(QStringLiteral("^ +(-\\S.*?)  +(\\S.*)$"));
        int options = 0;
        for (const QString &line : lines) {
            if (const QRegularExpressionMatch m = synopsis.match(line); m.hasMatch()) {
                QTest::newRow(qPrintable(m.captured(1))) << "SYNOPSIS" << m.captured(1);
            } else if (const QRegularExpressionMatch m = option.match(line); m.hasMatch()) {
                QTest::newRow(qPrintable(m.captured(1))) << "OPTIONS" << m.captured(1) + QLatin1Char(' ') + m.captured(2);
                ++options;
            }
        }
        QCOMPARE(options, 3); // -h/--help, --version, --
    }
    void helpAgrees()
    {
        QFETCH(QString, heading);
        QFETCH(QString, text);
        const QString body = section(heading);
        QVERIFY2(words(body).contains(words(text)), qPrintable(body));
    }

    // The keys the page lists are the shortcuts of the main window's commands, no more and
    // no fewer.
    void keysAgree()
    {
        AppFixture app;
        QStringList shortcuts;
        for (const QAction *action : app.form()->findChildren<QAction *>()) {
            if (!action->shortcut().isEmpty())
                shortcuts << action->shortcut().toString(QKeySequence::PortableText);
        }
        shortcuts.sort();

        // The list's entries: a key at the left margin of the section, two spaces or more,
        // then what it does; the lines that go on an entry are indented further.
        QStringList listed;
        static const QRegularExpression entry(QStringLiteral("^ {7}(\\S+)  +\\S"));
        const QString body = section(QStringLiteral("KEYS"));
        for (const QString &line : body.split(QLatin1Char('\n'))) {
            if (line.isEmpty() && !listed.isEmpty())
                break; // the list ends; the text after it is prose
            if (const QRegularExpressionMatch m = entry.match(line); m.hasMatch())
                listed << m.captured(1);
        }
        listed.sort();
        QVERIFY2(!listed.isEmpty(), qPrintable(body));
        QCOMPARE(listed, shortcuts);
    }
};

QTEST_MAIN(TestManualPage)
#include "tst_manual_page.moc"
