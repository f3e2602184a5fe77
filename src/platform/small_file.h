// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/fd_io.h"
#include "platform/io_status.h"

// The small files the program reads at start (the settings, the list of recent documents,
// the view settings) are opened without waiting and taken only when they are ordinary
// files of a sane size: a named pipe at such a name would otherwise hold the start for
// ever, and a device or a huge file would be read to no end.

// Whether a link at the name is followed to what it names, or refused (ELOOP).
enum class Links { Follow, Refuse };

// ok when path names an ordinary file of at most maximumSize bytes, which *fd then holds
// open for reading (when fd is given); otherwise ENOENT (or ENOTDIR) when nothing is
// there, NotOrdinaryFile, EFBIG for a larger file, or the system's reason.
IoStatus openSmallFile(const QString &path, qint64 maximumSize, UniqueFd *fd = nullptr, Links links = Links::Follow);
// The whole of such a file in *content, or why not (as openSmallFile, or the read's reason).
IoStatus readSmallFile(const QString &path, qint64 maximumSize, QByteArray *content, Links links = Links::Follow);

// Whether an ENOENT or ENOTDIR of openSmallFile: nothing at path.
bool nothingThere(const IoStatus &status);
