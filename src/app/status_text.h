#pragma once

#include <QString>
#include <QtGlobal>

// The words before the status bar's numbers, in the language chosen.
struct StatusLabels {
    QString caretHex = QStringLiteral("Caret(Hex): ");
    QString caretDec = QStringLiteral("Caret(Dec): ");
    QString bytes = QStringLiteral("Bytes: ");
};

// The status bar's read-out of the caret offset and the document size.
QString statusText(qint64 caretOffset, qint64 size, const StatusLabels &labels = {});
