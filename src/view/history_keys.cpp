// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/history_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace {

enum class HistoryKey { None, Undo, Redo };

HistoryKey historyKeyOf(const QKeyEvent *key)
{
    if (key->matches(QKeySequence::Undo))
        return HistoryKey::Undo;
    if (key->matches(QKeySequence::Redo))
        return HistoryKey::Redo;
    // Ctrl+Y is Redo on every desktop's keys here, as the Edit menu says.
    const QKeyCombination combination = key->keyCombination();
    if (combination == QKeyCombination(Qt::ControlModifier, Qt::Key_Y)
        || combination == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z))
        return HistoryKey::Redo;
    return HistoryKey::None;
}

} // namespace

HistoryKeys::HistoryKeys(Hooks hooks, QObject *parent) : QObject(parent), m_hooks(std::move(hooks)) {}

bool HistoryKeys::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !m_hooks.ownWindow || !m_hooks.ownWindow(widget->window()))
        return QObject::eventFilter(watched, event);
    // A modal window of its own (a message box over the window) keeps its keys.
    const QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != widget->window())
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const HistoryKey which = historyKeyOf(key);
    if (which == HistoryKey::None)
        return QObject::eventFilter(watched, event);
    if (type == QEvent::ShortcutOverride) {
        // Taken as the box's own key, so that the key press comes here and no window's
        // shortcut runs the command a second time.
        key->accept();
        return true;
    }
    if (which == HistoryKey::Undo && m_hooks.undo)
        m_hooks.undo();
    else if (which == HistoryKey::Redo && m_hooks.redo)
        m_hooks.redo();
    return true;
}
