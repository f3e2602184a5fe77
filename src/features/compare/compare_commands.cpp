// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/compare/compare_commands.h"

#include <QAction>
#include <QFileInfo>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <limits>

#include "core/compare/compared_copy.h"
#include "core/session/editor_session.h"
#include "core/session/reporter.h"
#include "features/compare/compare_window.h"
#include "features/compare/differences_model.h"
#include "platform/user_services.h"
#include "view/pane_view.h"
#include "view/tform6.h"

namespace {

// Bytes read and written at once when a range is copied across.
constexpr qint64 CopyPiece = 1 << 20;

// The window is the action's parent and so owns it; the menu only shows it. A key is given just
// where the caller passes one, and with the window context it fires wherever the focus is in a
// window the action has been added to.
QAction *makeAction(QMenu *menu, QWidget *window, const char *name, const QString &caption, const QKeySequence &key)
{
    auto *a = new QAction(caption, window);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    menu->addAction(a);
    return a;
}

} // namespace

// Wires the menu, the compare window, the timer and the session together. A compare goes from
// compareWithPath() to start(), which builds the scan; the timer then calls step() from the event
// loop until ended(). The scan stays after that, since its list feeds the table, the marks, the
// walking, the copying and the export until the document changes.
CompareCommands::CompareCommands(QMenuBar *bar, QAction *before, EditorSession &session, PaneView &view,
                                 const Reporter &reporter, QWidget *window, std::function<QString()> chooseDrive,
                                 std::function<bool(quint64)> showSector, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_view(view)
    , m_reporter(reporter)
    , m_owner(window)
    , m_chooseDrive(std::move(chooseDrive))
    , m_showSector(std::move(showSector))
{
    // The Tools menu is shared with the other tools: whichever comes first makes it.
    m_menu = window->findChild<QMenu *>(QStringLiteral("toolsm"));
    if (!m_menu) {
        m_menu = new QMenu(QStringLiteral("&Tools"), window);
        m_menu->setObjectName(QStringLiteral("toolsm"));
        bar->insertMenu(before, m_menu);
    }
    toolsMenu = m_menu->menuAction();
    // A separator is wanted only where another tool's entries already stand above these.
    if (!m_menu->isEmpty())
        m_menu->addSeparator()->setObjectName(QStringLiteral("compareSeparator"));
    compareWithm = makeAction(m_menu, window, "compareWithm", QStringLiteral("&Compare With..."), {});
    compareWithDrivem = makeAction(m_menu, window, "compareWithDrivem", QStringLiteral("Compare With &Drive..."), {});
    nextDifferencem = makeAction(m_menu, window, "nextDifferencem", QStringLiteral("Next &Difference"),
                                 QKeySequence(Qt::ALT | Qt::Key_Down));
    previousDifferencem = makeAction(m_menu, window, "previousDifferencem", QStringLiteral("Previous Di&fference"),
                                     QKeySequence(Qt::ALT | Qt::Key_Up));
    connect(compareWithm, &QAction::triggered, this, &CompareCommands::compareWith);
    connect(compareWithDrivem, &QAction::triggered, this, &CompareCommands::compareWithDrive);
    connect(nextDifferencem, &QAction::triggered, this, &CompareCommands::nextDifference);
    connect(previousDifferencem, &QAction::triggered, this, &CompareCommands::previousDifference);

    // A window of its own, not a child of the main window: its texts follow the language
    // from here, not from the main window's catalogue targets.
    m_window = new CompareWindow();
    // The keys work in the compare window too.
    m_window->addAction(nextDifferencem);
    m_window->addAction(previousDifferencem);
    // As default actions these give the buttons their text, key and enabled state, so
    // updateCommands() sets the actions and the buttons follow.
    m_window->nextButton->setDefaultAction(nextDifferencem);
    m_window->previousButton->setDefaultAction(previousDifferencem);
    m_model = new DifferencesModel(reporter, this);
    m_window->differencesTable->setModel(m_model);
    // setModel() gives the table a new selection model, so this connection has to come after it.
    // Clicks, arrow keys and selectRow() then end in choose().
    connect(m_window->differencesTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    choose(current.row());
            });
    connect(m_window->compareButton, &QPushButton::clicked, this, &CompareCommands::start);
    connect(m_window->shiftBox, &QLineEdit::returnPressed, this, &CompareCommands::start);
    connect(m_window->copyButton, &QPushButton::clicked, this, &CompareCommands::copyAcross);
    connect(m_window->exportButton, &QPushButton::clicked, this, &CompareCommands::exportCsv);

    m_timer = new QTimer(this);
    // With an interval of 0 the timer fires once the waiting events have been handled, so the
    // windows stay responsive between two steps of a long compare.
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, &CompareCommands::step);

    // The hold is given the address of m_marks. m_marks is declared ahead of m_marksShown, so the
    // hold is destroyed first, while its source still exists.
    m_marksShown.hold(m_session.marks(), &m_marks);
    // Slots run in the order they were connected: the compare is closed before updateCommands()
    // below looks at m_scan and m_copy.
    connect(&m_session, &EditorSession::documentChanged, this, &CompareCommands::closeCompare);
    connect(&m_session, &EditorSession::bytesChanged, this, &CompareCommands::bytesChanged);
    connect(&m_session, &EditorSession::documentChanged, this, &CompareCommands::updateCommands);
    // The menu item's text changes with the language: so do the window's texts.
    connect(compareWithm, &QAction::changed, this, &CompareCommands::retranslate);
    retranslate();
    updateCommands();
}

