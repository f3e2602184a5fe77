// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include "core/i18n/locale_choice.h"

// Checks how a system locale becomes the language proposed in the picker. proposal() builds a
// QLocale from each row's name and compares both its Windows language identifier and the picker
// name found for it, while identifierTable() asks for the picker name from a bare identifier. Set
// side by side, the two tables show where the locale decides more than the identifier does. Rows
// share no state, so their order does not matter.
class TestLocaleChoice : public QObject
{
    Q_OBJECT
private slots:
    void proposal_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("languageId");
        QTest::addColumn<QString>("pickerName"); // the language proposed
        // The locale doubles as the row's name, so a failure says which one broke. The picker name
        // is read as UTF-8 because Français and Türkçe hold letters outside ASCII.
        auto row = [](const char *locale, int id, const char *picker) {
            QTest::newRow(locale) << QString::fromLatin1(locale) << id << QString::fromUtf8(picker);
        };
        row("sq_AL", 1052, "Dardan (Illyrian)");
        row("sq_XK", 1052, "Dardan (Illyrian)");
        row("sq_MK", 1052, "Dardan (Illyrian)");
        row("zh_CN", 2052, "Chinese");
        row("zh_TW", 1028, "Chinese");
        row("zh_HK", 3076, "Chinese");
        row("zh_SG", 4100, "Chinese");
        row("zh_MO", 5124, "Chinese");
        // The script outranks the territory: with the same US, Hant gives the 1028 of zh_TW and
        // Hans the 2052 of zh_CN.
        row("zh_Hant_US", 1028, "Chinese");
        row("zh_Hans_US", 2052, "Chinese");
        row("nl_BE", 2067, "Dutch");
        row("nl_NL", 1043, "Dutch");
        // 0 means the locale has no identifier, yet Dutch is still expected. The proposal
        // therefore cannot rest on the identifier alone, since 0 by itself gives English in
        // identifierTable().
        row("nl_SR", 0, "Dutch");
        row("en_US", 1033, "English");
        row("en_GB", 2057, "English");
        row("en_IN", 16393, "English");
        row("en_NG", 0, "English");
        row("fr_FR", 1036, "Français");
        row("fr_BE", 2060, "Français");
        row("fr_CA", 3084, "Français");
        row("fr_CH", 4108, "Français");
        row("fr_LU", 5132, "Français");
        row("fr_MC", 6156, "Français");
        row("fr_SN", 0, "Français");
        row("de_DE", 1031, "German");
        row("de_CH", 2055, "German");
        row("de_AT", 3079, "German");
        row("de_LU", 4103, "German");
        row("de_LI", 5127, "German");
        row("de_BE", 0, "German");
        row("de_IT", 0, "German");
        row("hi_IN", 1081, "Hindi");
        row("it_IT", 1040, "Italiano");
        row("it_CH", 2064, "Italiano");
        row("it_SM", 0, "Italiano");
        row("ko_KR", 1042, "Korean");
        row("ko_KP", 0, "Korean");
        row("pl_PL", 1045, "Polish");
        row("pt_BR", 1046, "Portuguese");
        row("pt_PT", 2070, "Portuguese");
        row("pt_AO", 0, "Portuguese");
        row("pt_MZ", 0, "Portuguese");
        row("ru_RU", 1049, "Russian");
        row("ru_UA", 0, "Russian");
        row("ru_KZ", 0, "Russian");
        row("es_ES", 3082, "Spanish");
        row("es_MX", 2058, "Spanish");
        row("es_AR", 11274, "Spanish");
        row("es_CL", 13322, "Spanish");
        row("es_PR", 20490, "Spanish");
        row("es_US", 0, "Spanish");
        row("es_GQ", 0, "Spanish");
        row("th_TH", 1054, "Thai");
        row("tr_TR", 1055, "Türkçe");
        row("tr_CY", 1055, "Türkçe");
        // Turkmen keeps an identifier of its own, 1090, but shares the Turkish entry; Azerbaijani
        // in the next row has 0 and falls to English.
        row("tk_TM", 1090, "Türkçe");
        row("az_AZ", 0, "English");
        row("uk_UA", 0, "English");
        row("ja_JP", 0, "English");
        row("C", 0, "English");
    }
    void proposal()
    {
        QFETCH(QString, locale);
        QFETCH(int, languageId);
        QFETCH(QString, pickerName);
        const QLocale system(locale);
        QCOMPARE(windowsLanguageId(system), languageId);
        QCOMPARE(pickerNameForLocale(system), pickerName);
    }

    // The identifier table alone: it names Dutch for Belgium only, and traditional-sort
    // Spanish, an identifier no locale here produces, not at all.
    void identifierTable_data()
    {
        QTest::addColumn<int>("languageId");
        QTest::addColumn<QString>("pickerName");
        QTest::newRow("Dutch, Belgium") << 2067 << QStringLiteral("Dutch");
        // proposal() expects Dutch for nl_NL with this same 1043, so the locale's language has to
        // be looked at besides this table.
        QTest::newRow("Dutch, Netherlands") << 1043 << QStringLiteral("English");
        QTest::newRow("traditional-sort Spanish") << 1034 << QStringLiteral("English");
        QTest::newRow("Turkmen") << 1090 << QStringLiteral("Türkçe");
        QTest::newRow("none") << 0 << QStringLiteral("English");
    }
    void identifierTable()
    {
        QFETCH(int, languageId);
        QFETCH(QString, pickerName);
        QCOMPARE(pickerNameForLanguageId(languageId), pickerName);
    }
};

QTEST_GUILESS_MAIN(TestLocaleChoice)
#include "tst_locale_choice.moc"
