// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/i18n/settings_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "core/program/system_folders.h"
#include "platform/fd_io.h"
#include "platform/small_file.h"

#include <sys/stat.h>

namespace {

// Decides where the settings file lies and reads or writes the language code at its start. Reading
// and writing may use different files: writing goes to path(), while readPath() can fall back to a
// file beside the executable. The folders are examined anew at each call, so the answer follows
// changes on disk.
const QString FileName = QStringLiteral("Morvanex.ini");
// Far more than the three bytes of a language code and anything a user may add after them.
constexpr qint64 MaximumSize = 64 * 1024;

bool folderWritable(const QString &folder)
{
    // Creating a file in a folder takes both write and search permission. An empty name is refused
    // before it reaches access().
    return !folder.isEmpty() && ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

} // namespace

SettingsFile::SettingsFile(const QString &executableFolder, const QString &configFolder)
    : m_executableFolder(executableFolder)
    , m_configFolder(configFolder)
{
}

SettingsFile SettingsFile::forApplication()
{
    return SettingsFile(QCoreApplication::applicationDirPath(),
                        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

QString SettingsFile::path() const
{
    const bool portable = folderWritable(m_executableFolder) && !SystemFolders::isInstallation(m_executableFolder);
    const QString &folder = portable ? m_executableFolder : m_configFolder;
    if (folder.isEmpty())
        return QString(); // nowhere, rather than the current folder
    return QDir(folder).filePath(FileName);
}

QString SettingsFile::readPath() const
{
    const QString written = path();
    // The written file wins once it exists, so after the first successful write the one beside the
    // executable no longer counts.
    if (m_executableFolder.isEmpty() || (!written.isEmpty() && QFileInfo::exists(written)))
        return written;
    const QString beside = QDir(m_executableFolder).filePath(FileName);
    return QFileInfo::exists(beside) ? beside : written;
}

std::optional<QByteArray> SettingsFile::readLanguageCode() const
{
    const QString file = readPath();
    if (file.isEmpty())
        return std::nullopt;
    UniqueFd fd;
    const IoStatus opened = openSmallFile(file, MaximumSize, &fd);
    // No value means there is no file; an empty code means there is one that could not be opened
    // as a small file. Callers can tell the two apart.
    if (nothingThere(opened))
        return std::nullopt;
    if (!opened.ok())
        return QByteArray(); // there, but no settings file of ours: nothing to apply
    QByteArray code(CodeLength, '\0');
    const ReadResult read = FdIo::readFull(fd.get(), 0, code.data(), CodeLength);
    // A file holding only "En" gives two bytes, without zero padding.
    code.truncate(read.count);
    return code;
}

bool SettingsFile::writeLanguageCode(const QByteArray &code) const
{
    const QString file = path();
    if (file.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(file).absolutePath());
    // There is no O_TRUNC, which keeps the bytes after the code. O_NONBLOCK makes opening a named
    // pipe without a reader fail at once instead of waiting.
    UniqueFd fd(::open(QFile::encodeName(file).constData(),
                       O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644));
    struct stat st {};
    // Written only into an ordinary file: a named pipe there would take the bytes.
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const bool written = FdIo::writeFull(fd.get(), 0, code.constData(), code.size()).ok();
    // The close comes first in the condition so that it also happens after a failed write, and its
    // own error counts as a failure. release() keeps the descriptor from being closed twice.
    return ::close(fd.release()) == 0 && written;
}
