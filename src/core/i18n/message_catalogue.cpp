// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/i18n/message_catalogue.h"

#include <QtGlobal>

#include "core/i18n/catalogue.h"

// Answers message texts by key through an index from target to row and one column number for the
// language in force. Changing the language moves only the column; changing the catalogue rebuilds
// the index and looks the column up again.
MessageCatalogue::MessageCatalogue()
    : MessageCatalogue(Catalogue::builtIn())
{
}

MessageCatalogue::MessageCatalogue(const Catalogue &catalogue)
    : m_catalogue(&catalogue)
{
    setCatalogue(catalogue);
}

void MessageCatalogue::setCatalogue(const Catalogue &catalogue)
{
    // Must be read before the pointer changes, since language() looks the column up in the old
    // catalogue, which has to be alive still. At construction the column is -1 and the code stays
    // empty.
    const QString code = m_column >= 0 ? language() : QString();
    m_catalogue = &catalogue;
    m_rows.clear();
    const QList<CatalogueRow> &rows = catalogue.rows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!m_rows.contains(rows[i].target))
            m_rows.insert(rows[i].target, i);
    }
    m_column = -1;
    if (code.isEmpty() || !setLanguage(code))
        setLanguage(QStringLiteral("Eng"));
}

QString MessageCatalogue::language() const
{
    return m_catalogue->codes().value(m_column);
}

bool MessageCatalogue::setLanguage(const QString &code)
{
    const qsizetype column = m_catalogue->codes().indexOf(code);
    if (column < 0)
        return false;
    m_column = column;
    return true;
}

QString MessageCatalogue::text(const QString &key) const
{
    const auto row = m_rows.constFind(key);
    if (row == m_rows.cend() || m_column < 0) {
        qWarning("no message text \"%s\" in the catalogue", qPrintable(key));
        return key;
    }
    return m_catalogue->rows()[*row].texts.value(m_column);
}
