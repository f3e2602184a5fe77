#include "core/page/status_text.h"

QString statusText(qint64 caretOffset, qint64 size, qint64 selectionLength, const StatusLabels &labels)
{
    const QString selected = selectionLength > 0
        ? QStringLiteral("         ") + labels.selected + QString::number(selectionLength)
        : QString();
    return labels.caretHex + QString::number(caretOffset, 16)
        + QStringLiteral("         ") + labels.caretDec + QString::number(caretOffset)
        + QStringLiteral("         ") + labels.bytes + QString::number(size) + selected + QStringLiteral("    _");
}
