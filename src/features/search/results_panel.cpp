// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document/passing_reader.h"
#include "view/tform6.h"
#include "features/search/results_panel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/document/device_document.h"
#include "core/session/editor_session.h"
#include "core/session/page_view.h"
#include "core/session/reporter.h"
#include "features/search/file_search.h"
#include "view/long_run.h"
#include "features/search/search_host.h"
#include "platform/user_services.h"

// Runs a scan over the session's document and lists what it finds in a dock with a table and an
// export button. A scan goes through begin, which empties the model and gives it a reader, then
// batches of rows that move the count in the title, then done, which settles title, button and
// marks. The model works out its cells later through that reader, so a change of document empties
// it. Choosing a row leads back through showRow to the panes.
ResultsPanel::ResultsPanel(SearchHost &host, const QString &name, const char *titleKey, QWidget *parent)
    : QDockWidget(parent), m_host(host), m_titleKey(titleKey)
{
    setObjectName(name + QStringLiteral("Panel"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    auto *body = new QWidget(this);
    m_model = new ResultsModel(host.reporter(), this);
    m_list = new QTableView(body);
    m_list->setObjectName(name + QStringLiteral("List"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A million rows: every row as high as the others, nothing measured per row.
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->setWordWrap(false);
    m_export = new QPushButton(QStringLiteral("Export..."), body);
    m_export->setToolTip(QStringLiteral("Write the list to a CSV file: offset, length and the bytes in hex"));
    m_list->setToolTip(QStringLiteral("Select a row to show its bytes in the panes; Enter or a double click goes there"));
    m_export->setObjectName(name + QStringLiteral("Export"));
    m_export->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_export);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    setWidget(body);
    setTabOrder(m_list, m_export);

    // The selection model exists only once setModel has run, so this must come after it. Moving
    // through the list shows each row but leaves the focus here, so the arrow keys go on working.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
        if (current.isValid())
            showRow(current.row());
    });
    // Unlike a mere selection, this hands the focus to the pane, and only if the row could be
    // shown.
    connect(m_list, &QAbstractItemView::activated, this, [this](const QModelIndex &index) {
        if (index.isValid() && showRow(index.row()))
            m_host.pageView().returnFocusToPane();
    });
    connect(m_export, &QPushButton::clicked, this, &ResultsPanel::exportList);
    connect(&host.session(), &EditorSession::documentChanged, this, &ResultsPanel::documentChanged);
    // The held model is a child of the panel. Members are destroyed before the QObject base
    // deletes the children, so the hold goes while the model still exists.
    m_marksShown.hold(host.session().marks(), m_model);
    retranslate();
}

ResultsPanel::~ResultsPanel() = default;

void ResultsPanel::retranslate()
{
    // The button's text and the tooltips are the catalogue's controls of the main window,
    // relabelled with the others; the descriptions follow them.
    m_export->setAccessibleDescription(m_export->toolTip());
    m_list->setAccessibleDescription(m_list->toolTip());
    m_model->retranslate();
    updateTitle();
}

void ResultsPanel::showEvent(QShowEvent *event)
{
    QDockWidget::showEvent(event);
    // A hidden panel is not told of a change of radix here, so it catches up each time it is
    // shown.
    m_model->setRadix(m_host.pageView().offsetRadix());
    retranslate();
}

// Called after each batch of a scan too, so the count climbs while the scan runs. Depends on
// m_complete, which must be set first.
void ResultsPanel::updateTitle()
{
    QString title = m_host.reporter().text(m_titleKey).arg(m_model->count());
    if (!m_complete)
        title += m_host.reporter().text("Results.incompleteText");
    setWindowTitle(title);
    m_list->setAccessibleName(title);
}

void ResultsPanel::documentChanged()
{
    // The rows and the reader belong to the document that went, so they go before anything is told
    // that the marks changed. m_complete is set back so that the empty list is not titled as a
    // scan cut short.
    m_model->clear();
    m_complete = true;
    m_export->setEnabled(false);
    updateTitle();
    m_marksShown.changed();
}

// A length of 0 announces rows that bring their own lengths. Without a document the model gets an
// empty reader and size 0, and so shows no bytes. Export stays off until done, as the list is
// still growing.
void ResultsPanel::begin(qint64 length, ResultsModel::TextKind kind)
{
    const Document *document = m_host.session().document();
    m_model->start(document ? document->scanReader() : ChunkReader(), document ? document->scanSize() : 0, length,
                   kind, MarkKind::Hit);
    m_model->setRadix(m_host.pageView().offsetRadix());
    m_complete = true;
    m_export->setEnabled(false);
    retranslate();
    show();
    raise();
}

void ResultsPanel::done(bool complete)
{
    m_complete = complete;
    // The rows of a scan that was stopped or failed can be exported too; only an empty list
    // cannot.
    m_export->setEnabled(m_model->count() > 0);
    updateTitle();
    // The marks are announced once, for all rows together, and not with each batch.
    m_marksShown.changed();
}

SearchEngine::FindAllResult ResultsPanel::findAll(const SearchPattern &pattern, int progressDelay)
{
    SearchEngine::FindAllResult result;
    EditorSession &session = m_host.session();
    // Leaving here, before begin, keeps the list of the scan before.
    if (!session.isOpen() || !session.awaitComplete() || !session.document())
        return result;
    const Document &document = *session.document();
    begin(pattern.length, ResultsModel::TextKind::Bytes);
    // A device's scan goes on past its bad sectors when the progress window's box says so.
    TForm6 *progress = m_host.progressWindow();
    // Serves this scan only. The model reads its cells through the reader begin gave it, so
    // nothing refers to this one after the method returns.
    PassingReader passing(document.scanReader(), document.scanUnit(), false);
    {
        const GoOnOffer offer(progress, document.kind() == Document::Kind::Device, passing);
        // The run and the offer end with this block, before done and the messages below.
        LongRun run(progress, m_host.ownerWindow(), m_host.reporter().text("FindAll.searchingText"), progressDelay);
        SearchEngine::Options options;
        options.progress = run.progress();
        options.nextData = document.scanDataFinder();
        // Kept outside the callback so that its memory is used again for each batch.
        std::vector<qint64> kept;
        result = SearchEngine::findAll(passing.reader(), document.scanSize(), pattern,
                                       [&](const qint64 *offsets, qint64 count) {
            // The zeros a bad sector reads as hold no hit.
            kept.clear();
            for (qint64 i = 0; i < count; ++i) {
                if (!passing.touchesPassedOver(offsets[i], pattern.length))
                    kept.push_back(offsets[i]);
            }
            // A batch whose hits were all dropped comes as a count of 0, which append ignores.
            m_model->append(kept.data(), qint64(kept.size()));
            updateTitle();
            return true;
        }, options);
    }
    // Comes before the reports, as they use the window title, which done brings to the final
    // count.
    done(!result.failed() && !result.cancelled);
    if (result.failed())
        reportReadFailure(result.status, result.failedAt);
    else if (!result.cancelled)
        m_host.reporter().tellUnread(session.marks().unreadBytes(0, document.scanSize()), windowTitle());
    m_host.reporter().tellPassedOver(document.path(), passing.passedOver(), windowTitle());
    return result;
}

StringsScan::Result ResultsPanel::listStrings(StringsScan::Encoding encoding, int minimum, bool selectionOnly,
                                              int progressDelay)
{
    StringsScan::Result result;
    EditorSession &session = m_host.session();
    if (!session.isOpen() || !session.awaitComplete() || !session.document())
        return result;
    const Document &document = *session.document();
    qint64 from = 0;
    qint64 to = document.scanSize();
    const ViewState &state = m_host.pageView().viewState();
    // Without a selection the whole document is scanned, even when selectionOnly is set.
    if (selectionOnly && state.selectionLength > 0) {
        // The selection counts from the start of what the view shows, the scan from its own start,
        // and scanOrigin is the distance between them. With an origin of 1024, a selection of 100
        // bytes at 16 is scanned from 1040 to 1140, or to the end of the scan if that comes first.
        from = document.scanOrigin() + m_host.pageView().selectionStartOffset();
        to = std::min(to, from + state.selectionLength);
    }
    // Runs differ in length, so 0 is given here and appendRuns brings a length with each.
    begin(0, encoding == StringsScan::Encoding::Ascii ? ResultsModel::TextKind::Ascii : ResultsModel::TextKind::Utf16);
    {
        LongRun run(m_host.progressWindow(), m_host.ownerWindow(), m_host.reporter().text("Strings.searchingText"),
                    progressDelay);
        result = StringsScan::scan(document.scanReader(), from, to, encoding, minimum,
                                   [this](const qint64 *offsets, const qint32 *lengths, qint64 count) {
            m_model->appendRuns(offsets, lengths, count);
            updateTitle();
            return true;
        }, run.progress());
    }
    done(!result.failed() && !result.cancelled);
    if (result.failed())
        reportReadFailure(result.status, result.failedAt);
    return result;
}

void ResultsPanel::reportReadFailure(const IoStatus &status, qint64 offset)
{
    const Document *document = m_host.session().document();
    if (!document)
        return;
    // On a device the report names the sector as well: offset 1300 with sectors of 512 bytes lies
    // in sector 2.
    if (const auto *device = dynamic_cast<const DeviceDocument *>(document))
        m_host.reporter().failure(Reporter::Action::Read, document->path(), status,
                                  quint64(offset) / quint64(device->sectorSize()));
    else
        m_host.reporter().failure(Reporter::Action::Read, document->path(), status);
}

void ResultsPanel::addControls(QWidget *row)
{
    // The cast holds because the constructor gives the body a QVBoxLayout. Position 0 is the top,
    // so a row added later stands above an earlier one.
    static_cast<QVBoxLayout *>(widget()->layout())->insertWidget(0, row);
}

bool ResultsPanel::showRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return false;
    const qint64 offset = m_model->offsetAt(row);
    const qint64 length = m_model->lengthAt(row);
    EditorSession &session = m_host.session();
    if (const DeviceDocument *device = session.documentAs<DeviceDocument>()) {
        const qint64 sectorSize = device->sectorSize();
        const quint64 sector = quint64(offset / sectorSize);
        // The sector is changed only if another one is shown; if that is refused, nothing is
        // selected and the caller learns of it.
        if (sector != device->currentSector() && !m_host.showSector(sector))
            return false;
        const qint64 index = offset % sectorSize;
        // Only the part inside the sector can be selected.
        FileSearch::showMatch(m_host, index, std::min(length, sectorSize - index));
        return true;
    }
    FileSearch::showMatch(m_host, offset, length);
    return true;
}

void ResultsPanel::exportList()
{
    const Reporter &r = m_host.reporter();
    // The object name ends in the "Panel" the constructor added; without those five letters
    // "findAllPanel" proposes "findAll.csv".
    const QString path = r.services().saveFileName(QStringLiteral("CSV (*.csv)"), objectName().chopped(5)
                                                                                     + QStringLiteral(".csv"));
    // No file was chosen, so there is nothing to report.
    if (path.isEmpty())
        return;
    QString error;
    if (!m_model->exportCsv(path, &error)) {
        r.services().message(r.text("Results.exportFailedText").arg(path, error), r.text("Results.exportCaptionText"),
                             UserServices::Icon::Error, UserServices::Buttons::Ok, UserServices::Answer::Ok);
    }
}
