#include "core/document/drive_list.h"

#include <QStringList>

namespace DriveList {

QString itemText(const BlockDeviceEntry &entry, const Texts &texts)
{
    QString text;
    switch (entry.group) {
    case BlockDeviceEntry::Group::Physical:
        text = entry.name + QStringLiteral(" (") + QString::number(entry.sizeBytes >> 30)
            + texts.gigabytes + QLatin1Char(')');
        break;
    case BlockDeviceEntry::Group::Optical:
        text = entry.name;
        break;
    case BlockDeviceEntry::Group::Logical:
        text = QLatin1Char('(') + entry.name + QStringLiteral(") ") + entry.label;
        break;
    }
    if (!entry.accessible)
        text += texts.noAccessMark;
    return text;
}

QString description(const BlockDeviceEntry &entry, const Texts &texts)
{
    QStringList facts;
    if (!entry.model.isEmpty())
        facts << entry.model;
    facts << QString::number(entry.sizeBytes) + texts.bytes;
    if (entry.removable)
        facts << texts.removable;
    if (entry.readOnly)
        facts << texts.readOnly;
    if (!entry.accessible)
        facts << texts.noAccess;
    return QStringLiteral("/dev/") + entry.name + QStringLiteral(": ") + facts.join(QStringLiteral(", "));
}

} // namespace DriveList
