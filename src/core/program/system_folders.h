// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where a program that edits disks (often run as root) must leave nothing of its own:
// the folders the system and its packages own.
namespace SystemFolders {

// folder is, or lies under, one the system owns: /usr, /opt, /etc, /boot, /bin, /sbin,
// /lib*, /var (but for /var/tmp). Judged by the absolute, cleaned path as given.
bool contains(const QString &folder);

// The executable's folder is that of an installed program, not a portable copy: it lies
// in a system folder, or it is a bin/ beside share/morvanex (an installation under any
// prefix). A file named "portable" beside the executable makes any folder portable.
bool isInstallation(const QString &executableFolder);

} // namespace SystemFolders
