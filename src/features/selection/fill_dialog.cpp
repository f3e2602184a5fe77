// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/selection/fill_dialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/session/reporter.h"

// Lets the user choose what a selection is filled with and announces the choice, leaving the
// filling to whoever receives the signal. The constructor builds and connects the controls without
// captions; applyTexts() then supplies all wording from the reporter. The choice itself is not
// stored apart from the radio buttons and the value field, so a receiver of fillChosen reads it
// from them.
FillDialog::FillDialog(const Reporter &reporter) : m_reporter(reporter)
{
    setObjectName(QStringLiteral("FillSelection"));
    auto *layout = new QVBoxLayout(this);
    // The three radio buttons share the dialog as parent, which makes Qt treat them as one
    // exclusive group.
    byteChoice = new QRadioButton(this);
    byteChoice->setObjectName(QStringLiteral("byteChoice"));
    byteChoice->setChecked(true);
    patternChoice = new QRadioButton(this);
    patternChoice->setObjectName(QStringLiteral("patternChoice"));
    randomChoice = new QRadioButton(this);
    randomChoice->setObjectName(QStringLiteral("randomChoice"));
    valueEdit = new QLineEdit(QStringLiteral("00"), this);
    valueEdit->setObjectName(QStringLiteral("valueEdit"));
    // toggled fires both ways: choosing random bytes disables the field, leaving that choice
    // enables it again with its text intact.
    connect(randomChoice, &QRadioButton::toggled, valueEdit, [this](bool random) { valueEdit->setEnabled(!random); });
    okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(byteChoice);
    layout->addWidget(patternChoice);
    layout->addWidget(randomChoice);
    layout->addWidget(valueEdit);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    setTabOrder(byteChoice, patternChoice);
    setTabOrder(patternChoice, randomChoice);
    setTabOrder(randomChoice, valueEdit);
    setTabOrder(valueEdit, okButton);
    setTabOrder(okButton, cancelButton);
    // OK only emits the signal and does not accept the dialog, so a refused value leaves it open
    // for correction.
    connect(okButton, &QPushButton::clicked, this, &FillDialog::fillChosen);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because it dereferences every control made above.
    applyTexts();
}

void FillDialog::applyTexts()
{
    setWindowTitle(m_reporter.text("Selection.fillCaptionText"));
    byteChoice->setText(m_reporter.text("Selection.fillByteText"));
    patternChoice->setText(m_reporter.text("Selection.fillPatternText"));
    randomChoice->setText(m_reporter.text("Selection.fillRandomText"));
    okButton->setText(m_reporter.text("Selection.okText"));
    cancelButton->setText(m_reporter.text("Selection.cancelText"));
    const QString tip = m_reporter.text("Selection.fillValueTipText");
    valueEdit->setToolTip(tip);
    valueEdit->setAccessibleDescription(tip);
    valueEdit->setAccessibleName(m_reporter.text("Selection.fillValueText"));
    // Runs after the captions are set, since the names derive from them. text() returns a copy, so
    // removing the mnemonic mark turns "&Name" into "Name" for a screen reader while the visible
    // caption keeps its shortcut.
    for (QAbstractButton *control : std::initializer_list<QAbstractButton *>{byteChoice, patternChoice, randomChoice,
                                                                            okButton, cancelButton})
        control->setAccessibleName(control->text().remove(QLatin1Char('&')));
}
