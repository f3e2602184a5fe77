#include "app/status_text.h"

QString statusText(qint64 caretOffset, qint64 size, const StatusLabels &labels)
{
    return labels.caretHex + QString::number(caretOffset, 16)
        + QStringLiteral("         ") + labels.caretDec + QString::number(caretOffset)
        + QStringLiteral("         ") + labels.bytes + QString::number(size) + QStringLiteral("    _");
}
