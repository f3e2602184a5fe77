// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include "core/search/search_engine.h"

class TForm6;
class QWidget;

// A scan of a file that may take long (a search, Replace All, skip-zero). Once it has run for showDelay
// milliseconds the progress window shows, beside owner, with the bytes done; between
// chunks the window keeps handling events, its Cancel stops the run, and input to every
// other window is held back until the run ends.
class LongRun : public QObject
{
    Q_OBJECT
public:
    LongRun(TForm6 *progressWindow, QWidget *owner, QString caption, int showDelay);
    ~LongRun() override;

    // The engine's progress callback: false once the user has cancelled.
    SearchEngine::Progress progress();
    bool cancelled() const { return m_cancelled; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool step(qint64 done, qint64 total);

    TForm6 *m_window;
    QWidget *m_owner;
    QString m_caption;
    int m_showDelay;
    QElapsedTimer m_clock;
    bool m_shown = false;
    bool m_cancelled = false;
};
