// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>

// Answers the modal windows that a real user service shows, from inside the modal loop it
// runs: while it lives, each modal window of type W that shows is handed to `act`, again
// on every tick for as long as it stays open; a warning box of a file dialog's own is
// closed.
template <typename W>
class ModalAnswerer
{
public:
    explicit ModalAnswerer(const std::function<void(W *)> &act)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [act] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *window = qobject_cast<W *>(modal))
                act(window);
            else if (auto *warning = qobject_cast<QMessageBox *>(modal))
                warning->reject();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};
