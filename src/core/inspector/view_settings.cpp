// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/inspector/view_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "platform/small_file.h"

namespace {
const QString InspectorKey = QStringLiteral("view/dataInspector");
const QString GeometryKey = QStringLiteral("window/geometry");
const QString StateKey = QStringLiteral("window/state");
const QString GoOnKey = QStringLiteral("scans/goOnPastUnreadable");
// Far more than the few lines of the settings.
constexpr qint64 MaximumSize = 64 * 1024;

// QSettings would wait for ever on a named pipe at the name: only an ordinary file of a
// sane size is read.
bool readable(const QString &path)
{
    return openSmallFile(path, MaximumSize).ok();
}

// QSettings reads the file before it writes it: not unless it is an ordinary one (or none
// is there yet). The configuration folder may not exist yet on a first start.
bool writable(const QString &path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    const IoStatus there = openSmallFile(path, MaximumSize);
    return there.ok() || nothingThere(there);
}
}

ViewSettings::ViewSettings(const QString &folder)
{
    const QString where = folder.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        : folder;
    m_path = QDir(where).filePath(QStringLiteral("morvanex-view.ini"));
}

std::optional<QVariant> ViewSettings::recorded(const QString &key) const
{
    if (!readable(m_path))
        return std::nullopt;
    const QSettings settings(m_path, QSettings::IniFormat);
    // contains(), not an invalid value: an empty list is kept as one.
    if (!settings.contains(key))
        return std::nullopt;
    return settings.value(key);
}

bool ViewSettings::record(std::initializer_list<std::pair<QString, QVariant>> values) const
{
    if (!writable(m_path))
        return false;
    QSettings settings(m_path, QSettings::IniFormat);
    for (const auto &[key, value] : values)
        settings.setValue(key, value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool ViewSettings::inspectorShown() const
{
    return recorded(InspectorKey).value_or(false).toBool();
}

bool ViewSettings::setInspectorShown(bool shown) const
{
    return record({{InspectorKey, shown}});
}

QByteArray ViewSettings::windowGeometry() const
{
    return recorded(GeometryKey).value_or(QVariant()).toByteArray();
}

QByteArray ViewSettings::windowState() const
{
    return recorded(StateKey).value_or(QVariant()).toByteArray();
}

bool ViewSettings::setWindowPlaces(const QByteArray &geometry, const QByteArray &state) const
{
    return record({{GeometryKey, geometry}, {StateKey, state}});
}

bool ViewSettings::goOnPastUnreadable() const
{
    return recorded(GoOnKey).value_or(false).toBool();
}

bool ViewSettings::setGoOnPastUnreadable(bool goOn) const
{
    return record({{GoOnKey, goOn}});
}

qint64 ViewSettings::historySteps() const
{
    constexpr qint64 Default = 100;
    bool ok = false;
    const qint64 steps = recorded(QStringLiteral("history/steps")).value_or(QVariant()).toLongLong(&ok);
    return ok && steps >= 1 ? steps : Default;
}

qint64 ViewSettings::historyBytes() const
{
    constexpr qint64 Default = qint64(1) << 30;
    bool ok = false;
    const qint64 megabytes = recorded(QStringLiteral("history/megabytes")).value_or(QVariant()).toLongLong(&ok);
    // Up to a pebibyte: anything beyond is no choice but a typing slip.
    return ok && megabytes >= 1 && megabytes <= (qint64(1) << 30) ? megabytes << 20 : Default;
}
