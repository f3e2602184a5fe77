// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/i18n/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "core/i18n/catalogue.h"

// Keeps at most one Qt translator installed in the application, chosen by language code through
// the table of languages, and takes it out again on replacement or destruction.
QtTranslations::QtTranslations(const QString &folder)
    : m_folder(folder)
{
}

QtTranslations::~QtTranslations()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

QString QtTranslations::defaultFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool QtTranslations::load(const QString &code)
{
    // The old translator goes before the new code is examined, so a failed load leaves Qt with its
    // English texts, not the previous language.
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    const int index = languageIndex(code.toLatin1());
    if (index < 0)
        return false;
    const QString locale = QString::fromLatin1(languages()[size_t(index)].qtLocale);
    if (locale == QLatin1String("en"))
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + locale, m_folder)
        || !QCoreApplication::installTranslator(translator.get()))
        return false;
    // Stored only once installed; a translator that failed is freed on return.
    m_translator = std::move(translator);
    return true;
}
