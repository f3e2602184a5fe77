// SPDX-License-Identifier: GPL-3.0-or-later
// Time of a full page render in each base, for the designed window and for the largest
// page a 3840 x 2160 screen holds: the renderer and filling the three panes, then the same
// with the panes painted as the event loop paints them; next to the time of building the
// same page text alone and of painting the three panes alone, in the same run.
#include <QApplication>
#include <QComboBox>
#include <cstdio>

#include "core/page/renderer.h"
#include "app/tform1.h"
#include "bench_support.h"

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    BenchEditor editor;
    TForm1 &form = editor.form;
    if (!editor.openPatternFile(QStringLiteral("render.bin"), 1 << 20))
        return 1;

    struct Window {
        const char *name;
        int width;
        int height;
    };
    const Window windows[] = {{"designed window 888 x 554", 888, 554},
                              {"3840 x 2160 screen", 3840, 2160}};
    const char *bases[] = {"Hex", "Decimal", "Octal", "Binary"}; // in the order of the base list
    std::printf("%-26s %-8s %9s %14s %14s %14s %14s\n", "window", "base", "page", "full render", "painted",
                "text alone", "paint alone");
    PaneEdit *panes[] = {editor.anashtek, editor.hextek, editor.teksti};
    for (const Window &window : windows) {
        resizeToLayout(form, window.width, window.height);
        for (const char *const &base : bases) {
            form.ndryshimicChange(int(&base - bases));
            form.setPosition(100);
            const double full = medianMicroseconds(200, [&] {
                form.loadPage(form.position() * form.viewState().bytesPerRow);
                form.renderFilePage();
            });
            const double painted = medianMicroseconds(200, [&] {
                form.loadPage(form.position() * form.viewState().bytesPerRow);
                form.renderFilePage();
                QApplication::sendPostedEvents();
            });
            const double paintAlone = medianMicroseconds(200, [&] {
                for (PaneEdit *pane : panes)
                    pane->viewport()->repaint();
            });
            const qint64 first = form.position() * form.viewState().bytesPerRow;
            QByteArray chars(form.viewState().pageSize, '\0');
            const double text = medianMicroseconds(200, [&] {
                const Renderer::PageText page = Renderer::renderPage(
                    form.pageBuffer().bytes.constData(), form.viewState().pageSize, form.viewState().bytesPerRow,
                    form.base(), form.offsetRadix(), first, chars.data(), true);
                if (page.rows == 0)
                    std::abort();
            });
            std::printf("%-26s %-8s %4d x %-3d %11.3f ms %11.3f ms %11.3f ms %11.3f ms\n", window.name, base,
                        form.viewState().bytesPerRow, form.viewState().rowsPerPage, full / 1000.0,
                        painted / 1000.0, text / 1000.0, paintAlone / 1000.0);
        }
    }
    std::printf("targets (full render, not painted): under 1 ms for the designed window, under 10 ms for 3840 x 2160\n");
    form.setModifiedMarker({});
    form.close();
    return 0;
}