// The order matters: no step may run once teardown begins, and the window's callbacks use m_scan
// and m_copy, so it goes before both. The model is a child of this object and goes last, in the
// QObject destructor, when no table shows it any more.
CompareCommands::~CompareCommands()
{
    m_timer->stop();
    delete m_window; // it draws from the compare
    m_scan.reset();  // its reads end before the documents go
}

// A null progress window is accepted, and the compare then runs without one. The request to stop
// is acted on only while a compare is running, so one that comes when the scan is done or gone
// changes nothing here.
void CompareCommands::setProgressWindow(TForm6 *progress)
{
    m_progress = progress;
    if (m_progress)
        connect(m_progress, &TForm6::stopRequested, this, [this] {
            if (running()) {
                m_scan->cancel();
                ended();
            }
        });
}

// A scan that has finished, failed or been cancelled stays in m_scan for its results, so a scan
// that exists is not enough: its state has to be Running.
bool CompareCommands::running() const
{
    return m_scan && m_scan->state() == CompareScan::State::Running;
}

// QAction::changed is sent for a new enabled state too, so this also runs out of updateCommands()
// and has to bear being repeated. It must not alter compareWithm itself, or it would set itself
// off again.
void CompareCommands::retranslate()
{
    const Reporter &r = m_reporter;
    m_window->setWindowTitle(r.text("Compare.captionText"));
    m_window->shiftLabel->setText(r.text("Compare.shiftText"));
    m_window->shiftBox->setAccessibleName(r.text("Compare.shiftText").remove(QLatin1Char(':')).trimmed());
    m_window->shiftBox->setToolTip(r.text("Compare.shiftTipText"));
    m_window->shiftBox->setAccessibleDescription(r.text("Compare.shiftTipText"));
    m_window->compareButton->setText(r.text("Compare.captionText"));
    m_window->copyButton->setText(r.text("Compare.copyAcrossText"));
    m_window->copyButton->setToolTip(r.text("Compare.copyAcrossTipText"));
    m_window->copyButton->setAccessibleDescription(r.text("Compare.copyAcrossTipText"));
    m_window->exportButton->setText(r.text("Compare.exportText"));
    m_window->closeButton->setText(r.text("Compare.closeText"));
    // The caption has a place for the count. An empty string fills it and the colon is dropped,
    // which leaves a plain name for the table.
    m_window->differencesTable->setAccessibleName(r.text("Compare.differencesText").arg(QString()).remove(QLatin1Char(':')).trimmed());
    m_window->rowBar->setAccessibleName(r.text("Compare.offsetText"));
    const QString first = r.text("Compare.openDocumentText"), second = r.text("Compare.secondDocumentText");
    const QString offsets = r.text("Compare.offsetText"), numbers = r.text("Compare.numbersText"),
                  text = r.text("Compare.charactersText");
    m_window->firstOffsets->setAccessibleName(first + QStringLiteral(": ") + offsets);
    m_window->firstNumbers->setAccessibleName(first + QStringLiteral(": ") + numbers);
    m_window->firstText->setAccessibleName(first + QStringLiteral(": ") + text);
    m_window->secondOffsets->setAccessibleName(second + QStringLiteral(": ") + offsets);
    m_window->secondNumbers->setAccessibleName(second + QStringLiteral(": ") + numbers);
    m_window->secondText->setAccessibleName(second + QStringLiteral(": ") + text);
    m_model->retranslate();
    showStatus();
}

