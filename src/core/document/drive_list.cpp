// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document/drive_list.h"

#include <QStringList>

#include "core/i18n/message_catalogue.h"

namespace DriveList {

QString itemText(const BlockDeviceEntry &entry, const MessageCatalogue &texts)
{
    QString text;
    switch (entry.group) {
    case BlockDeviceEntry::Group::Physical:
        text = entry.name + QStringLiteral(" (") + QString::number(entry.sizeBytes >> 30)
            + texts.text("Form5.gigabytesText") + QLatin1Char(')');
        break;
    case BlockDeviceEntry::Group::Optical:
        text = entry.name;
        break;
    case BlockDeviceEntry::Group::Logical:
        text = QLatin1Char('(') + entry.name + QStringLiteral(") ") + entry.label;
        break;
    }
    if (!entry.accessible)
        text += texts.text("Form5.noAccessMarkText");
    return text;
}

QString description(const BlockDeviceEntry &entry, const MessageCatalogue &texts)
{
    QStringList facts;
    if (!entry.model.isEmpty())
        facts << entry.model;
    facts << QString::number(entry.sizeBytes) + texts.text("Form5.bytesText");
    if (entry.removable)
        facts << texts.text("Form5.removableText");
    if (entry.readOnly)
        facts << texts.text("Form5.readOnlyText");
    if (!entry.accessible)
        facts << texts.text("Form5.noAccessText");
    return QStringLiteral("/dev/") + entry.name + QStringLiteral(": ") + facts.join(QStringLiteral(", "));
}

} // namespace DriveList
