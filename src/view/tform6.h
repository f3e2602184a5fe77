// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class PassingReader;
class QCheckBox;
class QCloseEvent;
class QProgressBar;
class QPushButton;

// The progress window shared by the long device scans (skip-zero, Find and Replace):
// a progress bar and Cancel. It is never modal. Cancel, Escape, Enter and the close box
// stop every scan that drives the window: each scan connects its timers to
// stopRequested.
class TForm6 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm6(QWidget *parent = nullptr);

    QProgressBar *ProgressBar1;
    QPushButton *Button1; // "Cancel": the window's Cancel (Escape) and default (Enter) button
    // "Go on past unreadable sectors": a device scan records a sector it cannot read and goes
    // on instead of ending there. Shown while a device scan drives the window.
    QCheckBox *goOnCheck;

    // Cancel: stops the scans and hides the window.
    void Button1Click();
    // The close box: stops the scans; the window then hides as usual.
    void FormClose(QCloseEvent *event);
    // Stops every scan that drives the window, before another starts; the window stays.
    void stopScans() { emit stopRequested(); }

    // The bar in 64-bit units (sector numbers); its minimum is 0. A range beyond an int
    // is shown scaled, while position() keeps the exact number.
    void setMaximum(quint64 maximum);
    quint64 maximum() const { return m_maximum; }
    // Kept within 0 and the maximum, as a progress bar keeps its position.
    void setPosition(quint64 position);
    quint64 position() const { return m_position; }
    // Moves the position by delta (negative towards 0), kept within the range.
    void stepBy(qint64 delta);

    // The "go on" choice shown (with room for it below Cancel) or not.
    void setGoOnOffered(bool offered);
    bool goOnPastUnreadable() const;

    // Shows the window, not modal, 300 pixels right of and below the top-left corner of
    // owner (its outer frame), above owner.
    void showBeside(QWidget *owner);

signals:
    void stopRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    // The next scan shows the "go on" choice again if it offers it.
    void hideEvent(QHideEvent *event) override;
    void reject() override;

private:
    void updateBar();
    quint64 m_maximum = 0;
    quint64 m_position = 0;
};

// While it lives, the progress window offers "Go on past unreadable sectors" to a scan of a
// device through reader: the reader follows the box from its state now, and a click of the
// user's during the scan too. For any other document it does nothing.
class GoOnOffer
{
public:
    GoOnOffer(TForm6 *window, bool device, PassingReader &reader);
    ~GoOnOffer();
    GoOnOffer(const GoOnOffer &) = delete;
    GoOnOffer &operator=(const GoOnOffer &) = delete;

private:
    TForm6 *m_window = nullptr;
    QMetaObject::Connection m_toggled;
};
