// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>

// The language the picker proposes at first start, from the system's locale.

// The Windows language identifier of a locale (language and territory), for the locales
// the picker knows; 0 for the others. Albanian and Chinese count in any territory
// (Chinese as traditional or simplified by its script), Turkish too.
int windowsLanguageId(const QLocale &locale);
// The picker name proposed for a language identifier: "English" for those it does not know.
QString pickerNameForLanguageId(int languageId);
// The picker name proposed for a locale: the identifier's where it names a language of the
// picker, else the locale's language whatever its territory (nl_NL is Dutch, pt_AO
// Portuguese), else "English".
QString pickerNameForLocale(const QLocale &locale);
