// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <functional>

#include "core/goto/goto_rules.h"

class EditorSession;
class PageView;
class QEvent;
class QLineEdit;
class Reporter;
class TForm6;
class QWidget;

// Goto and skip-zero over the page on screen: the goto box (lower case, the radix's digits
// only, Enter goes), Goto from the start, forwards, backwards and from the end, and the
// skip over the zero bytes at the caret.
class GotoCommands : public QObject
{
    Q_OBJECT
public:
    // deviceSkipZero: skip-zero while a device is open, which walks its sectors.
    GotoCommands(QLineEdit *gotoBox, EditorSession &session, PageView &view, const Reporter &reporter,
                 std::function<void()> deviceSkipZero, QObject *parent = nullptr);

    void run(GotoRules::Command command);
    // Ctrl+G: Goto from the start, or the goto box when it holds no number.
    void gotoOrFocusBox();
    // F2. Over a file, a look that lasts beyond progressDelay milliseconds shows the
    // progress window beside owner, whose Cancel stops it.
    void skipZero();
    void setProgressWindow(TForm6 *window, QWidget *owner) { m_progress = window; m_owner = owner; }
    int progressDelay = 500;
    // The goto box's key filter, last key and click; true when the event was handled.
    bool boxEvent(QEvent *event);

private:
    GotoRules::View gotoView() const;
    void refuse();

    QLineEdit *m_box;
    EditorSession &m_session;
    PageView &m_view;
    const Reporter &m_reporter;
    std::function<void()> m_deviceSkipZero;
    int m_lastKey = 0;
    TForm6 *m_progress = nullptr;
    QWidget *m_owner = nullptr;
};
