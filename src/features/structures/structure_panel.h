// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QTreeWidget>
#include <QWidget>
#include <vector>

#include "core/structures/disk_structures.h"

class EditorSession;
class PaneView;
class QLabel;
class QPushButton;
class QTreeWidgetItem;
class Reporter;

// The panel's tree, which tells whether a field's editor is open.
class FieldTree : public QTreeWidget
{
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;
    bool editing() const { return state() == QAbstractItemView::EditingState; }
};

// The partition tables and file system headers of the open document as a tree of
// structures and their fields. Selecting a field selects its bytes in the panes; the caret
// on a field's bytes selects the field. A value or bytes typed into a field are written
// through the session as one step; Fix Checksums writes the GPT CRC-32s that do not match.
// It reads nothing while hidden.
class StructurePanel : public QWidget
{
    Q_OBJECT
public:
    enum Column { NameColumn, OffsetColumn, SizeColumn, BytesColumn, ValueColumn, MeaningColumn, ColumnCount };

    StructurePanel(EditorSession &session, PaneView &pane, const Reporter &reporter, QWidget *parent = nullptr);

    // Decodes the document again and shows it (nothing while hidden).
    void refresh();
    // The column headings and the summary in the language in force.
    void retranslate();
    // Recomputes the GPT CRC-32s and writes those that differ, after asking.
    void fixChecksums();
    // Decodes the file system at offset too (one a scan found that no table points at) and
    // chooses its first structure in the tree.
    void showFileSystemAt(qint64 offset);
    // The tree, for the window that places the panel.
    QTreeWidget *tree() const { return m_tree; }

signals:
    // A field of a device lies in another sector than the one in memory: the window shows
    // the sector holding offset of the device (after the question about unsaved changes).
    void sectorWanted(qint64 offset);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void readMap();
    void fill();
    QTreeWidgetItem *addField(QTreeWidgetItem *parent, const Structures::Field &field);
    void fieldChosen(QTreeWidgetItem *item);
    void caretMoved(qint64 offset);
    void edited(QTreeWidgetItem *item, int column);
    void warn(const QString &text);
    QString problemText(const Structures::Problem &problem) const;
    QString offsetText(qint64 offset) const;
    // The editable offset of a disk offset (a device's sector in memory), or -1.
    qint64 editableOffset(qint64 diskOffset, qint64 length) const;
    QString itemPath(const QTreeWidgetItem *item) const;

    EditorSession &m_session;
    PaneView &m_pane;
    const Reporter &m_reporter;
    QLabel *m_summary;
    FieldTree *m_tree;
    QPushButton *m_fixChecksums;
    Structures::DiskMap m_map;
    QList<qint64> m_extraOffsets; // file systems found by a scan, of this document
    std::vector<Structures::Field> m_fields; // what each item shows, by the index it holds
    bool m_filling = false;
    bool m_editing = false;
    bool m_refreshWhenEdited = false; // read again once the open editor has closed
    bool m_following = false; // the tree follows the caret: no selection goes back
};
