// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

class MessageCatalogue;

// The status bar's read-out of the caret offset and the document size, and of the
// selection's length when something is selected (selectionLength above 0), with the words
// before the numbers in the language of texts.
QString statusText(qint64 caretOffset, qint64 size, qint64 selectionLength, const MessageCatalogue &texts);