// To be called after each change to m_scan or m_copy. Walking and export need only a scan, running
// or not, so they work on the ranges found so far; Compare needs just the second document, and
// copying also needs an open document that can be written.
void CompareCommands::updateCommands()
{
    const bool open = m_session.isOpen();
    compareWithm->setEnabled(open);
    compareWithDrivem->setEnabled(open && m_chooseDrive != nullptr);
    const bool compared = m_scan != nullptr;
    nextDifferencem->setEnabled(compared);
    previousDifferencem->setEnabled(compared);
    m_window->copyButton->setEnabled(compared && !m_session.isReadOnly());
    m_window->exportButton->setEnabled(compared);
    m_window->compareButton->setEnabled(m_copy != nullptr);
}

void CompareCommands::compareWith()
{
    if (!m_session.isOpen())
        return;
    const QString path = m_reporter.services().openFileName(QString());
    if (!path.isEmpty())
        compareWithPath(path);
}

void CompareCommands::compareWithDrive()
{
    if (!m_session.isOpen() || !m_chooseDrive)
        return;
    const QString name = m_chooseDrive();
    // The drive list gives a bare device name, so sdb becomes /dev/sdb; the bare name goes along
    // as well. An empty one means that nothing was chosen.
    if (!name.isEmpty())
        compareWithPath(QStringLiteral("/dev/") + name, name);
}

// True tells that the second document was opened and the compare set going, not that it is done:
// start() returns before the first chunk is compared.
bool CompareCommands::compareWithPath(const QString &path, const QString &name)
{
    if (!m_session.isOpen() || !m_session.awaitComplete())
        return false;
    // Opened before the old compare is touched, so a path that can't be opened leaves the earlier
    // second document and its results in place.
    ComparedCopy::Opened opened = ComparedCopy::open(path, name);
    if (!opened.object) {
        m_reporter.failure(Reporter::Action::Open, path, opened.status);
        return false;
    }
    stop();
    m_copy = std::move(opened.object);
    m_window->firstName->setText(m_session.document()->displayName());
    m_window->secondName->setText(m_copy->displayName());
    // start() takes its shift from this box, so the box is reset first; otherwise a shift typed
    // for the earlier pair would be used on this one.
    m_window->shiftBox->setText(QStringLiteral("0"));
    m_window->show();
    m_window->raise();
    start();
    return true;
}

// Translates between the two ways of counting: the page counts from its first editable byte, the
// compare from the start of the whole file or device. If sector 5 of 512 bytes is in memory,
// origin() is 2560 and the page's byte 28 is the compare's byte 2588.
qint64 CompareCommands::origin() const
{
    return m_session.isOpen() ? m_session.document()->scanOrigin() : 0;
}

