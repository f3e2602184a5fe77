#include "app/status_text.h"

QString statusText(qint64 caretOffset, qint64 size)
{
    return QStringLiteral("Caret(Hex): ") + QString::number(caretOffset, 16)
        + QStringLiteral("         Caret(Dec): ") + QString::number(caretOffset)
        + QStringLiteral("         Bytes: ") + QString::number(size) + QStringLiteral("    _");
}
