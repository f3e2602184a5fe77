// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QList>
#include <functional>

#include "core/page/view_options.h"
#include "core/session/byte_marks.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QTableView;
class QToolButton;

// The compare window: the open document and the second one side by side, each with its
// offsets, its bytes in the main page's base and its text, on one scroll bar so that they
// scroll together, row by row at the same offsets of the open document (the second's shifted
// by the shift); the differences coloured in both. Below: the shift, Compare, and the
// differences panel with its count in the title.
class CompareWindow : public QDialog
{
    Q_OBJECT
public:
    explicit CompareWindow(QWidget *parent = nullptr);

    // What the two sides show. read(second, offset, buffer, length): the bytes of a side at
    // that side's own offset; fewer at its end.
    struct Sides {
        std::function<qint64(bool second, qint64 offset, char *buffer, qint64 length)> read;
        qint64 firstSize = 0;
        qint64 secondSize = 0;
        qint64 shift = 0;
        int bytesPerRow = 16;
        Base base = Base::Hex;
        OffsetRadix radix = OffsetRadix::Hex;
        // The marks on [offset, offset + length) of the open document (its offsets).
        std::function<QList<ByteMark>(qint64 offset, qint64 length)> marks;
    };
    void setSides(Sides sides);
    // Draws both sides again (their bytes or marks changed).
    void redraw();
    // Scrolls both sides to show the first's bytes from offset on.
    void showOffset(qint64 offset);

    QLabel *firstName;
    QLabel *secondName;
    QPlainTextEdit *firstOffsets, *firstNumbers, *firstText;
    QPlainTextEdit *secondOffsets, *secondNumbers, *secondText;
    QScrollBar *rowBar;
    QLabel *shiftLabel;
    QLineEdit *shiftBox;
    QPushButton *compareButton;
    QLabel *statusLabel;
    QGroupBox *differencesBox;
    QTableView *differencesTable;
    QToolButton *previousButton;
    QToolButton *nextButton;
    QPushButton *copyButton;
    QPushButton *exportButton;
    QPushButton *closeButton;

    qint64 firstRow() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int rowsShown() const;
    void updateBar();
    void drawSide(bool second, qint64 firstRow, int rows);

    Sides m_sides;
};