// Needs both an open document and m_copy. The read function keeps a bare pointer to the document,
// so the scan made from this setup must not outlive it; closeCompare() drops the scan when the
// session changes its document.
CompareScan::Setup CompareCommands::setup(qint64 shift) const
{
    const Document *document = m_session.document();
    CompareScan::Setup s;
    // The open document as the page shows it: a device read whole, with the sector in
    // memory and its unsaved edits in their place.
    s.first.read = [document, scan = document->scanReader()](qint64 offset, char *buffer, qint64 length) {
        ReadResult got = scan(offset, buffer, length);
        const qint64 origin = document->scanOrigin(), size = document->size();
        // Where the editable part is the whole scanned range there is no single sector to lay over
        // the bytes, and they go back as read.
        if (!got.ok() || (origin == 0 && size == document->scanSize()))
            return got;
        // The part of the read that falls in the editable bytes, cut to what was really read. With
        // 512 bytes held from 2560, a read of 1024 bytes at 2048 gives from 2560 and to 3072, so
        // the document's bytes from 0 on replace the buffer from 512 on.
        const qint64 from = std::max(offset, origin), to = std::min(offset + got.count, origin + size);
        if (from < to) {
            const ReadResult held = document->read(from - origin, buffer + (from - offset), to - from);
            if (!held.ok())
                return held;
        }
        return got;
    };
    s.first.size = document->scanSize();
    s.first.unit = document->scanUnit();
    s.first.path = document->path();
    s.second.read = m_copy->reader();
    s.second.size = m_copy->size();
    s.second.unit = m_copy->unit();
    s.second.path = m_copy->path();
    s.shift = shift;
    return s;
}

void CompareCommands::start()
{
    if (!m_copy || !m_session.isOpen())
        return;
    bool ok = false;
    const QString typed = m_window->shiftBox->text().trimmed();
    // Base 0 takes the notation from the prefix: 0x200 is 512, 010 is octal 8, and -16 is accepted
    // too. An empty box means 0 and is handled apart, because toLongLong() would refuse it.
    const qint64 shift = typed.isEmpty() ? 0 : typed.toLongLong(&ok, 0);
    if (!typed.isEmpty() && !ok) {
        m_reporter.error(m_reporter.text("Compare.shiftInvalidText").arg(typed));
        return;
    }
    // Only a valid shift gets this far, so a typing error leaves a running compare going.
    stop();
    if (m_progress)
        m_progress->stopScans(); // one long run at a time in the progress window
    m_scan = std::make_unique<CompareScan>(setup(shift));
    m_chosen.reset();
    const qint64 firstEnd = m_scan->setup().first.size;
    // The marks and the model are given the address of the scan's list. The old scan went with the
    // assignment above, so both must get the new list before anything draws again.
    m_marks.setList(&m_scan->differences(), firstEnd);
    // The last two values are the ends of both documents in the open document's offsets. A second
    // document of 1000 bytes with shift 100 ends at 900, since its byte 1000 would pair with 900.
    m_model->setList(&m_scan->differences(),
                     [this](bool second, qint64 offset, qint64 length) { return bytesOf(second, offset, length); },
                     firstEnd, m_scan->setup().second.size - shift);
    m_model->setRadix(m_view.offsetRadix());
    CompareWindow::Sides sides;
    // Offsets here are each side's own. A failed read gives -1, which the window draws as blank
    // cells. The function uses m_copy and m_scan unchecked, so the window's sides must be cleared
    // before either is dropped.
    sides.read = [this](bool second, qint64 offset, char *buffer, qint64 length) -> qint64 {
        const ReadResult got = second ? m_copy->read(offset, buffer, length)
                                      : m_scan->setup().first.read(offset, buffer, length);
        return got.ok() ? got.count : -1;
    };
    sides.firstSize = firstEnd;
    sides.secondSize = m_copy->size();
    sides.shift = shift;
    sides.bytesPerRow = m_view.viewState().bytesPerRow > 0 ? m_view.viewState().bytesPerRow : 16;
    sides.base = m_view.base();
    sides.radix = m_view.offsetRadix();
    sides.marks = [this](qint64 offset, qint64 length) {
        QList<ByteMark> marks;
        if (!m_scan)
            return marks;
        // Past the open document's end too: the second's bytes there differ as well.
        DifferenceMarks all;
        all.setList(&m_scan->differences(), std::numeric_limits<qint64>::max());
        all.marksIn(offset, length, marks);
        if (m_chosen && *m_chosen < m_scan->differences().size()) {
            const DifferenceRange &r = m_scan->differences().at(*m_chosen);
            // Both spans are half open, so a range that merely touches the page is left out. One
            // from 250 to 270 on a page of bytes 0 to 256 is marked at 250 with length 6.
            if (r.offset < offset + length && r.end() > offset) {
                const qint64 from = std::max(r.offset, offset);
                marks << ByteMark{from, std::min(r.end(), offset + length) - from, MarkKind::Hit};
            }
        }
        return marks;
    };
    m_window->setSides(sides);
    // With nothing to compare there is no progress to show, but the timer still starts, so that
    // step() and ended() bring the scan to its end in the usual way.
    if (m_progress && m_scan->total() > 0) {
        m_progress->setMaximum(quint64(m_scan->total()));
        m_progress->setPosition(0);
        m_progress->setWindowTitle(m_reporter.text("Compare.comparingText"));
        m_progress->showBeside(m_window);
    }
    showStatus();
    updateCommands();
    // Started last: the first step finds the marks, the model and the window already on the new
    // list.
    m_timer->start();
}

