// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/long_run.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "view/tform6.h"

LongRun::LongRun(TForm6 *progressWindow, QWidget *owner, QString caption, int showDelay)
    : m_window(progressWindow), m_owner(owner), m_caption(std::move(caption)), m_showDelay(showDelay)
{
    // The delay counts from construction, not from the first progress call.
    m_clock.start();
    if (m_window)
        connect(m_window, &TForm6::stopRequested, this, [this] { m_cancelled = true; });
}

LongRun::~LongRun()
{
    if (m_shown) {
        qApp->removeEventFilter(this);
        m_window->hide();
    }
}

SearchEngine::Progress LongRun::progress()
{
    // The callback captures this object, so it must not be called after the run is destroyed.
    return [this](qint64 done, qint64 total) { return step(done, total); };
}

bool LongRun::step(qint64 done, qint64 total)
{
    if (!m_window)
        return true;
    if (!m_shown) {
        // Until the delay has passed no events are handled here, so a short run cannot be
        // cancelled.
        if (m_clock.elapsed() < m_showDelay)
            return true;
        m_shown = true;
        qApp->installEventFilter(this);
        // A negative count becomes 0; cast directly to quint64, -1 would be a huge number.
        m_window->setMaximum(quint64(std::max<qint64>(total, 0)));
        m_window->showBeside(m_owner);
    }
    m_window->setPosition(quint64(std::max<qint64>(done, 0)));
    m_window->setWindowTitle(m_caption + QString::number(done));
    // Delivers a pending click on Cancel, which sets m_cancelled, so the flag is read afterwards.
    QApplication::processEvents();
    return !m_cancelled;
}

bool LongRun::eventFilter(QObject *watched, QEvent *event)
{
    // While the run goes on, only the progress window takes input: a command or a close
    // elsewhere would act on the document under the run.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Close: {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == m_window)
            return false;
        // Objects that are not widgets, such as native window objects, keep their events, since
        // the progress window's own input passes through them. Shortcuts are held back for those
        // too, as an action can receive one.
        if (watched->isWidgetType() || event->type() == QEvent::Shortcut) {
            // A close event starts out accepted, so swallowing it without this would let the
            // window close.
            event->ignore();
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}
