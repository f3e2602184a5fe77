// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>

class Catalogue;

// The message texts in the interface language, by catalogue key ("Form1.saveChangesText",
// "services.okText"). A message takes its words from here at the moment it is built, so
// it speaks the language applied last; the language routines only change the column in
// force.
class MessageCatalogue
{
public:
    // Over the catalogue compiled into the program.
    MessageCatalogue();
    explicit MessageCatalogue(const Catalogue &catalogue);

    // The catalogue column in force: "Eng" until a language is applied.
    QString language() const;
    // Puts the column of code in force; a code the catalogue has no column for changes
    // nothing and answers false.
    bool setLanguage(const QString &code);

    // The text of key in the language in force. A key the catalogue lacks is a fault of
    // the program: it is warned about and the key itself is answered, so that the message
    // names what is missing instead of showing nothing.
    QString text(const QString &key) const;
    QString text(const char *key) const { return text(QString::fromLatin1(key)); }
    // Takes the texts from catalogue from now on (which must outlive this), the language in
    // force kept where catalogue has a column for it, English otherwise.
    void setCatalogue(const Catalogue &catalogue);

    // Whether the catalogue has a row for key.
    bool contains(const QString &key) const { return m_rows.contains(key); }

private:
    const Catalogue *m_catalogue;
    qsizetype m_column = -1;
    QHash<QString, qsizetype> m_rows; // the row of each target, the first where one repeats
};
