// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <optional>

#include "platform/io_status.h"

// Copies the extended attributes of the file open as `from` (access control lists
// included) to the file open as `to`. Attributes the file system or the user's rights do
// not let the program set (a security label, a trusted attribute) are skipped; any other
// failure is returned with the system's reason.
IoStatus copyExtendedAttributes(int from, int to);

// The tag that ties a history log to the file open as fd (the attribute
// user.morvanex.history): empty when none is kept, nullopt where the file system keeps no
// attributes.
std::optional<QByteArray> historyTagOf(int fd);
// Keeps tag as that file's history tag; false when it cannot be kept, and then no older
// tag stays behind to tie a stale log.
bool keepHistoryTagOn(int fd, const QByteArray &tag);
