#include "core/inspector/view_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "platform/small_file.h"

namespace {
const QString InspectorKey = QStringLiteral("view/dataInspector");
// Far more than the few lines of the settings.
constexpr qint64 MaximumSize = 64 * 1024;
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
    // QSettings would wait for ever on a named pipe at the name: only an ordinary file of a
    // sane size is read.
    if (!openSmallFile(m_path, MaximumSize).ok())
        return false;
    const QSettings settings(m_path, QSettings::IniFormat);
    return settings.value(InspectorKey, false).toBool();
}

bool ViewSettings::setInspectorShown(bool shown) const
{
    // The configuration folder may not exist yet on a first start.
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return false;
    // QSettings reads the file before it writes it: not unless it is an ordinary one.
    if (const IoStatus there = openSmallFile(m_path, MaximumSize); !there.ok() && !nothingThere(there))
        return false;
    QSettings settings(m_path, QSettings::IniFormat);
    settings.setValue(InspectorKey, shown);
    settings.sync();
    return settings.status() == QSettings::NoError;
}
