#pragma once

#include <QString>
#include <QtGlobal>

// The words before the status bar's numbers, in the language chosen.
struct StatusLabels {
    QString caretHex = QStringLiteral("Caret(Hex): ");
    QString caretDec = QStringLiteral("Caret(Dec): ");
    QString bytes = QStringLiteral("Bytes: ");
    QString selected = QStringLiteral("Selected: ");
};

// The status bar's read-out of the caret offset and the document size, and of the
// selection's length when something is selected (selectionLength above 0).
QString statusText(qint64 caretOffset, qint64 size, qint64 selectionLength = 0, const StatusLabels &labels = {});
