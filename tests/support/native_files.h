// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Files named by the bytes the system holds, which need not be UTF-8 (a name from a
// damaged disk or another system): writing and reading them, listing a folder, and
// starting a program with such a name among its arguments. Qt's own file classes would
// turn the bytes that are no UTF-8 into U+FFFD and so name another file.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

inline bool writeNative(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool done = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && done;
}

// The bytes of the file, or "<missing>" when it cannot be read.
inline QByteArray readNative(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray("<missing>");
    QByteArray bytes;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    ::close(fd);
    return n < 0 ? QByteArray("<missing>") : bytes;
}

// Every name in the folder, as bytes, sorted; "<missing>" alone when it cannot be read.
inline QList<QByteArray> namesInNative(const QByteArray &folder)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return {QByteArray("<missing>")};
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Removes the folder and everything in it by the bytes of the names. QTemporaryDir's own
// removal goes through text and so leaves behind every name that is no UTF-8.
inline void removeNativeTree(const QByteArray &folder)
{
    ::nftw(folder.constData(), [](const char *path, const struct stat *, int type, FTW *) {
        if (type == FTW_DP)
            ::rmdir(path);
        else
            ::unlink(path);
        return 0; // on past what cannot be removed
    }, 16, FTW_DEPTH | FTW_PHYS);
}

// A temporary folder for files whose names need not be UTF-8: removed whole at the end.
class NativeTemporaryDir : public QTemporaryDir
{
public:
    using QTemporaryDir::QTemporaryDir;
    ~NativeTemporaryDir()
    {
        if (isValid() && autoRemove())
            removeNativeTree(QFile::encodeName(path()));
    }
};

// Starts program with arguments given as bytes, through the shell, which hands them on to
// the program as they are (QProcess itself would encode them from text). The program
// takes the shell's place, so processId() is its own.
class NativeArguments
{
public:
    void start(QProcess &process, const QString &program, const QList<QByteArray> &arguments)
    {
        QString script = QStringLiteral("exec \"$0\"");
        QStringList shellArguments{QStringLiteral("-c"), QString(), program};
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            const QByteArray file = QFile::encodeName(m_dir.filePath(QString::number(i)));
            writeNative(file, arguments[i]);
            script += QStringLiteral(" \"$(cat \"$") + QString::number(i + 1) + QStringLiteral("\")\"");
            shellArguments << QString::fromLatin1(file);
        }
        shellArguments[1] = script;
        process.start(QStringLiteral("/bin/sh"), shellArguments);
    }

private:
    QTemporaryDir m_dir;
};
