// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>

class QTranslator;

// Qt's own translation of its standard buttons and dialogs (the buttons of message boxes,
// the open and save dialogs, the edit boxes' context menu) for the interface language,
// read from Qt's translations folder and installed in the application while this object
// holds it. One language at a time: loading another replaces it.
class QtTranslations
{
public:
    // folder: where Qt's translation files lie.
    explicit QtTranslations(const QString &folder = defaultFolder());
    ~QtTranslations();
    QtTranslations(const QtTranslations &) = delete;
    QtTranslations &operator=(const QtTranslations &) = delete;

    // Qt's own translations folder.
    static QString defaultFolder();

    // Installs Qt's translation for the language with this settings code in place of the
    // one before. True when Qt's texts now speak the language: English needs no file;
    // false when the folder holds none for it (Qt then shows its English texts).
    bool load(const QString &code);

private:
    QString m_folder;
    std::unique_ptr<QTranslator> m_translator; // installed while set
};
