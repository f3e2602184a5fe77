// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDockWidget>
#include <QString>

#include "core/search/search_engine.h"
#include "core/search/search_pattern.h"
#include "core/search/strings_scan.h"
#include "features/search/results_model.h"

class SearchHost;
class QLabel;
class QPushButton;
class QTableView;

// A panel docked beside the panes that lists the results of a scan of the whole document:
// Find All's hits or Strings' runs. Selecting a row shows its bytes selected in the panes
// (on a device, in its sector); Enter or a double click goes there; Export writes the list
// as CSV. The title counts the rows and says when a scan ended before the end.
class ResultsPanel : public QDockWidget
{
    Q_OBJECT
public:
    // name: the object names' stem ("findAll": "findAllList", "findAllExport"); titleKey:
    // the catalogue key of the title, "%1" the count.
    ResultsPanel(SearchHost &host, const QString &name, const char *titleKey, QWidget *parent = nullptr);
    ~ResultsPanel() override;

    ResultsModel &model() { return *m_model; }
    QTableView *list() const { return m_list; }
    QPushButton *exportButton() const { return m_export; }

    // Every occurrence of pattern in the document, listed as the scan finds them.
    SearchEngine::FindAllResult findAll(const SearchPattern &pattern, int progressDelay = 500);
    // The runs of at least minimum printable characters in the document, or in the
    // selection when selectionOnly and something is selected.
    StringsScan::Result listStrings(StringsScan::Encoding encoding, int minimum, bool selectionOnly,
                                    int progressDelay = 500);

    // Empties the list for a scan; rows come through model(); done ends it.
    void begin(qint64 length, ResultsModel::TextKind kind);
    void done(bool complete);

    // Goes to the row's bytes; false when they could not be shown.
    bool showRow(int row);
    void exportList();
    // The texts in the language shown.
    void retranslate();

protected:
    void showEvent(QShowEvent *event) override;
    // Puts a row of controls above the list.
    void addControls(QWidget *row);
    // Reports a failed read at offset of the document.
    void reportReadFailure(const IoStatus &status, qint64 offset);
    // Says how many bytes of the scan a rescue map says were not read from the disk.

private:
    void updateTitle();
    void documentChanged();

    SearchHost &m_host;
    const char *m_titleKey;
    ResultsModel *m_model;
    QTableView *m_list;
    QPushButton *m_export;
    bool m_complete = true;
    MarkSourceHold m_marksShown; // the model is a source of the session's marks
};
