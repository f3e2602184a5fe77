#pragma once

#include <QByteArray>
#include <QString>

// The hidden files that a Save makes in a file's folder carry a tag of the file's name, so
// that what a killed Save left behind can be told apart from the leftovers of other files:
// ".morvanex-save-<tag>-XXXXXX" (the new content, locked while the Save runs) and
// ".morvanex-link-<tag>-XXXXXX" (a second name of the file on its way to the backup).

// The mkostemp template of the new content of filePath, in its folder.
QByteArray saveTemporaryTemplate(const QString &filePath);
// The prefix of the backup's temporary link of filePath, in its folder; a few random
// characters complete the name.
QByteArray backupLinkPrefix(const QString &filePath);

// Removes the leftovers of filePath's earlier Saves: the new content that no process holds
// locked (a Save still running holds it), and temporary links of a file that has another
// name. Anything else is left alone.
void removeSaveLeftovers(const QString &filePath);
