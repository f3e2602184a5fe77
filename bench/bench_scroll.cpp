// SPDX-License-Identifier: GPL-3.0-or-later
// Scrolling at the largest page (99 rows of 99 bytes in Hex): the time of a one-row step
// (the incremental repaint that arrow keys, the wheel and the drag timers use), painted as
// the event loop paints it, next to a full render of the same page and to painting the
// three panes whole in the same run; and a held Down key at the bottom row, timed press
// by press against the 33 ms that 30 repeats a second leave, next to a check that the
// view moved one row for every key.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTextCursor>
#include <QTimer>
#include <cstdio>

#include "view/pane_edit.h"
#include "app/tform1.h"
#include "bench_support.h"

namespace {

struct Figures {
    double median = 0;
    double p99 = 0;
    double worst = 0;
};

// The median, the 99th percentile and the worst of `runs` calls of work, in milliseconds.
Figures measure(int runs, const std::function<void()> &work)
{
    const std::vector<double> times = sortedNanoseconds(runs, work);
    return {times[times.size() / 2] / 1e6,
            times[std::min(times.size() - 1, times.size() * 99 / 100)] / 1e6, times.back() / 1e6};
}

void print(const char *what, const Figures &f)
{
    std::printf("%-48s %9.3f ms %9.3f ms %9.3f ms\n", what, f.median, f.p99, f.worst);
}

// The three panes painted whole, as after an uncovering of the window.
void paintWhole(const BenchEditor &editor)
{
    editor.anashtek->viewport()->repaint();
    editor.hextek->viewport()->repaint();
    editor.teksti->viewport()->repaint();
}

// What the screen shows after a change: whatever the change left to paint is painted and
// handed to the window system, as the event loop does it next.
void paintPending()
{
    QApplication::sendPostedEvents();
}

// Counts the events of one type that reach the objects it filters, and for paint events
// the pixels they ask to paint.
struct Counter : QObject {
    int *count;
    QEvent::Type type;
    qint64 pixels = 0;
    Counter(int *c, QEvent::Type t) : count(c), type(t) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == type) {
            ++*count;
            if (type == QEvent::Paint) {
                for (const QRect &r : static_cast<QPaintEvent *>(e)->region())
                    pixels += qint64(r.width()) * r.height();
            }
        }
        return false;
    }
};

