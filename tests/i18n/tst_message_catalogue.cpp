#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "core/i18n/catalogue.h"
#include "core/i18n/message_catalogue.h"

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
};

QTEST_GUILESS_MAIN(TestMessageCatalogue)
#include "tst_message_catalogue.moc"
