// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QList>

#include "core/structures/partition_scan.h"

class EditorSession;
class PaneView;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class Reporter;
class TForm6;

// Tools > Scan for Partitions: reads the whole document once with the progress window and
// Cancel, and lists every file system and GPT header found, with whether a table points at
// it. A row chosen opens its file system in the structure panel.
class PartitionScanWindow : public QDialog
{
    Q_OBJECT
public:
    enum Column { TypeColumn, OffsetColumn, SizeColumn, LabelColumn, TableColumn, ColumnCount };

    PartitionScanWindow(EditorSession &session, PaneView &pane, const Reporter &reporter, QWidget *owner);

    void setProgressWindow(TForm6 *window) { m_progress = window; }
    // How long the scan runs before the progress window shows (milliseconds).
    void setShowDelay(int milliseconds) { m_showDelay = milliseconds; }
    // Scans the open document and shows what it found (a cancelled scan shows what it had
    // found by then).
    void scanForPartitions();
    void retranslate();
    const QList<PartitionScan::Hit> &hits() const { return m_hits; }

signals:
    // A row was chosen: the file system at offset is to be shown in the structure panel.
    void openRequested(qint64 offset, qint64 size);

private:
    void fill();
    QString offsetText(qint64 offset) const;

    EditorSession &m_session;
    PaneView &m_pane;
    const Reporter &m_reporter;
    QWidget *m_owner;
    TForm6 *m_progress = nullptr;
    int m_showDelay = 300;
    QLabel *m_summary;
    QTreeWidget *m_results;
    QList<PartitionScan::Hit> m_hits;
    bool m_cancelled = false;
};
