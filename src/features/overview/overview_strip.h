// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/overview/overview_scan.h"
#include "platform/fd_io.h"

class EditorSession;
class MessageCatalogue;
class QTimer;

// The whole document at a glance, in a narrow strip laid over the right edge of the scroll
// bar's groove (the page keeps its widths): each line of the strip stands for a slice of
// the document and shows what it holds (zeros, text, binary, dense data) by colour, and the
// marks the features put on its bytes (bookmarks, unreadable areas, hits, differences) as
// a tick. A click goes to the slice; the tooltip says what it holds.
//
// A file is looked at in the background through a descriptor of the strip's own, a moment
// after it opens so that its first page comes first; the bytes the user changes are looked
// at again as they change. A device is not read in the background (a failing disk must not
// be read behind its user's back): its strip shows the marks alone.
class OverviewStrip : public QWidget
{
    Q_OBJECT
public:
    // scrollBar: the strip's place follows its groove. jump: shows the byte at an offset of
    // the document's scan space.
    OverviewStrip(EditorSession &session, const MessageCatalogue &texts, QWidget *scrollBar,
                  std::function<void(qint64 offset)> jump);
    ~OverviewStrip() override;

    // The language changed: the tooltip and the accessible texts speak it.
    void languageChanged();
    // What the slices hold so far (for the tests and the benchmark: Unknown until looked at).
    const std::vector<SliceClass> &slices() const { return m_slices; }
    // The look under way has ended (or none was begun).
    bool lookFinished() const { return !m_worker.joinable() || m_finished.load(); }
    // Ms after a document opens before it is looked at.
    int startDelay = 300;

signals:
    // Every slice of the document has been looked at.
    void lookDone();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void follow();
    void documentChanged();
    void bytesChanged(qint64 offset, qint64 length);
    void startLook();
    void stopLook();
    void takeFound();
    qint64 documentSize() const;
    // The scan-space span that line y of the strip stands for.
    std::pair<qint64, qint64> spanOfLine(int y) const;
    QString describe(int y) const;

    EditorSession &m_session;
    const MessageCatalogue &m_texts;
    QWidget *m_scrollBar;
    std::function<void(qint64)> m_jump;
    QTimer *m_start;

    std::vector<SliceClass> m_slices;
    qint64 m_size = 0;
    std::thread m_worker;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    UniqueFd m_fd; // the look's own descriptor of what the document reads
    // What the worker found and the window has not taken yet, under m_lock.
    std::mutex m_lock;
    std::vector<std::pair<qint64, SliceClass>> m_found;
    bool m_takePosted = false;
};
