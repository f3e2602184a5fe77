// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/search/strings_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

// Builds one row of controls above a result list and turns their state into a listing of printable
// runs. The constructor creates the controls, hands the row to the base panel and chains the
// keyboard order into the base's list. The controls hold the only copy of the choices, so run()
// reads them afresh each time and passes them on to listStrings().
StringsPanel::StringsPanel(SearchHost &host, QWidget *parent)
    : ResultsPanel(host, QStringLiteral("strings"), "Strings.titleText", parent)
{
    auto *row = new QWidget(this);
    stringsMinimum = new QSpinBox(row);
    stringsMinimum->setObjectName(QStringLiteral("stringsMinimum"));
    // The spin box clamps to this range, so run() cannot ask for runs shorter than 4 characters.
    stringsMinimum->setRange(4, 4096);
    stringsMinimum->setValue(4);
    stringsMinimum->setToolTip(QStringLiteral("The fewest characters a run must have to be listed"));
    stringsEncoding = new QComboBox(row);
    stringsEncoding->setObjectName(QStringLiteral("stringsEncoding"));
    // The order matters: run() tells the encodings apart by index, 1 being UTF-16LE.
    stringsEncoding->addItems({QStringLiteral("ASCII"), QStringLiteral("UTF-16LE")});
    stringsEncoding->setToolTip(QStringLiteral("How the characters are written: one byte each, or two, low byte first"));
    stringsSelection = new QCheckBox(QStringLiteral("Only the selection"), row);
    stringsSelection->setObjectName(QStringLiteral("stringsSelection"));
    stringsSelection->setToolTip(QStringLiteral("List the runs inside the selected bytes only"));
    stringsRun = new QPushButton(QStringLiteral("List"), row);
    stringsRun->setObjectName(QStringLiteral("stringsRun"));
    stringsRun->setToolTip(QStringLiteral("List the runs of printable characters again with these choices"));
    for (QWidget *control : std::initializer_list<QWidget *>{stringsMinimum, stringsEncoding, stringsSelection, stringsRun})
        control->setAccessibleDescription(control->toolTip());
    stringsMinimum->setAccessibleName(stringsMinimum->toolTip());
    stringsEncoding->setAccessibleName(stringsEncoding->toolTip());
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stringsMinimum);
    layout->addWidget(stringsEncoding);
    layout->addWidget(stringsSelection);
    layout->addStretch();
    layout->addWidget(stringsRun);
    addControls(row);
    setTabOrder(stringsMinimum, stringsEncoding);
    setTabOrder(stringsEncoding, stringsSelection);
    setTabOrder(stringsSelection, stringsRun);
    setTabOrder(stringsRun, list());
    // The lambda drops the bool that clicked carries. Connected directly, run() would take it as a
    // progressDelay of 0 instead of its default 500.
    connect(stringsRun, &QPushButton::clicked, this, [this] { run(); });
}

StringsScan::Result StringsPanel::run(int progressDelay)
{
    // Any index other than 1, even -1 for no choice, gives ASCII.
    const auto encoding = stringsEncoding->currentIndex() == 1 ? StringsScan::Encoding::Utf16le
                                                                : StringsScan::Encoding::Ascii;
    return listStrings(encoding, stringsMinimum->value(), stringsSelection->isChecked(), progressDelay);
}
