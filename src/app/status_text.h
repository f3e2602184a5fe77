#pragma once

#include <QString>
#include <QtGlobal>

// The status bar's read-out of the caret offset and the document size.
QString statusText(qint64 caretOffset, qint64 size);
