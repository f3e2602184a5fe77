// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/inspector/view_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
const QString InspectorKey = QStringLiteral("view/dataInspector");
const QString GeometryKey = QStringLiteral("window/geometry");
const QString StateKey = QStringLiteral("window/state");
const QString GoOnKey = QStringLiteral("scans/goOnPastUnreadable");
}

ViewSettings::ViewSettings(const QString &folder)
{
    const QString where = folder.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        : folder;
    m_path = QDir(where).filePath(QStringLiteral("morvanex-view.ini"));
}

bool ViewSettings::inspectorShown() const
{
    const QSettings settings(m_path, QSettings::IniFormat);
    return settings.value(InspectorKey, false).toBool();
}

bool ViewSettings::setInspectorShown(bool shown) const
{
    // The configuration folder may not exist yet on a first start.
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return false;
    QSettings settings(m_path, QSettings::IniFormat);
    settings.setValue(InspectorKey, shown);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QByteArray ViewSettings::windowGeometry() const
{
    const QSettings settings(m_path, QSettings::IniFormat);
    return settings.value(GeometryKey).toByteArray();
}

QByteArray ViewSettings::windowState() const
{
    const QSettings settings(m_path, QSettings::IniFormat);
    return settings.value(StateKey).toByteArray();
}

bool ViewSettings::setWindowPlaces(const QByteArray &geometry, const QByteArray &state) const
{
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return false;
    QSettings settings(m_path, QSettings::IniFormat);
    settings.setValue(GeometryKey, geometry);
    settings.setValue(StateKey, state);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool ViewSettings::goOnPastUnreadable() const
{
    const QSettings settings(m_path, QSettings::IniFormat);
    return settings.value(GoOnKey, false).toBool();
}

bool ViewSettings::setGoOnPastUnreadable(bool goOn) const
{
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return false;
    QSettings settings(m_path, QSettings::IniFormat);
    settings.setValue(GoOnKey, goOn);
    settings.sync();
    return settings.status() == QSettings::NoError;
}