// Ends a run without a word, for callers about to replace or drop the scan. Unlike ended() it
// neither sets the status nor hides the progress window. The scan itself stays, so its list can
// still be read.
void CompareCommands::stop()
{
    m_timer->stop();
    if (running())
        m_scan->cancel();
}

// One turn of the timer: compares m_chunksPerStep chunks, shows what they added, and goes to
// ended() when the scan has no more to do, be it finished or failed.
void CompareCommands::step()
{
    if (!running()) {
        m_timer->stop();
        return;
    }
    const bool more = m_scan->step(m_chunksPerStep);
    listChanged(true);
    if (m_progress && m_progress->isVisible()) {
        m_progress->setPosition(quint64(m_scan->done()));
        m_progress->setWindowTitle(m_reporter.text("Compare.comparingText") + QString::number(m_scan->done()));
    }
    if (!more)
        ended();
}

// Where a run ends, whether finished, failed or cancelled from the progress window. A failure is
// reported last, when the timer is stopped and the window already shows the final list and status.
void CompareCommands::ended()
{
    m_timer->stop();
    listChanged(true);
    if (m_progress)
        m_progress->hide();
    showStatus();
    if (m_scan && m_scan->failure()) {
        const CompareScan::Failure f = *m_scan->failure();
        const CompareScan::Source &side = f.side == CompareScan::Side::First ? m_scan->setup().first
                                                                             : m_scan->setup().second;
        std::optional<quint64> sector;
        // Only a source read in units larger than a byte has a sector to name: offset 1536 with
        // units of 512 is sector 3.
        if (side.unit > 1)
            sector = quint64(f.offset / side.unit);
        m_reporter.failure(Reporter::Action::Read, side.path, f.status, sector);
    }
}

// The argument tells the model how much it has to take in: true when the scan has only gone on and
// added to the list, false when ranges in the middle were replaced and earlier rows may have
// moved. The main page's marks and the compare window are refreshed in both cases.
void CompareCommands::listChanged(bool grownOnly)
{
    if (grownOnly)
        m_model->grown();
    else
        m_model->changed();
    m_window->differencesBox->setTitle(
        m_reporter.text("Compare.differencesText").arg(m_scan ? m_scan->differences().size() : 0));
    m_session.marks().sourceChanged();
    m_window->redraw();
}

