// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/imaging/imaging_window.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "core/session/reporter.h"

namespace {

// h:mm:ss, which every language reads.
QString duration(qint64 seconds)
{
    // Hours are neither padded nor limited. For 3725 seconds the parts are 3725 / 3600 = 1, 62 %
    // 60 = 2 and 3725 % 60 = 5, shown as 1:02:05.
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// Creates the widgets without their words, which start sets for each copy. The window knows
// nothing of the copy itself: it passes the user's wishes on as signals and shows the snapshots it
// is given.
ImagingWindow::ImagingWindow(const Reporter &reporter, QWidget *parent)
    : QDialog(parent)
    , rescuedLabel(new QLabel(this))
    , badLabel(new QLabel(this))
    , rateLabel(new QLabel(this))
    , timeLeftLabel(new QLabel(this))
    , retriesLabel(new QLabel(this))
    , retriesBox(new QSpinBox(this))
    , bar(new QProgressBar(this))
    , cancelButton(new QPushButton(this))
    , m_reporter(reporter)
{
    setObjectName(QStringLiteral("imagingWindow"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    rescuedLabel->setObjectName(QStringLiteral("imagingRescued"));
    badLabel->setObjectName(QStringLiteral("imagingBad"));
    rateLabel->setObjectName(QStringLiteral("imagingRate"));
    timeLeftLabel->setObjectName(QStringLiteral("imagingTimeLeft"));
    retriesLabel->setObjectName(QStringLiteral("imagingRetriesLabel"));
    retriesBox->setObjectName(QStringLiteral("imagingRetries"));
    retriesBox->setRange(0, 99);
    retriesLabel->setBuddy(retriesBox);
    bar->setObjectName(QStringLiteral("imagingBar"));
    // Thousandths of the whole, because the bar counts in int and the byte counts of a device can
    // exceed that.
    bar->setRange(0, 1000);
    bar->setTextVisible(false);
    cancelButton->setObjectName(QStringLiteral("imagingCancel"));
    cancelButton->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    for (QLabel *label : {rescuedLabel, badLabel, rateLabel, timeLeftLabel}) {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        layout->addWidget(label);
    }
    auto *retriesRow = new QHBoxLayout;
    retriesRow->addWidget(retriesLabel);
    retriesRow->addWidget(retriesBox);
    retriesRow->addStretch();
    layout->addLayout(retriesRow);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    setMinimumWidth(380);
    setTabOrder(retriesBox, cancelButton);

    connect(cancelButton, &QPushButton::clicked, this, &ImagingWindow::cancelRequested);
    connect(retriesBox, &QSpinBox::valueChanged, this, &ImagingWindow::retriesChanged);
}

void ImagingWindow::start(const QString &deviceName)
{
    setWindowTitle(m_reporter.text("Imaging.captionText").arg(deviceName));
    retriesLabel->setText(m_reporter.text("Imaging.retriesText"));
    retriesBox->setAccessibleName(m_reporter.text("Imaging.retriesText"));
    cancelButton->setText(m_reporter.text("services.cancelText"));
    cancelButton->setAccessibleName(cancelButton->text());
    // The cancel of an earlier copy leaves the button disabled.
    cancelButton->setEnabled(true);
    bar->setAccessibleName(m_reporter.text("Imaging.triedText"));
    // Clears the figures of the copy before, as the same window serves them all.
    showProgress(ImagingSnapshot{}, 0);
}

void ImagingWindow::showProgress(const ImagingSnapshot &s, double rate)
{
    rescuedLabel->setText(m_reporter.text("Imaging.rescuedText").arg(s.rescued).arg(s.total));
    badLabel->setText(m_reporter.text("Imaging.badText").arg(s.badAreas).arg(s.badBytes));
    rateLabel->setText(m_reporter.text("Imaging.rateText").arg(rate / 1e6, 0, 'f', 1));
    // Rounded up, so that a last fraction of a second does not read as none: 10,000,000 bytes
    // pending at 3,000,000 a second take 3.3 seconds and show as 0:00:04. An unknown rate shows a
    // dash and avoids dividing by zero.
    const QString left = rate > 0 ? duration(qint64(std::ceil(double(s.pending) / rate))) : QStringLiteral("-");
    timeLeftLabel->setText(m_reporter.text("Imaging.timeLeftText").arg(left));
    for (QLabel *label : {rescuedLabel, badLabel, rateLabel, timeLeftLabel})
        label->setAccessibleName(label->text());
    // Counts the bytes tried, not those rescued, so the bar also moves on over bad sectors: 500
    // pending of 2000 gives 750. A total of zero leaves it empty.
    bar->setValue(s.total > 0 ? int(1000.0 * double(s.total - s.pending) / double(s.total)) : 0);
}

int ImagingWindow::retries() const
{
    return retriesBox->value();
}

void ImagingWindow::closeEvent(QCloseEvent *event)
{
    // Closing is cancelling: the copy stops with its map written, and the summary says so.
    emit cancelRequested();
    // The window stays open while the copy winds down; ImagingCommands::finish hides it.
    event->ignore();
}

void ImagingWindow::reject()
{
    // Escape comes here and not through closeEvent. The base class is not called, as it would hide
    // the window while the copy still runs.
    emit cancelRequested();
}
