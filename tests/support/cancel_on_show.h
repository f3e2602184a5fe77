// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QEvent>
#include <QObject>
#include <QPushButton>
#include <functional>

#include "view/tform6.h"

// Presses Cancel in the progress window as soon as it shows, the way the user stops a run.
class CancelOnShow : public QObject
{
public:
    explicit CancelOnShow(TForm6 *window) : m_window(window) { m_window->installEventFilter(this); }
    ~CancelOnShow() override { m_window->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show) {
            ++shown;
            m_window->Button1->click();
        }
        return false;
    }

private:
    TForm6 *m_window;
};

// Runs start, which begins a long run, with Cancel clicked as soon as the progress window
// shows: whether it showed, and went with the click.
inline bool cancelledOnceShown(TForm6 *progress, const std::function<void()> &start)
{
    const CancelOnShow cancel(progress);
    start();
    return cancel.shown > 0 && !progress->isVisible();
}
