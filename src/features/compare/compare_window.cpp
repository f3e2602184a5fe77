// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/compare/compare_window.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <climits>

#include "core/page/pane_geometry.h"
#include "core/page/renderer.h"
#include "core/page/view_options.h"
#include "view/mark_painter.h"
#include "view/pane_edit.h"

namespace {

// A pane holds just the rows on view, so it has no scroll bars of its own; rowBar moves all six.
// Lines are not wrapped, because each line has to stay one row for the sides to keep level.
QPlainTextEdit *makePane(const QString &name, QWidget *parent)
{
    auto *pane = new QPlainTextEdit(parent);
    pane->setObjectName(name);
    pane->setReadOnly(true);
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pane->setFont(paneFont());
    return pane;
}

} // namespace

// Builds the widgets and their layout but no captions: those are set from outside, by
// CompareCommands::retranslate(). What is drawn comes through the functions given to setSides(),
// so the window keeps no document bytes beyond the page in its panes.
CompareWindow::CompareWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("compareWindow"));
    setModal(false);
    resize(1100, 640);

    firstName = new QLabel(this);
    firstName->setObjectName(QStringLiteral("firstName"));
    secondName = new QLabel(this);
    secondName->setObjectName(QStringLiteral("secondName"));
    firstOffsets = makePane(QStringLiteral("firstOffsets"), this);
    firstNumbers = makePane(QStringLiteral("firstNumbers"), this);
    firstText = makePane(QStringLiteral("firstText"), this);
    secondOffsets = makePane(QStringLiteral("secondOffsets"), this);
    secondNumbers = makePane(QStringLiteral("secondNumbers"), this);
    secondText = makePane(QStringLiteral("secondText"), this);
    rowBar = new QScrollBar(Qt::Vertical, this);
    rowBar->setObjectName(QStringLiteral("rowBar"));

    shiftLabel = new QLabel(this);
    shiftLabel->setObjectName(QStringLiteral("shiftLabel"));
    shiftBox = new QLineEdit(QStringLiteral("0"), this);
    shiftBox->setObjectName(QStringLiteral("shiftBox"));
    shiftLabel->setBuddy(shiftBox);
    compareButton = new QPushButton(this);
    compareButton->setObjectName(QStringLiteral("compareButton"));
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setWordWrap(true);

    differencesBox = new QGroupBox(this);
    differencesBox->setObjectName(QStringLiteral("differencesBox"));
    differencesTable = new QTableView(differencesBox);
    differencesTable->setObjectName(QStringLiteral("differencesTable"));
    differencesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    differencesTable->setSelectionMode(QAbstractItemView::SingleSelection);
    differencesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Fixed row heights: a list of millions of rows is laid out by arithmetic alone.
    differencesTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    differencesTable->verticalHeader()->setDefaultSectionSize(differencesTable->fontMetrics().height() + 4);
    differencesTable->horizontalHeader()->setStretchLastSection(true);
    previousButton = new QToolButton(differencesBox);
    previousButton->setObjectName(QStringLiteral("previousButton"));
    nextButton = new QToolButton(differencesBox);
    nextButton->setObjectName(QStringLiteral("nextButton"));
    copyButton = new QPushButton(differencesBox);
    copyButton->setObjectName(QStringLiteral("copyButton"));
    exportButton = new QPushButton(differencesBox);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    // Closing only hides the window. The compare behind it is neither stopped nor dropped, and its
    // differences can still be walked from the menu.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::hide);

    auto *sides = new QGridLayout;
    sides->setHorizontalSpacing(2);
    sides->addWidget(firstName, 0, 0, 1, 3);
    sides->addWidget(secondName, 0, 4, 1, 3);
    // The place in this list is the grid column. The null entry keeps column 3 free as the gap
    // between the sides, so the second side starts at column 4, under its name.
    const QList<QPlainTextEdit *> panes{firstOffsets, firstNumbers, firstText, nullptr,
                                        secondOffsets, secondNumbers, secondText};
    for (int i = 0; i < panes.size(); ++i) {
        if (panes[i])
            sides->addWidget(panes[i], 1, i);
    }
    sides->setColumnMinimumWidth(3, 8);
    sides->addWidget(rowBar, 1, 7);
    // Spare width goes to the numbers and the characters, three to one; the offsets get none.
    sides->setColumnStretch(1, 3);
    sides->setColumnStretch(2, 1);
    sides->setColumnStretch(5, 3);
    sides->setColumnStretch(6, 1);

    auto *shiftRow = new QHBoxLayout;
    shiftRow->addWidget(shiftLabel);
    shiftRow->addWidget(shiftBox);
    shiftRow->addWidget(compareButton);
    shiftRow->addWidget(statusLabel, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(previousButton);
    buttons->addWidget(nextButton);
    buttons->addWidget(copyButton);
    buttons->addWidget(exportButton);
    buttons->addStretch(1);
    auto *panel = new QVBoxLayout(differencesBox);
    panel->addWidget(differencesTable);
    panel->addLayout(buttons);

    auto *all = new QVBoxLayout(this);
    all->addLayout(sides, 3);
    all->addLayout(shiftRow);
    all->addWidget(differencesBox, 2);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(closeButton);
    all->addLayout(closeRow);

    // The Tab order: the shift and Compare, the panel and its commands, the sides, Close.
    setTabOrder(shiftBox, compareButton);
    setTabOrder(compareButton, differencesTable);
    setTabOrder(differencesTable, previousButton);
    setTabOrder(previousButton, nextButton);
    setTabOrder(nextButton, copyButton);
    setTabOrder(copyButton, exportButton);
    setTabOrder(exportButton, firstNumbers);
    setTabOrder(firstNumbers, secondNumbers);
    setTabOrder(secondNumbers, closeButton);
    // Only the number panes of the two sides take the focus, which keeps the Tab order above
    // short.
    for (QPlainTextEdit *pane : {firstOffsets, firstText, secondOffsets, secondText})
        pane->setFocusPolicy(Qt::NoFocus);

    // A scroll area gets its wheel events at the viewport, so the filter has to sit there and not
    // on the pane itself.
    for (QPlainTextEdit *pane : {firstOffsets, firstNumbers, firstText, secondOffsets, secondNumbers, secondText})
        pane->viewport()->installEventFilter(this);
    connect(rowBar, &QScrollBar::valueChanged, this, &CompareWindow::redraw);
}

