// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/block_device_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A missing attribute reads as empty and so counts as off.
bool flagOn(const QString &path)
{
    return deviceTreeAttribute(path) == QLatin1String("1");
}

// The size attribute counts 512-byte units whatever the device's own sector size.
quint64 sizeBytesOf(const QString &folder)
{
    bool ok = false;
    // A size of 2048 gives 1048576 bytes. Text that is not a number gives 0, which
    // listBlockDevices leaves out.
    const quint64 units = deviceTreeAttribute(folder + QStringLiteral("/size")).toULongLong(&ok);
    return ok ? units * 512 : 0;
}

bool matches(const QString &name, const char *pattern)
{
    // Anchored, so the whole name must match: sr0 does, sr0x does not.
    return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(pattern)))
        .match(name)
        .hasMatch();
}

BlockDeviceEntry::Group groupOfDisk(const QString &name)
{
    if (matches(name, "sr[0-9]+"))
        return BlockDeviceEntry::Group::Optical;
    // Mapped and assembled volumes carry file systems as partitions do.
    if (matches(name, "dm-[0-9]+") || matches(name, "md[0-9]+"))
        return BlockDeviceEntry::Group::Logical;
    // Every other name ends here, loop0 as well as sda.
    return BlockDeviceEntry::Group::Physical;
}

// Device name -> file-system label, from the by-label links of the device folder.
QHash<QString, QString> labelsUnder(const QString &devRoot)
{
    QHash<QString, QString> labels;
    const QDir byLabel(devRoot + QStringLiteral("/disk/by-label"));
    // QDir::System is needed because the links lead to device nodes, which are not regular files.
    const QStringList links = byLabel.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &link : links) {
        const QString target = QFile::symLinkTarget(byLabel.filePath(link));
        // Keyed by the last part of the target, so a link to ../../sda1 is found under sda1, the
        // name readTree looks up.
        if (!target.isEmpty())
            labels.insert(QFileInfo(target).fileName(), decodeLabel(link));
    }
    return labels;
}

bool accessibleNode(const QString &path)
{
    // Effective ids, as an open would use them; nothing is opened.
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), R_OK, AT_EACCESS) == 0;
}

QList<BlockDeviceEntry> readTree(const QString &sysRoot, const QString &devRoot, bool withEmpty)
{
    const QDir blockDir(sysRoot + QStringLiteral("/block"));
    QStringList disks = blockDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Plain name order would put sda10 before sda2.
    std::sort(disks.begin(), disks.end(), naturalLess);
    const QHash<QString, QString> labels = labelsUnder(devRoot);

    QList<BlockDeviceEntry> entries;
    // The folder is the device's own, so number, size and read-only flag are read for each
    // partition; removable and model are handed down from the disk.
    auto add = [&](const QString &folder, const QString &name, const QString &disk,
                   BlockDeviceEntry::Group group, bool removable, const QString &model) {
        BlockDeviceEntry entry;
        entry.name = name;
        entry.disk = disk;
        entry.group = group;
        entry.number = deviceTreeAttribute(folder + QStringLiteral("/dev"));
        entry.sizeBytes = sizeBytesOf(folder);
        entry.readOnly = flagOn(folder + QStringLiteral("/ro"));
        entry.removable = removable;
        entry.model = model;
        entry.label = labels.value(name);
        entry.accessible = accessibleNode(devRoot + QLatin1Char('/') + name);
        if (withEmpty || entry.sizeBytes > 0)
            entries << entry;
    };
    for (const QString &disk : disks) {
        const QString folder = blockDir.filePath(disk);
        const bool removable = flagOn(folder + QStringLiteral("/removable"));
        const QString model = deviceTreeAttribute(folder + QStringLiteral("/device/model"));
        add(folder, disk, disk, groupOfDisk(disk), removable, model);

        // Partitions are the sub-folders that carry a partition number.
        const QDir diskDir(folder);
        QStringList parts;
        for (const QString &sub : diskDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            // Other sub-folders of a disk, such as queue, have no such file and are passed over.
            if (QFileInfo::exists(diskDir.filePath(sub) + QStringLiteral("/partition")))
                parts << sub;
        }
        std::sort(parts.begin(), parts.end(), naturalLess);
        for (const QString &part : parts) {
            add(diskDir.filePath(part), part, disk, BlockDeviceEntry::Group::Logical, removable,
                model);
        }
    }
    return entries;
}

} // namespace

QList<BlockDeviceEntry> listBlockDevices(const QString &sysRoot, const QString &devRoot)
{
    return readTree(sysRoot, devRoot, false);
}

std::optional<BlockDeviceEntry> findBlockDevice(const QString &name, const QString &sysRoot,
                                                const QString &devRoot)
{
    // Walks the whole tree for one name, so a caller with several names does better with one list.
    for (const BlockDeviceEntry &entry : readTree(sysRoot, devRoot, true)) {
        if (entry.name == name)
            return entry;
    }
    return std::nullopt;
}

QString decodeLabel(const QString &linkName)
{
    // Bytes are gathered first and decoded as UTF-8 at the end, because one character may span
    // several escapes: \xc3\xa9 is a single letter.
    QByteArray out;
    const QByteArray in = linkName.toUtf8();
    for (qsizetype i = 0; i < in.size(); ++i) {
        // Both hex digits must be there; a cut-off or malformed escape is copied as it stands.
        if (in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x') {
            bool ok = false;
            const int value = in.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out += char(value);
                // Three here and one from the loop pass the four characters of the escape.
                i += 3;
                continue;
            }
        }
        out += in[i];
    }
    return QString::fromUtf8(out);
}

QString deviceTreeAttribute(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // At most 4096 bytes are read, and trimming takes off the line end.
    return QString::fromUtf8(file.readLine(4096)).trimmed();
}

// Walks both names together, comparing runs of digits by value and other characters one by one.
// For sda2 and sda10 the letters agree, then the run 2 is shorter than 10, so sda2 comes first.
bool naturalLess(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Leading zeros aside, the longer run of digits is the larger number.
            const QStringView da = QStringView(a).mid(i, ei - i);
            const QStringView db = QStringView(b).mid(j, ej - j);
            // The last digit is always kept, so 000 becomes 0 and not an empty run.
            qsizetype za = 0, zb = 0;
            while (za + 1 < da.size() && da[za] == u'0')
                ++za;
            while (zb + 1 < db.size() && db[zb] == u'0')
                ++zb;
            const QStringView na = da.mid(za), nb = db.mid(zb);
            if (na.size() != nb.size())
                return na.size() < nb.size();
            // With equal lengths, comparing the digits as text gives the numeric order, without a
            // conversion that a long run could overflow.
            if (const int c = na.compare(nb); c != 0)
                return c < 0;
            // Runs of equal value may differ in length, as 01 and 1 do, so each index moves to the
            // end of its own run.
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    // One name has run out: the one with less left comes first, as sda before sda1. With nothing
    // left in either, the result is false, as std::sort requires for equals.
    return a.size() - i < b.size() - j;
}
