/*
 * Joins the caret offset, in hexadecimal and decimal, the byte count and any selection length into
 * one status line.
 */
#include "app/status_text.h"

QString statusText(qint64 caretOffset, qint64 size, qint64 selectionLength)
{
    // Without a selection this stays empty, so the line has no gap for it.
    const QString selected = selectionLength > 0
        ? QStringLiteral("         Selected: ") + QString::number(selectionLength)
        : QString();
    return QStringLiteral("Caret(Hex): ") + QString::number(caretOffset, 16)
        + QStringLiteral("         Caret(Dec): ") + QString::number(caretOffset)
        + QStringLiteral("         Bytes: ") + QString::number(size) + selected + QStringLiteral("    _");
}
