// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/checksums/checksum_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/session/reporter.h"

namespace {

// Lays out the checksum window and shows the results of a run without computing any itself. Values
// come in through showValues(), which stores them, rebuilds the lines, sets the range and the
// note, switches the buttons and compares the values with the verify field; clearValues() takes
// the same path with an empty list. Compute and Save only emit signals for the owner, while
// copying is done here. Lines and stored values share one order, because verdicts are put on the
// lines by index.
enum Column { AlgorithmColumn, ValueColumn, VerdictColumn };

} // namespace

ChecksumWindow::ChecksumWindow(const Reporter &reporter, QWidget *parent)
    : QWidget(parent, Qt::Window), m_reporter(reporter)
{
    setObjectName(QStringLiteral("Checksums"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    // tickedAlgorithms() and setTicked() turn a box's index straight into a ChecksumAlgorithm, so
    // this list has to follow the enum's order from zero.
    const QList<ChecksumAlgorithm> all = Checksums::all();
    for (qsizetype i = 0; i < all.size(); ++i) {
        auto *box = new QCheckBox(Checksums::displayName(all[i]), this);
        box->setObjectName(QStringLiteral("algorithm_") + Checksums::key(all[i]));
        box->setAccessibleName(Checksums::displayName(all[i]));
        connect(box, &QCheckBox::toggled, this, &ChecksumWindow::tickedChanged);
        // Four boxes to a row: the sixth, with i = 5, lands in row 1, column 1.
        grid->addWidget(box, int(i / 4), int(i % 4));
        algorithmBoxes << box;
    }
    layout->addLayout(grid);

    computeButton = new QPushButton(this);
    computeButton->setObjectName(QStringLiteral("computeButton"));
    computeButton->setDefault(true);
    connect(computeButton, &QPushButton::clicked, this, &ChecksumWindow::computeRequested);
    auto *computeRow = new QHBoxLayout;
    computeRow->addWidget(computeButton);
    rangeLabel = new QLabel(this);
    rangeLabel->setObjectName(QStringLiteral("rangeLabel"));
    rangeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    computeRow->addWidget(rangeLabel, 1);
    layout->addLayout(computeRow);
    noteLabel = new QLabel(this);
    noteLabel->setObjectName(QStringLiteral("noteLabel"));
    noteLabel->setWordWrap(true);
    noteLabel->hide();
    layout->addWidget(noteLabel);

    results = new QTreeWidget(this);
    results->setObjectName(QStringLiteral("results"));
    results->setColumnCount(3);
    results->setRootIsDecorated(false);
    results->setSelectionMode(QAbstractItemView::SingleSelection);
    results->header()->setSectionResizeMode(ValueColumn, QHeaderView::Stretch);
    results->setMinimumWidth(640);
    layout->addWidget(results, 1);

    auto *buttons = new QHBoxLayout;
    copyButton = new QPushButton(this);
    copyButton->setObjectName(QStringLiteral("copyButton"));
    connect(copyButton, &QPushButton::clicked, this, &ChecksumWindow::copyCurrent);
    copyAllButton = new QPushButton(this);
    copyAllButton->setObjectName(QStringLiteral("copyAllButton"));
    connect(copyAllButton, &QPushButton::clicked, this, &ChecksumWindow::copyAll);
    saveButton = new QPushButton(this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    connect(saveButton, &QPushButton::clicked, this, &ChecksumWindow::saveRequested);
    buttons->addWidget(copyButton);
    buttons->addWidget(copyAllButton);
    buttons->addWidget(saveButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    auto *verifyRow = new QHBoxLayout;
    verifyLabel = new QLabel(this);
    verifyEdit = new QLineEdit(this);
    verifyEdit->setObjectName(QStringLiteral("verifyEdit"));
    verifyLabel->setBuddy(verifyEdit);
    // The verdicts follow each change of the field, so there is no button to press for a
    // comparison.
    connect(verifyEdit, &QLineEdit::textChanged, this, &ChecksumWindow::showVerdicts);
    verifyRow->addWidget(verifyLabel);
    verifyRow->addWidget(verifyEdit, 1);
    layout->addLayout(verifyRow);

    // Tab order: the algorithms, Compute, the values, their buttons, Verify.
    QWidget *previous = algorithmBoxes.last();
    // Links each control to the one before it, starting from the last algorithm box, so the list
    // has to be in the order wanted.
    for (QWidget *next : std::initializer_list<QWidget *>{computeButton, results, copyButton, copyAllButton,
                                                          saveButton, verifyEdit}) {
        setTabOrder(previous, next);
        previous = next;
    }
    // Touches the results, the labels, the buttons and the verify field, so it can run only once
    // all of them exist. The same holds for applyTexts().
    clearValues();
    applyTexts();
}

QList<ChecksumAlgorithm> ChecksumWindow::tickedAlgorithms() const
{
    QList<ChecksumAlgorithm> ticked;
    for (qsizetype i = 0; i < algorithmBoxes.size(); ++i) {
        if (algorithmBoxes[i]->isChecked())
            ticked << ChecksumAlgorithm(i);
    }
    return ticked;
}

void ChecksumWindow::setTicked(const QList<ChecksumAlgorithm> &algorithms)
{
    for (qsizetype i = 0; i < algorithmBoxes.size(); ++i) {
        // Putting back a kept choice must not count as ticking: tickedChanged would be emitted box
        // by box, with the set only half restored.
        const QSignalBlocker quiet(algorithmBoxes[i]);
        algorithmBoxes[i]->setChecked(algorithms.contains(ChecksumAlgorithm(i)));
    }
}

void ChecksumWindow::showValues(const QList<ChecksumRun::Value> &values, const QString &range, bool unsavedEdits,
                                qint64 unreadBytes)
{
    // Stored first because showVerdicts(), at the end, compares these values and not the texts of
    // the lines.
    m_values = values;
    results->clear();
    for (const ChecksumRun::Value &value : values) {
        // Creating the item with the tree as its parent appends it and gives the tree ownership;
        // clear() deletes it again.
        auto *item = new QTreeWidgetItem(results);
        item->setText(AlgorithmColumn, Checksums::displayName(value.algorithm));
        item->setText(ValueColumn, ChecksumRun::hex(value.bytes));
    }
    results->resizeColumnToContents(AlgorithmColumn);
    // Makes the first line current, so that Copy has a value to take without a click on the list.
    if (results->topLevelItemCount() > 0)
        results->setCurrentItem(results->topLevelItem(0));
    rangeLabel->setText(range);
    // Both are kept because applyTexts() words the note again when the language changes.
    m_unsavedEdits = unsavedEdits;
    m_unreadBytes = unreadBytes;
    showNote();
    // With no values there is nothing to copy or save, so the three buttons go off together.
    copyButton->setEnabled(!values.isEmpty());
    copyAllButton->setEnabled(!values.isEmpty());
    saveButton->setEnabled(!values.isEmpty());
    // Has to come after the lines are rebuilt, as it writes into them. A value already in the
    // verify field is thus compared with the new results at once.
    showVerdicts();
}

void ChecksumWindow::clearValues()
{
    // The count of unread bytes falls back to 0, so both notes disappear along with the values.
    showValues({}, QString(), false);
}

void ChecksumWindow::showVerdicts()
{
    // The verdict at index i belongs to line i, so there must never be more verdicts than lines:
    // topLevelItem() returns null past the last one.
    const QList<ChecksumFile::Verdict> verdicts = ChecksumFile::verify(m_values, verifyEdit->text());
    for (qsizetype i = 0; i < verdicts.size(); ++i) {
        // Stays empty for a verdict that is neither match nor mismatch. It is written all the
        // same, which wipes what an earlier content of the field had left there.
        QString text;
        if (verdicts[i] == ChecksumFile::Verdict::Match)
            text = m_reporter.text("Checksums.matchText");
        else if (verdicts[i] == ChecksumFile::Verdict::Mismatch)
            text = m_reporter.text("Checksums.mismatchText");
        results->topLevelItem(int(i))->setText(VerdictColumn, text);
    }
}

void ChecksumWindow::copyCurrent()
{
    const QTreeWidgetItem *item = results->currentItem();
    // There is no current item when the list is empty.
    if (item)
        QApplication::clipboard()->setText(item->text(ValueColumn));
}

void ChecksumWindow::copyAll()
{
    // Built from the stored values, not from the lines, so the verdicts shown do not get into the
    // copied text.
    QApplication::clipboard()->setText(ChecksumFile::resultLines(m_values));
}

void ChecksumWindow::applyTexts()
{
    setWindowTitle(m_reporter.text("Checksums.captionText"));
    // Gives a control its tool tip and the matching accessible texts. Without a tip key both the
    // tip and the description become empty.
    auto name = [this](QWidget *control, const char *textKey, const char *tipKey) {
        const QString tip = tipKey ? m_reporter.text(tipKey) : QString();
        control->setToolTip(tip);
        control->setAccessibleDescription(tip);
        // Only push buttons show the text themselves; for the tree, the edit field and the range
        // label it serves as the accessible name alone.
        if (auto *button = qobject_cast<QPushButton *>(control))
            button->setText(m_reporter.text(textKey));
        // The ampersand marks the shortcut letter and must not be read out: "&Copy" becomes
        // "Copy".
        control->setAccessibleName(m_reporter.text(textKey).remove(QLatin1Char('&')));
    };
    name(computeButton, "Checksums.computeText", "Checksums.computeTipText");
    name(copyButton, "Checksums.copyText", "Checksums.copyTipText");
    name(copyAllButton, "Checksums.copyAllText", "Checksums.copyAllTipText");
    name(saveButton, "Checksums.saveText", "Checksums.saveTipText");
    name(results, "Checksums.resultsText", nullptr);
    name(verifyEdit, "Checksums.verifyText", "Checksums.verifyTipText");
    name(rangeLabel, "Checksums.rangeText", nullptr);
    // Keeps its ampersand, if the text has one: as the label's buddy, the verify field gets the
    // focus from that shortcut.
    verifyLabel->setText(m_reporter.text("Checksums.verifyText"));
    // The headings must stand in the order of the Column enum, which the cells are filled by.
    results->setHeaderLabels({m_reporter.text("Checksums.algorithmText"), m_reporter.text("Checksums.valueText"),
                              m_reporter.text("Checksums.verdictText")});
    // The note and the verdicts are worded texts too, so they are made again from the stored flags
    // and values.
    showNote();
    showVerdicts();
}

// What the values include that the user should know: unsaved edits, areas a rescue could
// not read (zeros in the image).
void ChecksumWindow::showNote()
{
    QStringList notes;
    if (m_unsavedEdits)
        notes << m_reporter.text("Checksums.unsavedNoteText");
    if (m_unreadBytes > 0)
        notes << m_reporter.unreadNote(m_unreadBytes);
    // Two notes take a line each. With none the label is hidden, so it takes no room in the
    // layout.
    noteLabel->setText(notes.join(QLatin1Char('\n')));
    noteLabel->setVisible(!notes.isEmpty());
}
