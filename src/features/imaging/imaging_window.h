// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "core/rescue/device_imager.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class Reporter;

// The progress window of Save Device Image: bytes rescued, bad areas and bytes, the read
// rate and the time left, the number of retries of the bad sectors (which may change while
// the copy runs, until the retries begin) and Cancel. Modeless: the main window stays usable.
class ImagingWindow : public QDialog
{
    Q_OBJECT
public:
    ImagingWindow(const Reporter &reporter, QWidget *parent);

    // Words the window in the language in force for a copy of deviceName.
    void start(const QString &deviceName);
    // Shows where the copy stands; rate in bytes a second (0: not known yet).
    void showProgress(const ImagingSnapshot &snapshot, double rate);
    int retries() const;

    QLabel *rescuedLabel;
    QLabel *badLabel;
    QLabel *rateLabel;
    QLabel *timeLeftLabel;
    QLabel *retriesLabel;
    QSpinBox *retriesBox;
    QProgressBar *bar;
    QPushButton *cancelButton;

signals:
    void cancelRequested();
    void retriesChanged(int retries);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    const Reporter &m_reporter;
};