// At least one byte per row is enforced here, because updateBar() and showOffset() divide by it.
// Empty sides are allowed: redraw() then returns at once and the panes keep their last text until
// new sides come.
void CompareWindow::setSides(Sides sides)
{
    m_sides = std::move(sides);
    m_sides.bytesPerRow = std::max(1, m_sides.bytesPerRow);
    updateBar();
    redraw();
}

qint64 CompareWindow::firstRow() const
{
    return rowBar->value();
}

// Counts whole lines only, and at least one, so a very low window still has a row to draw and to
// page by. With a viewport of 408 and lines of 20 it is 400 / 20 = 20 rows.
int CompareWindow::rowsShown() const
{
    const int line = std::max(1, firstNumbers->fontMetrics().lineSpacing());
    return std::max(1, (firstNumbers->viewport()->height() - 8) / line);
}

void CompareWindow::updateBar()
{
    const qint64 bpr = m_sides.bytesPerRow;
    // The end of whichever side reaches further, in the open document's offsets. It can be
    // negative when a large shift meets an empty open document, hence the lower limit of 0 below.
    const qint64 end = std::max(m_sides.firstSize, m_sides.secondSize - m_sides.shift);
    // Rounded up, so a part row counts: 33 bytes at 16 a row make (33 + 15) / 16 = 3 rows.
    const qint64 rows = (std::max<qint64>(end, 0) + bpr - 1) / bpr;
    // A smaller range can move the bar's value and set off redraw() halfway. The signals are held
    // back, and the callers redraw themselves once the bar is right.
    const QSignalBlocker block(rowBar);
    // The range ends one page short of the last row, so the bottom position shows a full page. The
    // bar counts in int, so larger row numbers are cut to INT_MAX.
    rowBar->setRange(0, int(std::clamp<qint64>(rows - rowsShown(), 0, INT_MAX)));
    rowBar->setPageStep(rowsShown());
}

// Scrolls only when the row is out of view, so stepping through nearby differences leaves the page
// still. A moved bar draws through valueChanged; otherwise redraw() is called directly, so that a
// newly chosen range is marked.
void CompareWindow::showOffset(qint64 offset)
{
    const qint64 row = std::max<qint64>(0, offset) / m_sides.bytesPerRow;
    const int shown = rowsShown();
    if (row < rowBar->value() || row >= rowBar->value() + shown)
        rowBar->setValue(int(std::min<qint64>(row, INT_MAX)));
    else
        redraw();
}

