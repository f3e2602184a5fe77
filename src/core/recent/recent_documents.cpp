// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/recent/recent_documents.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include "platform/fd_io.h"
#include "platform/native_path.h"
#include "platform/small_file.h"

namespace {

const QByteArray Header = QByteArrayLiteral("Morvanex recent documents 1");
const QByteArray FileWord = QByteArrayLiteral("file");
const QByteArray DeviceWord = QByteArrayLiteral("device");
// Far more than eight paths of the longest length need; anything larger is no list of ours.
constexpr qint64 MaximumFileSize = 64 * 1024;

// Letters, digits, "-._~" and "/" stand as they are; every other byte of the path (a
// space, a line break, a byte that is no UTF-8) as %XX, so that one line holds one path
// whatever bytes it has.
QByteArray encodedPath(const QString &path)
{
    return nativePath(path).toPercentEncoding(QByteArrayLiteral("/"));
}

// The same file or device, whichever path names it.
QString identityOf(const QString &path)
{
    const QString canonical = canonicalPath(path);
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

} // namespace

RecentDocuments::RecentDocuments(const QString &folder)
{
    const QString where = folder.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        : folder;
    // Without a configuration folder (no home folder) the list is kept nowhere, rather
    // than in whatever folder the program was started from.
    if (!where.isEmpty())
        m_path = QDir(where).filePath(QStringLiteral("recent-documents"));
}

QList<RecentDocument> RecentDocuments::load() const
{
    if (m_path.isEmpty())
        return {};
    QByteArray content;
    if (!readSmallFile(m_path, MaximumFileSize, &content).ok())
        return {};
    return decode(content);
}

IoStatus RecentDocuments::save(const QList<RecentDocument> &list) const
{
    if (m_path.isEmpty())
        return IoStatus::fromErrno(ENOENT); // no configuration folder: nothing is kept
    // The configuration folder may not exist yet on a first start.
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder))
        return IoStatus::worded(QStringLiteral("The folder %1 cannot be made").arg(shownText(folder)));
    return FdIo::replaceWhole(m_path, encode(list));
}

QList<RecentDocument> RecentDocuments::withOpened(const QList<RecentDocument> &list,
                                                  const RecentDocument &document)
{
    QList<RecentDocument> result{document};
    const QString identity = identityOf(document.path);
    for (const RecentDocument &entry : list) {
        if (result.size() == Capacity)
            break;
        if (identityOf(entry.path) != identity)
            result << entry;
    }
    return result;
}

QList<RecentDocument> RecentDocuments::without(const QList<RecentDocument> &list, const QString &path)
{
    QList<RecentDocument> result;
    const QString identity = identityOf(path);
    for (const RecentDocument &entry : list) {
        if (entry.path != path && identityOf(entry.path) != identity)
            result << entry;
    }
    return result;
}

QByteArray RecentDocuments::encode(const QList<RecentDocument> &list)
{
    QByteArray content = Header + '\n';
    for (const RecentDocument &entry : list)
        content += (entry.kind == RecentDocument::Kind::Device ? DeviceWord : FileWord) + ' '
            + encodedPath(entry.path) + '\n';
    return content;
}

QList<RecentDocument> RecentDocuments::decode(const QByteArray &content)
{
    QList<QByteArray> lines = content.split('\n');
    if (lines.isEmpty() || lines.takeFirst() != Header)
        return {};
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the last line's break
    QList<RecentDocument> list;
    for (const QByteArray &line : lines) {
        const qsizetype space = line.indexOf(' ');
        const QByteArray word = line.left(space);
        const QByteArray encoded = line.mid(space + 1);
        RecentDocument entry;
        if (space < 0 || (word != FileWord && word != DeviceWord))
            return {};
        entry.kind = word == DeviceWord ? RecentDocument::Kind::Device : RecentDocument::Kind::File;
        const QByteArray bytes = QByteArray::fromPercentEncoding(encoded);
        // Only the form encode() writes is taken: anything else is a damaged file.
        if (!bytes.startsWith('/') || bytes.toPercentEncoding(QByteArrayLiteral("/")) != encoded)
            return {};
        entry.path = pathFromNative(bytes);
        list << entry;
    }
    // A list written by hand may repeat a file or run long: it is read as the program
    // would have kept it.
    QList<RecentDocument> kept;
    for (auto entry = list.crbegin(); entry != list.crend(); ++entry)
        kept = withOpened(kept, *entry);
    return kept;
}