void CompareCommands::showStatus()
{
    if (!m_scan) {
        m_window->differencesBox->setTitle(m_reporter.text("Compare.differencesText").arg(0));
        m_window->statusLabel->clear();
        return;
    }
    m_window->differencesBox->setTitle(m_reporter.text("Compare.differencesText").arg(m_scan->differences().size()));
    QString status;
    switch (m_scan->state()) {
    case CompareScan::State::Running: break;
    case CompareScan::State::Cancelled:
        // done() counts from low(), where the overlap of the two begins. With low() at 100 and 500
        // bytes done, the status names offset 600.
        status = m_reporter.text("Compare.stoppedText").arg(m_scan->low() + m_scan->done());
        break;
    case CompareScan::State::Failed: {
        // Where the unreadable bytes begin, in the open document's offsets.
        const CompareScan::Failure f = *m_scan->failure();
        // A failure on the second side comes in that side's own offsets. At 4096 with shift 96 it
        // is shown as 4000, the open document's byte paired with it.
        const qint64 at = f.side == CompareScan::Side::First ? f.offset : f.offset - m_scan->setup().shift;
        status = m_reporter.text("Compare.stoppedText").arg(at);
        break;
    }
    case CompareScan::State::Finished: {
        const qint64 firstEnd = m_scan->setup().first.size;
        const qint64 secondEnd = m_scan->setup().second.size - m_scan->setup().shift;
        // A tail is told before equality, so two documents are called the same only if neither
        // runs on and no range differs. Example: sizes 1000 and 1200 with shift 100 put the
        // second's end at 1100; with high() at 1000 the second is 100 bytes longer.
        if (m_scan->tail() == CompareScan::Tail::FirstLonger)
            status = m_reporter.text("Compare.firstLongerText").arg(firstEnd - m_scan->high());
        else if (m_scan->tail() == CompareScan::Tail::SecondLonger)
            status = m_reporter.text("Compare.secondLongerText").arg(secondEnd - m_scan->high());
        else if (m_scan->differences().isEmpty())
            status = m_reporter.text("Compare.sameText");
        break;
    }
    }
    m_window->statusLabel->setText(status);
}

// Takes an offset of the open document for either side and returns only the bytes that side has,
// so the result may be shorter than length. With shift -10, offset 4 and length 16 the second's
// span is -6 to 10, and its first 10 bytes come back. A failed read gives an empty array.
QByteArray CompareCommands::bytesOf(bool second, qint64 offset, qint64 length) const
{
    QByteArray bytes;
    if (!m_scan)
        return bytes;
    const CompareScan::Source &side = second ? m_scan->setup().second : m_scan->setup().first;
    const qint64 own = second ? offset + m_scan->setup().shift : offset;
    const qint64 from = std::max<qint64>(own, 0), to = std::min(own + length, side.size);
    if (from >= to)
        return bytes;
    bytes.resize(to - from);
    const ReadResult got = side.read(from, bytes.data(), bytes.size());
    bytes.resize(got.ok() ? got.count : 0);
    return bytes;
}

