#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The one setting the program keeps: the interface language, as the first three bytes of
// "Morvanex.ini". The file lies beside the executable when that folder is writable, and
// otherwise in the user's configuration folder; it is read from the same place it is
// written, so a language chosen once is found again.
class SettingsFile
{
public:
    // The file's two possible folders.
    SettingsFile(const QString &executableFolder, const QString &configFolder);
    // The folders of the running program: its executable's folder and the user's
    // configuration folder for the application.
    static SettingsFile forApplication();

    static constexpr qsizetype CodeLength = 3;

    // The full path of the file under the rule above; empty when the executable's folder
    // is not writable and there is no configuration folder.
    QString path() const;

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