void CompareWindow::redraw()
{
    if (!m_sides.read)
        return;
    const int rows = rowsShown();
    drawSide(false, rowBar->value(), rows);
    drawSide(true, rowBar->value(), rows);
}

// Row r of both sides holds the open document's bytes [r * bytesPerRow, ...) and the second's
// shift on; where a side holds no byte its cells stay blank.
void CompareWindow::drawSide(bool second, qint64 firstRow, int rows)
{
    const int bpr = m_sides.bytesPerRow;
    const int cell = cellWidth(m_sides.base);
    // The page is counted in the open document's offsets for both sides; the second side's own
    // offsets are shift further on.
    const qint64 pageFirst = firstRow * bpr;
    const qint64 shift = second ? m_sides.shift : 0;
    const qint64 size = second ? m_sides.secondSize : m_sides.firstSize;
    const qint64 count = qint64(rows) * bpr;
    // The side's own bytes of the page, read where it has any.
    const qint64 ownFirst = pageFirst + shift;
    // Cut to the bytes the side has. With shift -20 and 16 bytes a row, the second's page starts
    // at -20: row 0 is blank, row 1 covers -4 to 12 and has four blank cells before byte 0.
    const qint64 from = std::clamp<qint64>(ownFirst, 0, size), to = std::clamp<qint64>(ownFirst + count, 0, size);
    QByteArray bytes(std::max<qint64>(0, to - from), '\0');
    // A failed read comes as a negative count and is taken as 0. Those cells, and the ones after a
    // short read, are drawn blank instead of as the zeros the buffer was filled with.
    const qint64 got = bytes.isEmpty() ? 0 : std::max<qint64>(0, m_sides.read(second, from, bytes.data(), bytes.size()));

    QString numbers, text, offsets;
    for (int row = 0; row < rows; ++row) {
        const qint64 rowOwn = ownFirst + qint64(row) * bpr;
        // No later row can hold a byte of this side either. The first row is kept even when it is
        // blank.
        if (rowOwn >= size && row > 0)
            break;
        if (row > 0) {
            numbers += QLatin1Char('\n');
            text += QLatin1Char('\n');
            offsets += QLatin1Char('\n');
        }
        // A row that begins before byte 0 but reaches into the side is labelled with 0; one wholly
        // outside gets an empty label, which keeps the lines level with the other panes.
        offsets += rowOwn + bpr > 0 && rowOwn < size ? Renderer::offsetLabel(std::max<qint64>(rowOwn, 0), m_sides.radix)
                                                     : QString();
        for (int column = 0; column < bpr; ++column) {
            const qint64 own = rowOwn + column;
            if (own >= from && own < from + got) {
                const uchar value = uchar(bytes[own - from]);
                Renderer::appendCell(numbers, value, m_sides.base);
                text += QLatin1Char(Renderer::displayChar(value));
            } else {
                // A blank is as wide as a cell, so the bytes after it stay in their columns, where
                // the marks are placed by column.
                numbers += QString(cell, QLatin1Char(' '));
                text += QLatin1Char(' ');
            }
        }
    }
    QPlainTextEdit *numberPane = second ? secondNumbers : firstNumbers;
    QPlainTextEdit *textPane = second ? secondText : firstText;
    (second ? secondOffsets : firstOffsets)->setPlainText(offsets);
    numberPane->setPlainText(numbers);
    textPane->setPlainText(text);
    // Asked for with the page's offset, not the side's own, so both sides are marked in the same
    // cells. This comes after the texts are set, because the selections refer to positions in
    // them.
    const QList<ByteMark> marks = m_sides.marks ? m_sides.marks(pageFirst, count) : QList<ByteMark>();
    const MarkedPanes painted = markedPanes(marks, pageFirst, bpr, cell, numberPane, textPane);
    numberPane->setExtraSelections(painted.numbers);
    textPane->setExtraSelections(painted.text);
}

bool CompareWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        // Both sides move on the one bar, whichever pane the wheel turns over.
        const int notches = static_cast<QWheelEvent *>(event)->angleDelta().y() / 120;
        rowBar->setValue(rowBar->value() - 3 * notches);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The number of rows that fit depends on the height, so the bar's range is set anew before the
// page is drawn.
void CompareWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    updateBar();
    redraw();
}
