// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/structures/partition_scan_window.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/page/renderer.h"
#include "core/session/editor_session.h"
#include "core/session/reporter.h"
#include "platform/user_services.h"
#include "view/pane_view.h"
#include "view/long_run.h"
#include "view/tform6.h"

// Searches the open document for file systems and GPT headers and lists them in a tree with a
// summary line. scanForPartitions puts the confirmed hits into m_hits, and fill draws the rows
// from that list, storing in each row its index there. Activating a row turns the index back into
// an offset and a size for openRequested, so rows and list have to be renewed together. A change
// of document empties the list and hides the window.
PartitionScanWindow::PartitionScanWindow(EditorSession &session, PaneView &pane, const Reporter &reporter,
                                         QWidget *owner)
    : QDialog(owner)
    , m_session(session)
    , m_pane(pane)
    , m_reporter(reporter)
    , m_owner(owner)
    , m_summary(new QLabel(this))
    , m_results(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("partitionScan"));
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    m_summary->setObjectName(QStringLiteral("scanSummary"));
    m_results->setObjectName(QStringLiteral("scanResults"));
    m_results->setColumnCount(ColumnCount);
    m_results->setRootIsDecorated(false);
    m_results->setUniformRowHeights(true);
    layout->addWidget(m_summary);
    layout->addWidget(m_results, 1);
    resize(640, 320);
    retranslate();
    connect(m_results, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        const int index = item->data(TypeColumn, Qt::UserRole).toInt();
        // documentChanged clears m_hits but leaves the rows in the tree, so a row's index can be
        // past the end of the list until the next fill.
        if (index >= 0 && index < m_hits.size())
            emit openRequested(m_hits[index].offset, m_hits[index].size);
    });
    // What was found is of another document once one opens.
    connect(&m_session, &EditorSession::documentChanged, this, [this] {
        m_hits.clear();
        hide();
    });
}

void PartitionScanWindow::retranslate()
{
    setWindowTitle(m_reporter.text("Structures.scanTitleText"));
    m_results->setHeaderLabels({m_reporter.text("Structures.typeColumnText"), m_reporter.text("Structures.offsetColumnText"),
                                m_reporter.text("Structures.sizeColumnText"), m_reporter.text("Structures.labelColumnText"),
                                m_reporter.text("Structures.tableColumnText")});
    m_results->setAccessibleName(m_reporter.text("Structures.scanTitleText"));
    m_summary->setAccessibleName(m_reporter.text("Structures.summaryNameText"));
    // The rows and the summary hold translated words too, so they are drawn again from the hits
    // already there, without a new scan.
    fill();
}

// Uses the pane's radix at the moment of drawing; rows already drawn keep their text until the
// next fill.
QString PartitionScanWindow::offsetText(qint64 offset) const
{
    return Renderer::offsetNumber(offset, m_pane.offsetRadix());
}

void PartitionScanWindow::scanForPartitions()
{
    // isOpen is asked again because the document may be gone once the wait has ended.
    if (!m_session.isOpen() || !m_session.awaitComplete() || !m_session.isOpen()) {
        m_reporter.services().beep();
        return;
    }
    const Document *document = m_session.document();
    // The tables are read first, since the scan takes the map along with the bytes.
    const Structures::DiskMap map = Structures::readDisk(*document);

    // The progress window shows once the scan has run a moment, with the bytes done; its
    // Cancel stops the scan between chunks, and meanwhile no other window takes input.
    if (m_progress)
        m_progress->stopScans();
    PartitionScan::Result result;
    {
        // The block ends the run, and its use of the progress window, before a failure or the
        // results are shown.
        LongRun run(m_progress, m_owner, m_reporter.text("Structures.scanningText"), m_showDelay);
        result = PartitionScan::scan(document->scanReader(), document->scanSize(), map, run.progress(),
                                     document->scanDataFinder());
    }
    // The session may have closed during the run, and document must not be used after that.
    if (!m_session.isOpen())
        return;
    // Returning here leaves the hits and rows of an earlier scan in place, as m_hits is cleared
    // only further down.
    if (!result.status.ok()) {
        m_reporter.failure(Reporter::Action::Read, document->path(), result.status);
        return;
    }
    // blkid says what each file system is and its label; a hit it finds nothing at is no
    // file system after all.
    m_hits.clear();
    for (PartitionScan::Hit &hit : result.hits) {
        // Only an answer equal to false drops the hit. The call takes the hit by a reference it
        // can change, so it has to come before the copy into m_hits.
        if (PartitionScan::confirmWithBlkid(document->path(), hit) != false)
            m_hits.append(hit);
    }
    m_cancelled = result.cancelled;
    fill();
    show();
    raise();
}

// Works from m_hits and m_cancelled alone, so it can run at any time, also before the first scan.
void PartitionScanWindow::fill()
{
    m_results->clear();
    for (int i = 0; i < m_hits.size(); ++i) {
        const PartitionScan::Hit &hit = m_hits[i];
        auto *item = new QTreeWidgetItem(m_results);
        item->setText(TypeColumn, hit.type);
        item->setData(TypeColumn, Qt::UserRole, i);
        item->setText(OffsetColumn, offsetText(hit.offset));
        // A size of 0 leaves the cell blank instead of showing a number.
        item->setText(SizeColumn, hit.size > 0 ? QString::number(hit.size) : QString());
        item->setText(LabelColumn, hit.label);
        item->setText(TableColumn, m_reporter.text(hit.listed ? "Structures.listedText" : "Structures.lostText"));
    }
    for (int c = 0; c < ColumnCount; ++c)
        m_results->resizeColumnToContents(c);
    // Counts the hits not listed: of three hits with one listed, the summary gets 3 and 2.
    int lost = 0;
    for (const PartitionScan::Hit &hit : m_hits)
        lost += hit.listed ? 0 : 1;
    QString text = m_reporter.text("Structures.scanFoundText").arg(m_hits.size()).arg(lost);
    if (m_cancelled)
        text += QLatin1Char(' ') + m_reporter.text("Structures.scanCancelledText");
    m_summary->setText(text);
}
