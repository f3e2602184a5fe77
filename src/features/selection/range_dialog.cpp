// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/selection/range_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/session/reporter.h"

// Asks for a range as a start plus either an end or a length, and signals when the user confirms
// it. One field serves for both the end and the length, and the radio buttons say how its number
// is meant. The constructor lays out the controls and finishes with applyTexts(), which fills in
// the wording from the reporter. Nothing is parsed or checked here: the text goes unread until a
// receiver of rangeChosen looks at it.
RangeDialog::RangeDialog(const Reporter &reporter) : m_reporter(reporter)
{
    setObjectName(QStringLiteral("SelectRange"));
    auto *grid = new QGridLayout(this);
    startLabel = new QLabel(this);
    startEdit = new QLineEdit(this);
    startEdit->setObjectName(QStringLiteral("startEdit"));
    // The buddy lets a mnemonic in the label's text move the focus to the start field.
    startLabel->setBuddy(startEdit);
    endChoice = new QRadioButton(this);
    endChoice->setObjectName(QStringLiteral("endChoice"));
    // One choice is checked from the start, so the second number has a meaning even if the user
    // touches neither button.
    endChoice->setChecked(true);
    lengthChoice = new QRadioButton(this);
    lengthChoice->setObjectName(QStringLiteral("lengthChoice"));
    endEdit = new QLineEdit(this);
    endEdit->setObjectName(QStringLiteral("endEdit"));
    okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    grid->addWidget(startLabel, 0, 0);
    grid->addWidget(startEdit, 0, 1, 1, 2);
    grid->addWidget(endChoice, 1, 0);
    grid->addWidget(lengthChoice, 1, 1);
    // Spans all three columns, as it belongs to both choices above it.
    grid->addWidget(endEdit, 2, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    grid->addLayout(buttons, 3, 0, 1, 3);
    setTabOrder(startEdit, endChoice);
    setTabOrder(endChoice, lengthChoice);
    setTabOrder(lengthChoice, endEdit);
    setTabOrder(endEdit, okButton);
    setTabOrder(okButton, cancelButton);
    // The signal does not close the dialog; only Cancel does so from here.
    connect(okButton, &QPushButton::clicked, this, &RangeDialog::rangeChosen);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    applyTexts();
}

void RangeDialog::applyTexts()
{
    setWindowTitle(m_reporter.text("Selection.rangeCaptionText"));
    startLabel->setText(m_reporter.text("Selection.startText"));
    endChoice->setText(m_reporter.text("Selection.endText"));
    lengthChoice->setText(m_reporter.text("Selection.lengthText"));
    okButton->setText(m_reporter.text("Selection.okText"));
    cancelButton->setText(m_reporter.text("Selection.cancelText"));
    const QString tip = m_reporter.text("Selection.numberTipText");
    for (QWidget *control : std::initializer_list<QWidget *>{startEdit, endEdit}) {
        control->setToolTip(tip);
        control->setAccessibleDescription(tip);
    }
    // Taken from the label, so its text must be set first.
    startEdit->setAccessibleName(startLabel->text().remove(QLatin1Char('&')));
    // The shared field is named after the choice checked at the time of this call; during
    // construction that is the end.
    endEdit->setAccessibleName((lengthChoice->isChecked() ? lengthChoice : endChoice)->text().remove(QLatin1Char('&')));
    // The list holds plain widgets, which have no text(), hence the cast; all four are buttons, so
    // it does not yield null.
    for (QWidget *control : std::initializer_list<QWidget *>{endChoice, lengthChoice, okButton, cancelButton})
        control->setAccessibleName(qobject_cast<QAbstractButton *>(control)->text().remove(QLatin1Char('&')));
}
