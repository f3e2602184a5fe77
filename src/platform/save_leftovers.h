// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The hidden files that a Save makes in a file's folder carry a tag of the file's name, so
// that what a killed Save left behind can be told apart from the leftovers of other files:
// ".morvanex-save-<tag>-XXXXXX" (the new content, locked while the Save runs) and
// ".morvanex-link-<tag>-XXXXXX" (a second name of the file on its way to the backup).
// Opening a file again makes its new working copy under ".morvanex-open-<tag>-XXXXXX" in
// the working copy's folder (locked while it is made) before it takes the copy's name.

// The mkostemp template of the new content of filePath, in its folder.
QByteArray saveTemporaryTemplate(const QString &filePath);
// The prefix of the backup's temporary link of filePath, in its folder; a few random
// characters complete the name.
QByteArray backupLinkPrefix(const QString &filePath);

// The mkostemp template of a working copy being made again at copyPath, in its folder.
QByteArray openTemporaryTemplate(const QString &copyPath);
// Removes what a killed reopen left of the working copy at copyPath: its temporaries that
// no process holds locked.
void removeOpenLeftovers(const QString &copyPath);

// Removes the leftovers of filePath's earlier Saves: the new content that no process holds
// locked (a Save still running holds it), and temporary links of a file that has another
// name. Anything else is left alone.
void removeSaveLeftovers(const QString &filePath);