// A click of the left button at point of the pane, as the mouse gives it.
void click(PaneEdit *pane, QPoint point)
{
    const QPointF local(point);
    const QPointF global(pane->viewport()->mapToGlobal(point));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pane->viewport(), &release);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    BenchEditor editor;
    TForm1 &form = editor.form;
    resizeToLayout(form, 3760, 1900);
    if (!editor.openPatternFile(QStringLiteral("scroll.bin"), 8 << 20))
        return 1;
    std::printf("page: %d rows of %d bytes (Hex), file of %lld bytes\n\n", form.viewState().rowsPerPage,
                form.viewState().bytesPerRow, form.documentState().size());
    if (form.viewState().bytesPerRow != 99 || form.viewState().rowsPerPage != 99)
        std::printf("(the window did not reach the largest page)\n\n");

    const int runs = 400;
    int paints = 0;
    Counter paintCounter(&paints, QEvent::Paint);
    for (PaneEdit *pane : {editor.anashtek, editor.hextek, editor.teksti})
        pane->viewport()->installEventFilter(&paintCounter);
    std::printf("%-48s %12s %12s %12s\n", "", "median", "99th", "worst");
    qint64 position = 1000;
    form.setPosition(position);
    paintPending();
    print("one-row step down, not painted", measure(runs, [&] { form.setPosition(++position); }));
    print("one-row step up, not painted", measure(runs, [&] { form.setPosition(--position); }));
    print("full render, not painted", measure(runs, [&] {
              form.loadPage(form.position() * form.viewState().bytesPerRow);
              form.renderFilePage();
          }));
    paintPending();
    print("painting the three panes whole (baseline)", measure(100, [&] { paintWhole(editor); }));
    print("two rows (a full render), painted (baseline)", measure(runs, [&] {
              position += 2;
              form.setPosition(position);
              paintPending();
          }));
    paints = 0;
    paintCounter.pixels = 0;
    const Figures down = measure(runs, [&] {
        form.setPosition(++position);
        paintPending();
    });
    const int downPaints = paints;
    const qint64 downPixels = paintCounter.pixels;
    print("one-row step down, painted", down);
    paints = 0;
    paintCounter.pixels = 0;
    const Figures up = measure(runs, [&] {
        form.setPosition(--position);
        paintPending();
    });
    const int upPaints = paints;
    const qint64 upPixels = paintCounter.pixels;
    print("one-row step up, painted", up);
    qint64 panePixels = 0;
    for (PaneEdit *pane : {editor.anashtek, editor.hextek, editor.teksti})
        panePixels += qint64(pane->viewport()->width()) * pane->viewport()->height();
    std::printf("  (a step painted %.1f %% of the panes' pixels down, %.1f %% up, in %.1f and %.1f paint events)\n",
                100.0 * double(downPixels) / double(runs) / double(panePixels),
                100.0 * double(upPixels) / double(runs) / double(panePixels), double(downPaints) / runs,
                double(upPaints) / runs);
    std::printf("  target: a painted step under 8 ms, the 99th percentile (worst of 100) under 16 ms\n");

    // A held Down key at the bottom row, 30 repeats a second for five seconds, delivered
    // through the event loop as the keyboard would deliver them, with the panes painted by
    // the loop as they are on screen. A key is due every 33.3 ms of wall-clock time,
    // whatever the loop is busy with; the backlog is the number of keys due but not yet
    // handled. The caret goes onto the bottom row as the user puts it there: by a click on
    // its third byte.
    paintPending();
    const int bottom = editor.hextek->lineCount() - 1;
    QTextCursor third = editor.hextek->textCursor();
    third.setPosition(editor.hextek->lineStart(bottom) + 6);
    click(editor.hextek, editor.hextek->cursorRect(third).center() + QPoint(2, 0));
    editor.hextek->setFocus();
    paintPending();
    const qint64 before = form.position();
    const qint64 caretBefore = form.viewState().caretOffset;
    const int bpr = form.viewState().bytesPerRow;
    int handled = 0;
    paints = 0;
    QElapsedTimer clock;
    Counter keyCounter(&handled, QEvent::KeyPress);
    editor.hextek->installEventFilter(&keyCounter);
    const int keys = 150;
    int sent = 0;
    int worstBacklog = 0;
    clock.start();
    QTimer keyboard;
    keyboard.setInterval(1);
    QObject::connect(&keyboard, &QTimer::timeout, [&] {
        worstBacklog = std::max(worstBacklog, sent - handled);
        const int due = std::min(keys, int(clock.nsecsElapsed() / (1e9 / 30)) + 1);
        for (; sent < due; ++sent) {
            QApplication::postEvent(editor.hextek, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
            QApplication::postEvent(editor.hextek, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier));
        }
        if (sent == keys)
            keyboard.stop();
    });
    keyboard.start();
    std::vector<double> frameTimes;
    while (handled < keys || keyboard.isActive()) {
        const int paintsBefore = paints;
        const qint64 start = clock.nsecsElapsed();
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (paints != paintsBefore)
            frameTimes.push_back((clock.nsecsElapsed() - start) / 1e6);
    }
    std::sort(frameTimes.begin(), frameTimes.end());
    const qint64 rows = form.position() - before;
    const qint64 caretRows = (form.viewState().caretOffset - caretBefore) / bpr;
    const bool onBottom = editor.hextek->lineOf(editor.hextek->selStart()) == editor.hextek->lineCount() - 1;
    const bool moved = rows == keys && caretRows == keys && onBottom;
    std::printf("\nheld Down at the bottom row, 30 a second for %.1f s, through the event loop:\n",
                keys / 30.0);
    std::printf("  the view moved %lld rows and the caret %lld rows for %d keys, the caret on the bottom row: %s\n",
                static_cast<long long>(rows), static_cast<long long>(caretRows), keys, onBottom ? "yes" : "no");
    std::printf("  %s\n", moved ? "as the keys asked" : "WRONG: not as the keys asked");
    std::printf("  frames painted %d\n", paints);
    if (!frameTimes.empty())
        std::printf("  a frame (keys handled, panes painted): median %.1f ms, worst %.1f ms of the 33.3 ms\n",
                    frameTimes[frameTimes.size() / 2], frameTimes.back());
    std::printf("  largest backlog of keys due but not handled: %d\n", worstBacklog);
    std::printf("  %s\n", !moved ? "(timing void: the view did not move as asked)"
                                  : worstBacklog <= 1 ? "never behind" : "fell behind");
    form.setModifiedMarker("kurgjo");
    return moved ? 0 : 1;
}
