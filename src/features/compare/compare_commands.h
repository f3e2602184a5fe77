// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/compare/compare_scan.h"
#include "core/compare/difference_list.h"
#include "features/compare/difference_marks.h"

class CompareWindow;
class ComparedCopy;
class DifferencesModel;
class EditorSession;
class PaneView;
class QAction;
class QMenu;
class QMenuBar;
class QTimer;
class QWidget;
class Reporter;
class TForm6;

// Tools > Compare With... and Compare With Drive...: the open document against a second
// file or device opened for reading alone, byte x of the one against byte x + shift of the
// other. The compare runs a few chunks at a time with the progress window and its Cancel,
// filling the differences panel as it goes; its ranges are marks on the open document's
// bytes. Next and Previous Difference walk them from the caret, wrapping as Find does; Copy
// Across writes the second's bytes of a range over the open document as one step of the
// history. An edit of the open document compares its bytes again.
class CompareCommands : public QObject
{
    Q_OBJECT
public:
    // chooseDrive: the drive list; the kernel name of the device chosen, empty when none.
    // showSector: a device's sector with that number brought into memory and shown.
    CompareCommands(QMenuBar *bar, QAction *before, EditorSession &session, PaneView &view, const Reporter &reporter,
                    QWidget *window, std::function<QString()> chooseDrive,
                    std::function<bool(quint64 sector)> showSector, QObject *parent = nullptr);
    ~CompareCommands() override;

    void setProgressWindow(TForm6 *progress);
    // Chunks compared between two looks at the window's events.
    void setChunksPerStep(int chunks) { m_chunksPerStep = std::max(1, chunks); }

    // The menu commands.
    void compareWith();
    void compareWithDrive();
    void nextDifference();
    void previousDifference();
    // Compares the open document with the file or device at path (name: a device's).
    bool compareWithPath(const QString &path, const QString &name = {});
    // Compare (again) with the shift in the box.
    void start();
    // Copies the chosen difference (or the main page's selection) from the second document.
    void copyAcross();
    void exportCsv();

    CompareWindow *window() const { return m_window; }
    const CompareScan *scan() const { return m_scan.get(); }
    bool running() const;

    QAction *toolsMenu; // the Tools menu's own action
    QAction *compareWithm;
    QAction *compareWithDrivem;
    QAction *nextDifferencem;
    QAction *previousDifferencem;

private:
    void stop();
    void step();
    void ended();
    void showStatus();
    void retranslate();
    void updateCommands();
    void choose(qsizetype index);
    void bytesChanged(qint64 offset, qint64 length);
    CompareScan::Setup setup(qint64 shift) const;
    // The first's scan-space offset of the editable byte 0.
    qint64 origin() const;
    QByteArray bytesOf(bool second, qint64 offset, qint64 length) const;
    void closeCompare();
    void listChanged(bool grownOnly);

    QMenu *m_menu;
    EditorSession &m_session;
    PaneView &m_view;
    const Reporter &m_reporter;
    QWidget *m_owner;
    std::function<QString()> m_chooseDrive;
    std::function<bool(quint64)> m_showSector;
    TForm6 *m_progress = nullptr;
    CompareWindow *m_window;
    DifferencesModel *m_model;
    QTimer *m_timer;
    int m_chunksPerStep = 4;
    std::unique_ptr<ComparedCopy> m_copy;
    std::unique_ptr<CompareScan> m_scan;
    DifferenceMarks m_marks;
    MarkSourceHold m_marksShown; // the differences are a source of the session's marks
    std::optional<qsizetype> m_chosen;
};