void CompareCommands::choose(qsizetype index)
{
    if (!m_scan || index < 0 || index >= m_scan->differences().size())
        return;
    m_chosen = index;
    // A copy, so the range stays valid whatever the calls below do to the list.
    const DifferenceRange r = m_scan->differences().at(index);
    m_window->showOffset(r.offset);
    m_window->redraw();
    // In the main page too, where the open document holds the range's first byte.
    const Document *document = m_session.document();
    if (!document || m_view.viewState().bytesPerRow <= 0 || r.offset >= document->scanSize())
        return;
    qint64 editable = r.offset - origin();
    // The byte may lie in another sector than the one in memory. With units of 512 and origin
    // 2560, offset 3100 gives 540, past the sector's end; sector 3100 / 512 = 6 is brought in, the
    // origin becomes 3072 and the byte is now 28. That is why editable is worked out again
    // afterwards.
    if ((editable < 0 || editable >= document->size()) && document->scanUnit() > 1 && m_showSector) {
        if (!m_showSector(quint64(r.offset / document->scanUnit())))
            return;
        editable = r.offset - origin();
    }
    if (editable < 0 || editable >= document->size())
        return;
    // A range can run on past the editable bytes, into the next sector for instance; only the part
    // that is held can be shown.
    const qint64 length = std::min(r.length, document->size() - editable);
    m_view.showBytes(editable, length);
}

void CompareCommands::nextDifference()
{
    if (!m_scan || !m_session.isOpen())
        return;
    // The page's offset is moved into the compare's by origin() before the list is searched.
    const std::optional<qsizetype> next = m_scan->differences().next(origin() + m_view.searchStart());
    if (!next) {
        m_reporter.services().beep();
        return;
    }
    // selectRow() reaches choose() through the selection model only if the current row changes.
    // The direct call covers a row that was current already, such as the sole difference met
    // again.
    m_window->differencesTable->selectRow(int(*next));
    choose(*next);
}

void CompareCommands::previousDifference()
{
    if (!m_scan || !m_session.isOpen())
        return;
    // Going back starts from where the selection begins, not from searchStart().
    const std::optional<qsizetype> previous = m_scan->differences().previous(origin() + m_view.selectionStartOffset());
    if (!previous) {
        m_reporter.services().beep();
        return;
    }
    m_window->differencesTable->selectRow(int(*previous));
    choose(*previous);
}

void CompareCommands::copyAcross()
{
    if (!m_scan || !m_session.isOpen() || m_session.isReadOnly())
        return;
    const Document &document = *m_session.document();
    // The chosen difference, or else the main page's selection.
    qint64 offset = 0, length = 0;
    if (m_chosen && *m_chosen < m_scan->differences().size()) {
        // Taken as plain values before anything is written: the writes below can lead to
        // bytesChanged(), which alters the list and resets m_chosen.
        offset = m_scan->differences().at(*m_chosen).offset;
        length = m_scan->differences().at(*m_chosen).length;
    } else {
        offset = origin() + m_view.selectionStartOffset();
        length = m_view.viewState().selectionLength;
    }
    // What the open document can take (a device: the sector in memory) of what the second holds.
    const qint64 shift = m_scan->setup().shift;
    // The bounds are in the open document's offsets. With shift -100 the second's byte 0 pairs
    // with byte 100, so nothing before 100 can be filled; with shift 100 a second document of 1000
    // bytes can fill up to 900.
    const qint64 from = std::max({offset, origin(), -shift});
    const qint64 to = std::min({offset + length, origin() + document.size(), m_copy->size() - shift});
    if (from >= to) {
        m_reporter.services().beep();
        return;
    }
    QByteArray piece;
    IoStatus failed;
    QString failedPath;
    {
        const EditStep step(m_session); // one Undo takes the whole range back
        // Goes on in pieces of CopyPiece, the last one shorter, so a large range is never held in
        // memory whole. If a piece fails, the earlier ones stay written and belong to the same
        // step of the history.
        for (qint64 at = from; at < to && failed.ok(); at += CopyPiece) {
            const qint64 n = std::min(CopyPiece, to - at);
            piece.resize(n);
            const ReadResult got = m_copy->read(at + shift, piece.data(), n);
            // Fewer bytes than asked for count as a failure even when the read itself reports
            // none; otherwise the rest of the buffer would be written over the document.
            if (!got.ok() || got.count < n) {
                failed = got.ok() ? IoStatus::failure(m_copy->isDevice() ? IoStatus::Cause::DeviceEndedEarly
                                                                         : IoStatus::Cause::DocumentEndsEarly)
                                  : got.status;
                failedPath = m_copy->path();
                break;
            }
            failed = m_session.write(at - origin(), piece);
            if (!failed.ok())
                failedPath = document.path();
        }
    }
    if (!failed.ok())
        m_reporter.failure(failedPath == document.path() ? Reporter::Action::Write : Reporter::Action::Read,
                           failedPath, failed);
}

