// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/mark_painter.h"

#include "core/page/pane_geometry.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>

namespace {

QColor hueOf(MarkKind kind)
{
    switch (kind) {
    case MarkKind::Bookmark: return QColor(255, 196, 0);
    case MarkKind::Unreadable: return QColor(224, 40, 40);
    case MarkKind::Untried: return QColor(128, 128, 160);
    case MarkKind::Hit: return QColor(40, 180, 80);
    case MarkKind::Difference: return QColor(230, 80, 210);
    }
    return QColor(128, 128, 128);
}

QTextEdit::ExtraSelection selectionOf(QPlainTextEdit *pane, qint64 start, qint64 length, const QColor &colour)
{
    QTextEdit::ExtraSelection selection;
    selection.cursor = QTextCursor(pane->document());
    const int end = pane->document()->characterCount() - 1;
    selection.cursor.setPosition(int(std::clamp<qint64>(start, 0, end)));
    selection.cursor.setPosition(int(std::clamp<qint64>(start + length, 0, end)), QTextCursor::KeepAnchor);
    selection.format.setBackground(colour);
    return selection;
}

} // namespace

QColor markColour(MarkKind kind, const QPalette &palette)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor hue = hueOf(kind);
    // Two parts of the background to one of the hue: a tint, never a colour the text
    // colour of the palette could disappear in.
    auto mix = [](int b, int h) { return (2 * b + h) / 3; };
    return QColor(mix(base.red(), hue.red()), mix(base.green(), hue.green()), mix(base.blue(), hue.blue()));
}

MarkedPanes markedPanes(const QList<ByteMark> &marks, qint64 pageFirstByte, int bytesPerRow, int cellWidth,
                        QPlainTextEdit *numberPane, QPlainTextEdit *textPane)
{
    MarkedPanes panes;
    if (bytesPerRow <= 0)
        return panes;
    for (const ByteMark &mark : marks) {
        const QColor colour = markColour(mark.kind, numberPane->palette());
        qint64 i = std::max<qint64>(0, mark.offset - pageFirstByte);
        const qint64 end = mark.offset - pageFirstByte + mark.length;
        // One selection per row: a row break between two rows stays unmarked.
        while (i < end) {
            const qint64 n = std::min<qint64>(end - i, bytesPerRow - i % bytesPerRow);
            // The digits of the cells, and the separators between them, not after the last.
            panes.numbers << selectionOf(numberPane, PaneGeometry::numberPosition(i, bytesPerRow, cellWidth),
                                         n * cellWidth - 1, colour);
            panes.text << selectionOf(textPane, PaneGeometry::textPosition(i, bytesPerRow), n, colour);
            i += n;
        }
    }
    return panes;
}
