// SPDX-License-Identifier: GPL-3.0-or-later
// Time of the data inspector's update for a caret move (reading the 16 bytes at the caret,
// decoding every row and filling the panel's boxes), next to reading the 16 bytes alone
// and decoding them alone, and the update's cost while the panel is hidden.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <cstdio>

#include "app/tform1.h"
#include "bench_support.h"
#include "core/inspector/data_decoding.h"
#include "features/inspector/data_inspector.h"
#include "view/pane_view.h"

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    BenchEditor editor;
    TForm1 &form = editor.form;
    form.setViewSettingsFolder(editor.dir.path());
    if (!editor.openPatternFile(QStringLiteral("inspect.bin"), 1 << 20))
        return 1;
    form.show();
    DataInspector *inspector = form.dataInspector();
    QAction *item = form.findChild<QAction *>(QStringLiteral("dataInspectorm"));
    const Document *document = form.session().document();

    // Caret offsets spread over the file, one per run.
    qint64 next = 0;
    auto caret = [&next] { return next = (next + 104729) % ((1 << 20) - 16); };
    char buffer[16];
    const double readAlone = medianMicroseconds(2000, [&] {
        if (!document->read(caret(), buffer, 16).ok())
            std::abort();
    });
    const QByteArray bytes(buffer, 16);
    const double decodeAlone = medianMicroseconds(2000, [&] {
        if (DataDecoding::decodeAll(bytes, false).size() != DataDecoding::RowCount)
            std::abort();
    });
    form.pageView().showSelected(0, 0, 0);
    const double hidden = medianMicroseconds(2000, [&] { inspector->refresh(); });
    item->trigger();
    QApplication::processEvents();
    if (!form.findChild<QDockWidget *>(QStringLiteral("dataInspector"))->isVisible())
        return 1;
    const double shown = medianMicroseconds(2000, [&] {
        const qint64 at = caret();
        form.paneView().setSelectionEnds({at, at}); // as a key or a click puts it; the panel follows
    });
    std::printf("%-44s %10.4f ms\n", "read the 16 bytes at the caret alone", readAlone / 1000.0);
    std::printf("%-44s %10.4f ms\n", "decode every row alone", decodeAlone / 1000.0);
    std::printf("%-44s %10.4f ms\n", "panel update for a caret move, shown", shown / 1000.0);
    std::printf("%-44s %10.4f ms\n", "panel update for a caret move, hidden", hidden / 1000.0);
    std::printf("target: the shown panel's update under 0.1 ms\n");
    form.setModifiedMarker({});
    form.close();
    return 0;
}
