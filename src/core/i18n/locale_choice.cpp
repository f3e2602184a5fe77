// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/i18n/locale_choice.h"

namespace {

// Maps a system locale to the name of the language to propose, in two stages. The locale is first
// turned into a numeric identifier by language and territory, and the identifier is looked up
// among the picker names. Where that gives no name, the language alone is tried, and "English" is
// what remains. The tables are constant and scanned from the top, so the first matching row wins
// and the order of rows counts.
struct LocaleId
{
    QLocale::Language language;
    QLocale::Territory territory;
    int id;
};

// The identifiers of the languages and territories the picker knows; a territory of
// AnyTerritory stands for every territory not listed before it.
constexpr LocaleId LocaleIds[] = {
    {QLocale::Albanian, QLocale::AnyTerritory, 1052},
    {QLocale::Chinese, QLocale::Taiwan, 1028},
    {QLocale::Chinese, QLocale::China, 2052},
    {QLocale::Chinese, QLocale::HongKong, 3076},
    {QLocale::Chinese, QLocale::Singapore, 4100},
    {QLocale::Chinese, QLocale::Macao, 5124},
    {QLocale::Dutch, QLocale::Netherlands, 1043},
    {QLocale::Dutch, QLocale::Belgium, 2067},
    {QLocale::English, QLocale::UnitedStates, 1033},
    {QLocale::English, QLocale::UnitedKingdom, 2057},
    {QLocale::English, QLocale::Australia, 3081},
    {QLocale::English, QLocale::Canada, 4105},
    {QLocale::English, QLocale::NewZealand, 5129},
    {QLocale::English, QLocale::Ireland, 6153},
    {QLocale::English, QLocale::SouthAfrica, 7177},
    {QLocale::English, QLocale::Jamaica, 8201},
    {QLocale::English, QLocale::Belize, 10249},
    {QLocale::English, QLocale::TrinidadAndTobago, 11273},
    {QLocale::English, QLocale::Zimbabwe, 12297},
    {QLocale::English, QLocale::Philippines, 13321},
    {QLocale::English, QLocale::India, 16393},
    {QLocale::English, QLocale::Malaysia, 17417},
    {QLocale::English, QLocale::Singapore, 18441},
    {QLocale::French, QLocale::France, 1036},
    {QLocale::French, QLocale::Belgium, 2060},
    {QLocale::French, QLocale::Canada, 3084},
    {QLocale::French, QLocale::Switzerland, 4108},
    {QLocale::French, QLocale::Luxembourg, 5132},
    {QLocale::French, QLocale::Monaco, 6156},
    {QLocale::German, QLocale::Germany, 1031},
    {QLocale::German, QLocale::Switzerland, 2055},
    {QLocale::German, QLocale::Austria, 3079},
    {QLocale::German, QLocale::Luxembourg, 4103},
    {QLocale::German, QLocale::Liechtenstein, 5127},
    {QLocale::Hindi, QLocale::India, 1081},
    {QLocale::Italian, QLocale::Italy, 1040},
    {QLocale::Italian, QLocale::Switzerland, 2064},
    {QLocale::Korean, QLocale::SouthKorea, 1042},
    {QLocale::Polish, QLocale::Poland, 1045},
    {QLocale::Portuguese, QLocale::Brazil, 1046},
    {QLocale::Portuguese, QLocale::Portugal, 2070},
    {QLocale::Russian, QLocale::Russia, 1049},
    {QLocale::Spanish, QLocale::Mexico, 2058},
    {QLocale::Spanish, QLocale::Spain, 3082},
    {QLocale::Spanish, QLocale::Guatemala, 4106},
    {QLocale::Spanish, QLocale::CostaRica, 5130},
    {QLocale::Spanish, QLocale::Panama, 6154},
    {QLocale::Spanish, QLocale::DominicanRepublic, 7178},
    {QLocale::Spanish, QLocale::Venezuela, 8202},
    {QLocale::Spanish, QLocale::Colombia, 9226},
    {QLocale::Spanish, QLocale::Peru, 10250},
    {QLocale::Spanish, QLocale::Argentina, 11274},
    {QLocale::Spanish, QLocale::Ecuador, 12298},
    {QLocale::Spanish, QLocale::Chile, 13322},
    {QLocale::Spanish, QLocale::Uruguay, 14346},
    {QLocale::Spanish, QLocale::Paraguay, 15370},
    {QLocale::Spanish, QLocale::Bolivia, 16394},
    {QLocale::Spanish, QLocale::ElSalvador, 17418},
    {QLocale::Spanish, QLocale::Honduras, 18442},
    {QLocale::Spanish, QLocale::Nicaragua, 19466},
    {QLocale::Spanish, QLocale::PuertoRico, 20490},
    {QLocale::Thai, QLocale::Thailand, 1054},
    {QLocale::Turkish, QLocale::AnyTerritory, 1055},
    {QLocale::Turkmen, QLocale::Turkmenistan, 1090},
};

// The picker's name for each identifier for which it proposes a language other than
// English.
struct PickerChoice
{
    // Matches the id of a LocaleIds row; the two tables are joined by this number alone.
    int id;
    const char *pickerName;
};

// The literal is split because a hexadecimal escape takes in every hexadecimal digit that follows:
// unsplit, the "a" of "ais" would become part of the escape. The bytes are UTF-8, which is why the
// names are read with fromUtf8.
constexpr char French[] = "Fran\xc3\xa7" "ais";
// Split for the same reason, as "e" is a hexadecimal digit too; the "r" after the first escape is
// not one and needs no split.
constexpr char Turkish[] = "T\xc3\xbcrk\xc3\xa7" "e";

// An identifier without a row here is not an error. The English ones are left to the final
// fallback, and 1043, Dutch in the Netherlands, gets its name from LanguageChoices when the lookup
// starts from a locale. Turkmen in Turkmenistan, 1090, is given the Turkish name.
constexpr PickerChoice PickerChoices[] = {
    {1052, "Dardan (Illyrian)"},
    {1028, "Chinese"}, {2052, "Chinese"}, {3076, "Chinese"}, {4100, "Chinese"}, {5124, "Chinese"},
    {2067, "Dutch"},
    {1036, French}, {2060, French}, {3084, French}, {4108, French}, {5132, French}, {6156, French},
    {1031, "German"}, {2055, "German"}, {3079, "German"}, {4103, "German"}, {5127, "German"},
    {1081, "Hindi"},
    {1040, "Italiano"}, {2064, "Italiano"},
    {1042, "Korean"},
    {1045, "Polish"},
    {1046, "Portuguese"}, {2070, "Portuguese"},
    {1049, "Russian"},
    {2058, "Spanish"}, {3082, "Spanish"}, {4106, "Spanish"}, {5130, "Spanish"},
    {6154, "Spanish"}, {7178, "Spanish"}, {8202, "Spanish"}, {9226, "Spanish"},
    {10250, "Spanish"}, {11274, "Spanish"}, {12298, "Spanish"}, {13322, "Spanish"},
    {14346, "Spanish"}, {15370, "Spanish"}, {16394, "Spanish"}, {17418, "Spanish"},
    {18442, "Spanish"}, {19466, "Spanish"}, {20490, "Spanish"},
    {1054, "Thai"},
    {1055, Turkish}, {1090, Turkish},
};

// The picker's name for each of its languages, for a system whose region the table above
// does not name (Dutch in the Netherlands, Portuguese in Angola, French in Senegal, ...).
struct LanguageChoice
{
    // Compared without the territory, so one row serves a language in every region.
    QLocale::Language language;
    const char *pickerName;
};

// English has no row because it is the answer when nothing matches. Turkmen has none either, so
// outside Turkmenistan it ends as "English".
constexpr LanguageChoice LanguageChoices[] = {
    {QLocale::Albanian, "Dardan (Illyrian)"},
    {QLocale::Chinese, "Chinese"},
    {QLocale::Dutch, "Dutch"},
    {QLocale::French, French},
    {QLocale::German, "German"},
    {QLocale::Hindi, "Hindi"},
    {QLocale::Italian, "Italiano"},
    {QLocale::Korean, "Korean"},
    {QLocale::Polish, "Polish"},
    {QLocale::Portuguese, "Portuguese"},
    {QLocale::Russian, "Russian"},
    {QLocale::Spanish, "Spanish"},
    {QLocale::Thai, "Thai"},
    {QLocale::Turkish, Turkish},
};

// The picker name the table gives an identifier; none for the others.
const char *tableChoice(int languageId)
{
    // Answers a pointer to constant text that the caller need not free, or null, which both
    // callers take as the sign to fall back.
    for (const PickerChoice &choice : PickerChoices) {
        if (choice.id == languageId)
            return choice.pickerName;
    }
    return nullptr;
}

} // namespace

