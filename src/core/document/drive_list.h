// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "platform/block_device_list.h"

class MessageCatalogue;

// The words of the device entries are those of texts' language.
namespace DriveList {

// The text a device shows in its list of the Open Drive dialog: a whole disk as
// "sda (465 GB)" (whole gibibytes, rounded down), an optical drive as "sr0", a partition
// or volume as "(sda1) LABEL". One that this user may not open ends in " - no access".
QString itemText(const BlockDeviceEntry &entry, const MessageCatalogue &texts);
// The entry's tooltip: "/dev/sdb: MODEL, 8589934592 bytes, removable, read-only, no
// access for this user" (the facts that hold).
QString description(const BlockDeviceEntry &entry, const MessageCatalogue &texts);

} // namespace DriveList
