// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// One interface language: the three-letter code that the settings file holds, the
// object name of its item in the Language menu, and the locale of Qt's own translation
// files that speak it (those of the catalogue's variant: simplified Chinese, Brazilian
// Portuguese).
struct Language
{
    const char *code;
    const char *menuItem;
    const char *qtLocale;
};

// The sixteen languages in the order the dispatcher compares their codes (which is also
// the order of the picker's list).
const std::array<Language, 16> &languages();
// The index of code in languages(), or -1. Bytes that are not a known code (short,
// non-ASCII) match nothing.
int languageIndex(const QByteArray &code);

// One text of the interface in every language. The target names what it sets:
//   "settings"             the language code written to the settings file
//   "FormN.name"           the text of the control `name` of window FormN (menu item,
//                          menu, button, label, group frame, combo box)
//   "FormN.name[i]"        the text of item i of the list `name` of window FormN
//   "FormN.windowTitle"    the caption of window FormN
//   "FormN.xxxText"        a message text of window FormN, which MessageCatalogue answers
//                          by this key when the message is built
//   "services.xxxText"     the text of a message box's standard button (OK, Yes, No,
//                          Cancel) where Qt has no translation of its own
struct CatalogueRow
{
    int number = 0;
    QString target;
    QStringList texts; // one per language, in the order of Catalogue::codes()
};

// The table of interface texts, read from a tab-separated file: a header naming the
// columns (number, target, then one language code per column), then one line per row.
// Each text is written in double quotes; \r stands for a carriage return, \" for a quote
// and \\ for a backslash. Lines starting with "# " are comments.
class Catalogue
{
public:
    // The catalogue compiled into the program (parsed once).
    static const Catalogue &builtIn();
    // Parses a catalogue file; on a fault, returns an empty catalogue and says where.
    static Catalogue parse(const QByteArray &data, QString *error);

    const QList<CatalogueRow> &rows() const { return m_rows; }
    // The language codes of the columns, in the file's order.
    const QStringList &codes() const { return m_codes; }
    // The texts of one language as (target, text), in row order; empty for an unknown code.
    QList<std::pair<QString, QString>> column(const QString &code) const;
    // The text of row `number` in the language `code`; empty when there is none.
    QString text(int number, const QString &code) const;

private:
    QStringList m_codes;
    QList<CatalogueRow> m_rows;
};
