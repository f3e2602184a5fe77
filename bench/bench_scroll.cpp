// Scrolling at the largest page (99 rows of 99 bytes in Hex): the time of a one-row step
// (the incremental repaint that arrow keys, the wheel and the drag timers use) next to a
// full render of the same page, each with and without painting the panes; and a held Down
// key at the bottom row, timed press by press against the 33 ms that 30 repeats a second
// leave.
#include <QApplication>
#include <QKeyEvent>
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
    std::printf("%-44s %9.3f ms %9.3f ms %9.3f ms\n", what, f.median, f.p99, f.worst);
}

// What the screen shows after a change: the three panes painted.
void paint(const BenchEditor &editor)
{
    editor.anashtek->viewport()->repaint();
    editor.hextek->viewport()->repaint();
    editor.teksti->viewport()->repaint();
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
    std::printf("%-44s %12s %12s %12s\n", "", "median", "99th", "worst");
    qint64 position = 1000;
    form.setPosition(position);
    paint(editor);
    print("one-row step down", measure(runs, [&] { form.setPosition(++position); }));
    print("one-row step up", measure(runs, [&] { form.setPosition(--position); }));
    print("full render (baseline)", measure(runs, [&] {
              form.loadPage(form.position() * form.viewState().bytesPerRow);
              form.renderFilePage();
          }));
    print("painting the three panes alone (baseline)", measure(100, [&] { paint(editor); }));
    print("one-row step down, each pane painted", measure(runs, [&] {
              form.setPosition(++position);
              paint(editor);
          }));
    print("two rows (a full render), each pane painted", measure(runs, [&] {
              position += 2;
              form.setPosition(position);
              paint(editor);
          }));

    // A held Down key at the bottom row, 30 repeats a second for five seconds, delivered
    // through the event loop as the keyboard would deliver them, with the panes painted by
    // the loop as they are on screen. A key is due every 33.3 ms of wall-clock time,
    // whatever the loop is busy with; the backlog is the number of keys due but not yet
    // handled.
    editor.hextek->setFocus();
    editor.hextek->setCaret(editor.hextek->lineStart(editor.hextek->lineCount() - 1) + 6);
    paint(editor);
    const qint64 before = form.position();
    int handled = 0;
    int paints = 0;
    QElapsedTimer clock;
    // Counts the events of one type.
    struct Counter : QObject {
        int *count;
        QEvent::Type type;
        Counter(int *c, QEvent::Type t) : count(c), type(t) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == type)
                ++*count;
            return false;
        }
    } keyCounter(&handled, QEvent::KeyPress), paintCounter(&paints, QEvent::Paint);
    editor.hextek->installEventFilter(&keyCounter);
    editor.hextek->viewport()->installEventFilter(&paintCounter);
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
    std::printf("\nheld Down at the bottom row, 30 a second for %.1f s, through the event loop:\n",
                keys / 30.0);
    std::printf("  rows scrolled %lld of %d keys, frames painted %d, caret on the bottom row: %s\n",
                form.position() - before, keys, paints,
                editor.hextek->lineOf(editor.hextek->selStart()) == editor.hextek->lineCount() - 1 ? "yes" : "no");
    if (!frameTimes.empty())
        std::printf("  a frame (keys handled, panes painted): median %.1f ms, worst %.1f ms of the 33.3 ms\n",
                    frameTimes[frameTimes.size() / 2], frameTimes.back());
    std::printf("  largest backlog of keys due but not handled: %d\n", worstBacklog);
    std::printf("  %s\n", worstBacklog <= 1 ? "never behind" : "fell behind");
    form.setModifiedMarker("kurgjo");
    return 0;
}