int windowsLanguageId(const QLocale &locale)
{
    // A row fits when its language matches and its territory is either the same or AnyTerritory.
    // An AnyTerritory row therefore has to come after the specific rows of its language, or it
    // would hide them. German in Austria gives 3079; German in Italy fits no row and leaves the
    // loop.
    for (const LocaleId &entry : LocaleIds) {
        if (entry.language != locale.language())
            continue;
        if (entry.territory == locale.territory())
            return entry.id;
        if (entry.territory == QLocale::AnyTerritory)
            return entry.id;
    }
    // Chinese of another territory: traditional or simplified by its script.
    if (locale.language() == QLocale::Chinese)
        return locale.script() == QLocale::TraditionalChineseScript ? 1028 : 2052;
    // No row of either table uses 0, so tableChoice() finds no name for it and the language gets
    // its turn in pickerNameForLocale().
    return 0;
}

QString pickerNameForLanguageId(int languageId)
{
    // Only the identifier is known here, so there is no second try by language: 1043 answers
    // "English", although a Dutch locale passed to pickerNameForLocale() answers "Dutch".
    const char *name = tableChoice(languageId);
    return name ? QString::fromUtf8(name) : QStringLiteral("English");
}

QString pickerNameForLocale(const QLocale &locale)
{
    // The identifier decides where the table names it; otherwise the system's language
    // does, whatever its region.
    if (const char *name = tableChoice(windowsLanguageId(locale)))
        return QString::fromUtf8(name);
    // Reached with an identifier of 0 or one without a name. Portuguese in Angola has 0 and finds
    // "Portuguese" here; English in the United States has 1033, finds no row and falls through to
    // "English".
    for (const LanguageChoice &choice : LanguageChoices) {
        if (choice.language == locale.language())
            return QString::fromUtf8(choice.pickerName);
    }
    return QStringLiteral("English");
}
