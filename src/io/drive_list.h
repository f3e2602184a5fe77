#pragma once

#include <QString>

#include "platform/block_device_list.h"

namespace DriveList {

// The text a device shows in its list of the Open Drive dialog: a whole disk as
// "sda (465 GB)" (whole gibibytes, rounded down), an optical drive as "sr0", a partition
// or volume as "(sda1) LABEL". One that this user may not open ends in " - no access".
QString itemText(const BlockDeviceEntry &entry);

} // namespace DriveList
