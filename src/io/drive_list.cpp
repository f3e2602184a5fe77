/*
 * Builds a device's list text from its group, name, size and label, then marks an entry that is
 * not accessible.
 */
#include "io/drive_list.h"

namespace DriveList {

QString itemText(const BlockDeviceEntry &entry)
{
    QString text;
    switch (entry.group) {
    case BlockDeviceEntry::Group::Physical:
        // The shift divides by 2^30 and drops the fraction: 500107862016 bytes become 465.
        text = entry.name + QStringLiteral(" (") + QString::number(entry.sizeBytes >> 30)
            + QStringLiteral(" GB)");
        break;
    case BlockDeviceEntry::Group::Optical:
        text = entry.name;
        break;
    case BlockDeviceEntry::Group::Logical:
        text = QLatin1Char('(') + entry.name + QStringLiteral(") ") + entry.label;
        break;
    }
    if (!entry.accessible)
        text += QStringLiteral(" - no access");
    return text;
}

} // namespace DriveList
