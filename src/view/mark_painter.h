// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QList>
#include <QPalette>
#include <QTextEdit>

class QPlainTextEdit;

#include "core/session/byte_marks.h"

// The colours of the marks on the page: each kind's hue laid over the pane's own background,
// so that the pane's text stays readable in a light and in a dark palette.
QColor markColour(MarkKind kind, const QPalette &palette);

// The page's marks as the two panes' background selections.
struct MarkedPanes {
    QList<QTextEdit::ExtraSelection> numbers;
    QList<QTextEdit::ExtraSelection> text;
};

// marks: those that touch the page, in page positions (0: the page's first byte shown),
// bytesPerRow and cellWidth as the panes are laid out (a row break counts one position).
MarkedPanes markedPanes(const QList<ByteMark> &marks, qint64 pageFirstByte, int bytesPerRow, int cellWidth,
                        QPlainTextEdit *numberPane, QPlainTextEdit *textPane);