// Keeps the list true after an edit without a new run. Only the part already compared is done
// here, since a running scan will meet the rest with the edit in place: with low() at 0 and 4096
// bytes done, an edit of 10 bytes at 4090 has 4090 to 4096 compared again.
void CompareCommands::bytesChanged(qint64 offset, qint64 length)
{
    if (!m_scan || !m_session.isOpen())
        return;
    // The changed bytes compared again, as far as the compare has come.
    const qint64 done = m_scan->state() == CompareScan::State::Finished ? m_scan->high()
                                                                         : m_scan->low() + m_scan->done();
    const qint64 from = std::max(origin() + offset, m_scan->low());
    const qint64 to = std::min(origin() + offset + length, done);
    if (from >= to)
        return;
    IoStatus status;
    const std::vector<DifferenceRange> runs = CompareScan::compareSpan(m_scan->setup(), from, to - from, &status);
    if (!status.ok()) {
        m_reporter.failure(Reporter::Action::Read, m_scan->setup().second.path, status);
        return;
    }
    m_scan->differences().replaceSpan(from, to - from, runs);
    // The new runs may add, remove or split ranges, so an old index could now name another range.
    m_chosen.reset();
    listChanged(false);
}

void CompareCommands::exportCsv()
{
    if (!m_scan)
        return;
    const QString path = m_reporter.services().saveFileName(QStringLiteral("CSV (*.csv)|*.csv"),
                                                            QStringLiteral("differences.csv"));
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed export
    // leaves an existing file as it was.
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    const DifferenceList &list = m_scan->differences();
    QByteArray lines = "offset,length,open,second\n";
    for (qsizetype i = 0; ok && i < list.size(); ++i) {
        const DifferenceRange &r = list.at(i);
        lines += QByteArray::number(r.offset) + ',' + QByteArray::number(r.length);
        // Short ranges carry both sides' bytes in hex, as in 16,2,0a0b,0c0d. Longer ones leave the
        // last two fields empty, so each row still has four. Where a side has no bytes its field
        // is shorter or empty.
        if (r.length <= DifferencesModel::ShownBytes)
            lines += ',' + bytesOf(false, r.offset, r.length).toHex() + ',' + bytesOf(true, r.offset, r.length).toHex();
        else
            lines += ",,";
        lines += '\n';
        // Written out at each mebibyte or so, which keeps a very long list from piling up in
        // memory.
        if (lines.size() >= (1 << 20)) {
            ok = file.write(lines) == lines.size();
            lines.clear();
        }
    }
    // The tests stop at the first failure, so commit() is reached only when everything was
    // written.
    ok = ok && file.write(lines) == lines.size() && file.commit();
    if (!ok)
        m_reporter.failure(Reporter::Action::Write, path, IoStatus::worded(file.errorString()));
}

// Everything that looks into the scan is let go first: the marks, the model and the window's read
// functions. Only then are the scan and the second document destroyed, and the page's marks told
// to draw without them.
void CompareCommands::closeCompare()
{
    stop();
    // Hidden only if there was a compare, since other tools use the same progress window.
    if (m_progress && m_scan)
        m_progress->hide();
    m_marks.setList(nullptr, 0);
    m_model->setList(nullptr, {}, 0, 0);
    m_window->setSides({});
    m_scan.reset();
    m_copy.reset();
    m_chosen.reset();
    m_window->hide();
    m_session.marks().sourceChanged();
    showStatus();
    updateCommands();
}
