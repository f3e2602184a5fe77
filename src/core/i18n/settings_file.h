// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The one setting the program keeps: the interface language, as the first three bytes of
// "Morvanex.ini". A portable copy of the program keeps it beside the executable (a folder
// it can write that is not an installation's, or any folder with a file "portable" in it);
// an installed one, root's included, in the user's configuration folder, so that nothing
// is written under /usr. A file an older version left beside an installed executable is
// read while the configuration folder has none, and never written again.
class SettingsFile
{
public:
    // The file's two possible folders.
    SettingsFile(const QString &executableFolder, const QString &configFolder);
    // The folders of the running program: its executable's folder and the user's
    // configuration folder for the application.
    static SettingsFile forApplication();

    static constexpr qsizetype CodeLength = 3;

    // The full path the file is written to under the rule above; empty when the
    // executable's folder is not the place and there is no configuration folder.
    QString path() const;
    // The file the language is read from: path(), or the one an older version left
    // beside an installed executable while path() does not exist yet.
    QString readPath() const;

    // No value when the file does not exist. Otherwise up to three bytes from its start:
    // fewer when the file is shorter, none when it cannot be read.
    std::optional<QByteArray> readLanguageCode() const;
    // Writes code over the first three bytes of the file, creating it (and its folder)
    // when missing; the bytes after the third are kept. False when it cannot be written.
    bool writeLanguageCode(const QByteArray &code) const;

private:
    QString m_executableFolder;
    QString m_configFolder;
};
