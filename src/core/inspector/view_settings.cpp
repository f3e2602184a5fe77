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

bool ViewSettings::mayRead() const
{
    return readable(m_path);
}

bool ViewSettings::mayWrite() const
{
    return writable(m_path);
}

bool ViewSettings::inspectorShown() const
{
    if (!readable(m_path))
        return false;
    const QSettings settings(m_path, QSettings::IniFormat);
    return settings.value(InspectorKey, false).toBool();
}

bool ViewSettings::setInspectorShown(bool shown) const
{
    if (!writable(m_path))
        return false;
    QSettings settings(m_path, QSettings::IniFormat);
    settings.setValue(InspectorKey, shown);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QByteArray ViewSettings::windowGeometry() const
{
    if (!readable(m_path))
        return {};
    const QSettings settings(m_path, QSettings::IniFormat);
    return settings.value(GeometryKey).toByteArray();
}

QByteArray ViewSettings::windowState() const
{
    if (!readable(m_path))
        return {};
    const QSettings settings(m_path, QSettings::IniFormat);
    return settings.value(StateKey).toByteArray();
}

bool ViewSettings::setWindowPlaces(const QByteArray &geometry, const QByteArray &state) const
{
    if (!writable(m_path))
        return false;
    QSettings settings(m_path, QSettings::IniFormat);
    settings.setValue(GeometryKey, geometry);
    settings.setValue(StateKey, state);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool ViewSettings::goOnPastUnreadable() const
{
    if (!readable(m_path))
        return false;
    const QSettings settings(m_path, QSettings::IniFormat);
    return settings.value(GoOnKey, false).toBool();
}

bool ViewSettings::setGoOnPastUnreadable(bool goOn) const
{
    if (!writable(m_path))
        return false;
    QSettings settings(m_path, QSettings::IniFormat);
    settings.setValue(GoOnKey, goOn);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

qint64 ViewSettings::historySteps() const
{
    constexpr qint64 Default = 100;
    if (!readable(m_path))
        return Default;
    const QSettings settings(m_path, QSettings::IniFormat);
    bool ok = false;
    const qint64 steps = settings.value(QStringLiteral("history/steps")).toLongLong(&ok);
    return ok && steps >= 1 ? steps : Default;
}

qint64 ViewSettings::historyBytes() const
{
    constexpr qint64 Default = qint64(1) << 30;
    if (!readable(m_path))
        return Default;
    const QSettings settings(m_path, QSettings::IniFormat);
    bool ok = false;
    const qint64 megabytes = settings.value(QStringLiteral("history/megabytes")).toLongLong(&ok);
    // Up to a pebibyte: anything beyond is no choice but a typing slip.
    return ok && megabytes >= 1 && megabytes <= (qint64(1) << 30) ? megabytes << 20 : Default;
}
