// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/page/status_text.h"

#include "core/i18n/message_catalogue.h"

// Joins translated labels and numbers into one line, the parts set apart by runs of spaces. The
// caret offset appears twice, in lowercase hexadecimal and then in decimal.
QString statusText(qint64 caretOffset, qint64 size, qint64 selectionLength, const MessageCatalogue &texts)
{
    // A length of 0 or below drops this part together with its leading gap.
    const QString selected = selectionLength > 0
        ? QStringLiteral("         ") + texts.text("Form1.selectedText") + QString::number(selectionLength)
        : QString();
    return texts.text("Form1.caretHexText") + QString::number(caretOffset, 16)
        + QStringLiteral("         ") + texts.text("Form1.caretDecText") + QString::number(caretOffset)
        + QStringLiteral("         ") + texts.text("Form1.bytesText") + QString::number(size) + selected
        + QStringLiteral("    _");
}
