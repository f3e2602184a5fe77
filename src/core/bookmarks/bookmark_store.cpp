// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bookmarks/bookmark_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include "platform/fd_io.h"
#include "platform/native_path.h"
#include "platform/small_file.h"

namespace {

const QByteArray Header = QByteArrayLiteral("Morvanex bookmarks 1");

// The same file whichever path names it; a device by its path.
QString identityOf(const QString &path)
{
    const QString canonical = canonicalPath(path);
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

// A field of a line: every byte but letters, digits and "-._~" as %XX, so that a name or
// note with spaces, tabs or line breaks stays in its field.
QByteArray encoded(const QString &text)
{
    return text.toUtf8().toPercentEncoding();
}

} // namespace

BookmarkStore::BookmarkStore(const QString &folder)
{
    const QString data = folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : QString();
    // Without a data folder (no home folder) bookmarks are kept nowhere.
    m_folder = !folder.isEmpty() ? folder : data.isEmpty() ? QString() : QDir(data).filePath(QStringLiteral("bookmarks"));
}

QString BookmarkStore::fileOf(const QString &documentPath) const
{
    if (m_folder.isEmpty() || documentPath.isEmpty())
        return {};
    const QByteArray hash = QCryptographicHash::hash(nativePath(identityOf(documentPath)), QCryptographicHash::Sha256);
    return QDir(m_folder).filePath(QString::fromLatin1(hash.toHex()) + QStringLiteral(".bookmarks"));
}

BookmarkStore::Loaded BookmarkStore::load(const QString &documentPath) const
{
    Loaded loaded;
    const QString file = fileOf(documentPath);
    if (file.isEmpty())
        return loaded;
    // A link at the name is not followed: it counts as a damaged file.
    QByteArray content;
    if (const IoStatus read = readSmallFile(file, MaximumFileSize, &content, Links::Refuse); !read) {
        loaded.damaged = read.error() != ENOENT;
        return loaded;
    }
    const std::optional<QList<Bookmark>> list = decode(content);
    loaded.damaged = !list;
    if (list)
        loaded.bookmarks = *list;
    return loaded;
}

IoStatus BookmarkStore::save(const QString &documentPath, const QList<Bookmark> &bookmarks) const
{
    const QString file = fileOf(documentPath);
    if (file.isEmpty())
        return IoStatus::fromErrno(ENOENT); // no data folder: nothing is kept
    const QByteArray target = nativePath(file);
    if (bookmarks.isEmpty()) {
        if (::unlink(target.constData()) != 0 && errno != ENOENT)
            return IoStatus::fromErrno(errno);
        return {};
    }
    if (!QDir().mkpath(m_folder))
        return IoStatus::worded(QStringLiteral("The folder %1 cannot be made").arg(shownText(m_folder)));
    return FdIo::replaceWhole(file, encode(identityOf(documentPath), bookmarks));
}

QByteArray BookmarkStore::encode(const QString &documentPath, const QList<Bookmark> &bookmarks)
{
    // The document's path is for whoever looks at the file; the name of the file decides.
    QByteArray content = Header + '\n' + encoded(documentPath) + '\n';
    for (const Bookmark &b : bookmarks) {
        content += QByteArray::number(b.offset) + ' ' + QByteArray::number(b.length) + ' ' + encoded(b.name) + ' '
            + encoded(b.note) + '\n';
    }
    return content;
}

std::optional<QList<Bookmark>> BookmarkStore::decode(const QByteArray &content)
{
    QList<QByteArray> lines = content.split('\n');
    if (lines.size() < 2 || lines.takeFirst() != Header)
        return std::nullopt;
    lines.removeFirst(); // the document's path
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the last line's break
    QList<Bookmark> list;
    for (const QByteArray &line : std::as_const(lines)) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 4)
            return std::nullopt;
        bool offsetOk = false, lengthOk = false;
        Bookmark b;
        b.offset = fields[0].toLongLong(&offsetOk);
        b.length = fields[1].toLongLong(&lengthOk);
        if (!offsetOk || !lengthOk || b.offset < 0 || b.length < 1 || b.offset > std::numeric_limits<qint64>::max() - b.length)
            return std::nullopt;
        b.name = QString::fromUtf8(QByteArray::fromPercentEncoding(fields[2]));
        b.note = QString::fromUtf8(QByteArray::fromPercentEncoding(fields[3]));
        list << b;
    }
    return list;
}
