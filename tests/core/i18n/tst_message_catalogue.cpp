// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDirIterator>
#include <QHash>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "core/i18n/catalogue.h"
#include "core/i18n/message_catalogue.h"

namespace {

// A catalogue key as the program's source writes it: "Form1.saveChangesText", or a
// feature window's "Checksums.mismatchText".
const QRegularExpression KeyInSource(QStringLiteral(R"re("((?:Form\d|services|[A-Z][A-Za-z]+)\.\w+Text)")re"));

const QRegularExpression LineComment(QStringLiteral("//[^\n]*"));

// Every message key the program's source names, by the file that names it first.
QHash<QString, QString> keysInTheSource()
{
    QHash<QString, QString> keys;
    QDirIterator files(QStringLiteral(MORVANEX_SOURCE_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(path));
        // What the comments say about keys is no lookup.
        const QString source = QString::fromUtf8(file.readAll()).remove(LineComment);
        for (const QRegularExpressionMatch &match : KeyInSource.globalMatch(source)) {
            if (!keys.contains(match.captured(1)))
                keys.insert(match.captured(1), path);
        }
    }
    return keys;
}

} // namespace

// The message texts by key: English until a language is put in force, the language's
// words afterwards, and a key the catalogue lacks shown as itself with a warning.
class TestMessageCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void englishUntilALanguageIsApplied()
    {
        const MessageCatalogue texts;
        QCOMPARE(texts.language(), QStringLiteral("Eng"));
        QCOMPARE(texts.text("Form1.saveChangesText"), QStringLiteral("Save changes to "));
        QCOMPARE(texts.text("Form3.replacedCountText"), QStringLiteral(" occurences replaced."));
        QCOMPARE(texts.text("services.okText"), QStringLiteral("OK"));
    }

    // Each text in the language in force at the moment it is asked for; a code without a
    // column changes nothing.
    void followsTheLanguage()
    {
        MessageCatalogue texts;
        QVERIFY(texts.setLanguage(QStringLiteral("Ger")));
        QCOMPARE(texts.language(), QStringLiteral("Ger"));
        QCOMPARE(texts.text("Form1.saveChangesText"), QStringLiteral("Änderungen speichern in "));
        QVERIFY(texts.setLanguage(QStringLiteral("Rus")));
        QCOMPARE(texts.text("Form1.notOrdinaryFileText"), QStringLiteral("Это не обычный файл"));
        QVERIFY(!texts.setLanguage(QStringLiteral("Xyz")));
        QVERIFY(!texts.setLanguage(QString()));
        QCOMPARE(texts.language(), QStringLiteral("Rus"));
        QVERIFY(texts.setLanguage(QStringLiteral("Eng")));
        QCOMPARE(texts.text("Form1.notOrdinaryFileText"), QStringLiteral("It is not an ordinary file"));
    }

    // A key that is not in the catalogue is a fault of the program: it is warned about and
    // the message shows the key instead of an empty text.
    void unknownKeyShowsItself()
    {
        const MessageCatalogue texts;
        QTest::ignoreMessage(QtWarningMsg, "no message text \"Form1.noSuchText\" in the catalogue");
        QCOMPARE(texts.text("Form1.noSuchText"), QStringLiteral("Form1.noSuchText"));
        QVERIFY(!texts.contains(QStringLiteral("Form1.noSuchText")));
        QVERIFY(texts.contains(QStringLiteral("Form1.saveChangesText")));
    }

    // Another catalogue (a test's own) keeps the language in force where it has it.
    void anotherCatalogue()
    {
        QString error;
        const Catalogue own = Catalogue::parse("row\ttarget\tEng\tGer\n"
                                               "1\tForm1.saveChangesText\t\"Keep \"\t\"Behalten \"\n",
                                               &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        MessageCatalogue texts;
        texts.setLanguage(QStringLiteral("Ger"));
        texts.setCatalogue(own);
        QCOMPARE(texts.text("Form1.saveChangesText"), QStringLiteral("Behalten "));
        texts.setLanguage(QStringLiteral("Tha")); // not in this one
        QCOMPARE(texts.language(), QStringLiteral("Ger"));
        texts.setCatalogue(Catalogue::builtIn());
        QCOMPARE(texts.text("Form1.saveChangesText"), QStringLiteral("Änderungen speichern in "));
    }

    // Every key the program looks a message text up by has its row, with words in each of
    // the sixteen languages: a misspelt key would show itself in a message box.
    void everyKeyLookedUpIsInEveryLanguage()
    {
        const QHash<QString, QString> keys = keysInTheSource();
        // The scan reads the lookups themselves (a key only the reporter uses among them).
        QVERIFY(keys.contains(QStringLiteral("Form1.historyDiffersText")));
        QVERIFY(keys.contains(QStringLiteral("Form3.replacedCountText")));
        const Catalogue &catalogue = Catalogue::builtIn();
        QCOMPARE(catalogue.codes().size(), 16);
        QStringList faults;
        for (auto key = keys.cbegin(); key != keys.cend(); ++key) {
            MessageCatalogue texts;
            if (!texts.contains(key.key())) {
                faults << key.key() + QStringLiteral(" (") + key.value() + QStringLiteral(") has no row");
                continue;
            }
            for (const QString &code : catalogue.codes()) {
                texts.setLanguage(code);
                if (texts.text(key.key()).isEmpty())
                    faults << key.key() + QStringLiteral(" is empty in ") + code;
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // Every message text of the catalogue is looked up somewhere: a row no message uses
    // would be a text that is translated but never shown.
    void everyMessageRowIsLookedUp()
    {
        const QHash<QString, QString> keys = keysInTheSource();
        const QRegularExpression messageTarget(QStringLiteral(R"(^(?:Form\d|services)\.\w+Text$)"));
        QStringList unused;
        for (const CatalogueRow &row : Catalogue::builtIn().rows()) {
            if (messageTarget.match(row.target).hasMatch() && !keys.contains(row.target))
                unused << row.target;
        }
        QVERIFY2(unused.isEmpty(), qPrintable(unused.join(QStringLiteral(", "))));
    }
};

QTEST_GUILESS_MAIN(TestMessageCatalogue)
#include "tst_message_catalogue.moc"
