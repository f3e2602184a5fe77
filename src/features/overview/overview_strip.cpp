// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/overview/overview_strip.h"

#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QToolTip>
#include <fcntl.h>

#include "core/document/file_document.h"
#include "core/i18n/message_catalogue.h"
#include "core/session/editor_session.h"
#include "platform/fd_io.h"
#include "platform/native_path.h"
#include "view/mark_painter.h"

namespace {

// Classifies an open file slice by slice and paints the outcome as a narrow column, one pixel line
// per span of bytes. documentChanged() sizes m_slices and starts a timer; startLook() then scans
// on a worker thread, which hands its finds over in m_found under m_lock, and takeFound() moves
// them into m_slices on the window's thread. The worker never touches m_slices, so painting and
// tooltips read it without a lock. stopLook() joins the worker before the descriptor is closed or
// the strip goes away. Small edits are classified again at once, without the worker.
constexpr int StripWidth = 5;

// Unknown gets the Window colour, the same one paintEvent() fills the strip with first, so a slice
// not looked at yet shows as bare background.
QColor classColour(SliceClass what, const QPalette &palette)
{
    switch (what) {
    case SliceClass::Zeros: return palette.color(QPalette::Base);
    case SliceClass::Text: return QColor(70, 150, 230);
    case SliceClass::Binary: return QColor(150, 150, 150);
    case SliceClass::Dense: return QColor(150, 60, 200);
    case SliceClass::Unknown: break;
    }
    return palette.color(QPalette::Window);
}

// The keys end in "Text", the ending by which LanguageSwitch::applyColumn() tells message texts
// from control texts.
const char *classKey(SliceClass what)
{
    switch (what) {
    case SliceClass::Zeros: return "Overview.zerosText";
    case SliceClass::Text: return "Overview.textLikeText";
    case SliceClass::Binary: return "Overview.binaryText";
    case SliceClass::Dense: return "Overview.denseText";
    case SliceClass::Unknown: break;
    }
    return "Overview.unknownText";
}

const char *markKey(MarkKind kind)
{
    switch (kind) {
    case MarkKind::Bookmark: return "Overview.bookmarkText";
    case MarkKind::Unreadable: return "Overview.unreadableText";
    case MarkKind::Untried: return "Overview.untriedText";
    case MarkKind::Hit: return "Overview.hitText";
    case MarkKind::Difference: return "Overview.differenceText";
    }
    return "Overview.bookmarkText";
}

} // namespace

// The strip is a sibling of the scroll bar, not its child, so it does not move or hide with the
// bar by itself: the event filter calls follow() for that. The call to follow() at the end sets
// the first position, since events from before the filter was installed are not seen.
OverviewStrip::OverviewStrip(EditorSession &session, const MessageCatalogue &texts, QWidget *scrollBar,
                             std::function<void(qint64 offset)> jump)
    : QWidget(scrollBar->parentWidget())
    , m_session(session)
    , m_texts(texts)
    , m_scrollBar(scrollBar)
    , m_jump(std::move(jump))
    , m_start(new QTimer(this))
{
    setObjectName(QStringLiteral("overviewStrip"));
    setMouseTracking(true);
    m_start->setSingleShot(true);
    connect(m_start, &QTimer::timeout, this, &OverviewStrip::startLook);
    scrollBar->installEventFilter(this);
    connect(&session, &EditorSession::documentChanged, this, &OverviewStrip::documentChanged);
    connect(&session, &EditorSession::contentReloaded, this, qOverload<>(&QWidget::update));
    connect(&session, &EditorSession::bytesChanged, this, &OverviewStrip::bytesChanged);
    connect(&session.marks(), &ByteMarks::changed, this, qOverload<>(&QWidget::update));
    languageChanged();
    follow();
}

OverviewStrip::~OverviewStrip()
{
    // The worker uses members of this object, and destroying a std::thread that is still joinable
    // ends the program.
    stopLook();
}

void OverviewStrip::languageChanged()
{
    // Only these two texts are stored in the widget; the tooltip is worded afresh by describe()
    // each time it is asked for.
    setAccessibleName(m_texts.text("Overview.nameText"));
    setAccessibleDescription(m_texts.text("Overview.descriptionText"));
}

bool OverviewStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scrollBar) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Takes the groove's rectangle from the style, or the whole widget when it is no QScrollBar or the
// style gives no valid groove.
void OverviewStrip::follow()
{
    auto *bar = qobject_cast<QScrollBar *>(m_scrollBar);
    QRect groove = m_scrollBar->rect();
    if (bar) {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.pageStep = bar->pageStep();
        option.subControls = QStyle::SC_All;
        const QRect inside = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar);
        if (inside.isValid())
            groove = inside;
    }
    // QRect::right() is the last column inside the rectangle, hence the + 1: a groove ending at
    // column 14 gives a strip over columns 10 to 14. The result is in the bar's coordinates, so
    // the bar's position is added for the shared parent.
    const QRect strip(groove.right() - StripWidth + 1, groove.top(), StripWidth, groove.height());
    setGeometry(strip.translated(m_scrollBar->pos()));
    setVisible(m_scrollBar->isVisible());
    raise();
}

qint64 OverviewStrip::documentSize() const
{
    // Zero when nothing is open; painting, clicks and tooltips all stop at a size of zero.
    return m_session.isOpen() ? m_session.document()->scanSize() : 0;
}

void OverviewStrip::documentChanged()
{
    stopLook();
    m_size = documentSize();
    m_slices.assign(std::size_t(OverviewScan::sliceCount(m_size)), SliceClass::Unknown);
    // A device is never read behind its user's back.
    if (m_session.isFile() && m_size > 0)
        m_start->start(startDelay);
    update();
}

void OverviewStrip::startLook()
{
    // bytesChanged() can start the timer while a look is still running, and assigning to a
    // std::thread that is joinable ends the program.
    stopLook();
    if (!m_session.isFile())
        return;
    // A descriptor of the strip's own: the look outlives no document, and it reads what the
    // document reads (the file while its working copy is being made, the copy afterwards).
    QString path = m_session.document()->path();
    // While the working copy is being made, the file itself holds the same bytes whole.
    if (const auto *file = m_session.documentAs<FileDocument>(); file && file->copyPending())
        path = file->sourcePath();
    // O_NONBLOCK keeps the open from waiting, as it would on a pipe without a writer; O_CLOEXEC
    // keeps the descriptor out of programs started from here.
    m_fd.reset(::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!m_fd.valid())
        return;
    m_stop = false;
    m_finished = false;
    // The worker gets its own copies of the descriptor number and size, so it never reads m_fd or
    // m_size while the window's thread uses them.
    const int fd = m_fd.get();
    const qint64 size = m_size;
    m_worker = std::thread([this, fd, size] {
        OverviewScan::scan(fd, size, m_stop, [this](qint64 slice, SliceClass what) {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_found.emplace_back(slice, what);
            // One take is pending at a time: a hundred slices found before it runs cost one post,
            // not a hundred. The timer is made through the queued call because the worker thread
            // runs no event loop for it.
            if (!m_takePosted) {
                m_takePosted = true;
                // Taken in batches on the window's thread, at most every few milliseconds.
                QMetaObject::invokeMethod(this, [this] { QTimer::singleShot(20, this, &OverviewStrip::takeFound); },
                                          Qt::QueuedConnection);
            }
        });
        m_finished = true;
        QMetaObject::invokeMethod(this, &OverviewStrip::takeFound, Qt::QueuedConnection);
    });
}

void OverviewStrip::stopLook()
{
    m_start->stop();
    if (m_worker.joinable()) {
        m_stop = true;
        // Joined before m_fd is reset, as the worker may be reading from that descriptor until it
        // ends.
        m_worker.join();
    }
    m_fd.reset();
    const std::lock_guard<std::mutex> hold(m_lock);
    // Finds left over from this look would otherwise be written into the slices of the next one.
    // Clearing m_takePosted lets the next look post its own take.
    m_found.clear();
    m_takePosted = false;
}

void OverviewStrip::takeFound()
{
    std::vector<std::pair<qint64, SliceClass>> found;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        // The swap keeps the lock short, and clearing the flag under the same lock means a find
        // added afterwards posts a new take.
        found.swap(m_found);
        m_takePosted = false;
    }
    for (const auto &[slice, what] : found) {
        if (slice >= 0 && slice < qint64(m_slices.size()))
            m_slices[std::size_t(slice)] = what;
    }
    if (!found.empty())
        update();
    // Several takes can arrive after the worker finishes. The first one joins it, so the later
    // ones find it no longer joinable and lookDone() goes out once per look.
    if (m_worker.joinable() && m_finished) {
        m_worker.join();
        m_fd.reset();
        emit lookDone();
    }
}

void OverviewStrip::bytesChanged(qint64 offset, qint64 length)
{
    if (!m_session.isFile() || m_slices.empty() || length <= 0)
        return;
    const qint64 sliceLength = OverviewScan::sliceLength(m_size);
    // With slices of 4096 bytes, a change of 200 bytes at offset 4000 ends at byte 4199 and
    // touches slices 0 and 1. The last slice is capped so that a change past the known size stays
    // inside m_slices.
    const qint64 first = offset / sliceLength;
    const qint64 last = std::min<qint64>((offset + length - 1) / sliceLength, qint64(m_slices.size()) - 1);
    // The reads below run on the window's thread, so their number is limited to 65 slices.
    // Restarting the timer on each large change also merges a quick series of them into one look.
    if (last - first > 64) {
        // A change over much of the document (a Replace All) is looked at again whole.
        m_slices.assign(m_slices.size(), SliceClass::Unknown);
        m_start->start(startDelay);
        update();
        return;
    }
    QByteArray bytes;
    for (qint64 slice = first; slice <= last; ++slice) {
        const qint64 from = slice * sliceLength;
        // The last slice may be shorter: of 10000 bytes in slices of 4096, slice 2 starts at 8192
        // and holds 1808.
        bytes.resize(std::min(sliceLength, m_size - from));
        const ReadResult got = m_session.document()->read(from, bytes.data(), bytes.size());
        m_slices[std::size_t(slice)] = got.ok() && got.count == bytes.size()
            ? OverviewScan::classifyBytes(bytes.constData(), bytes.size())
            : SliceClass::Unknown;
    }
    update();
}

std::pair<qint64, qint64> OverviewStrip::spanOfLine(int y) const
{
    const int lines = std::max(1, height());
    const qint64 first = qint64(double(m_size) * y / lines);
    const qint64 end = std::max(first + 1, qint64(double(m_size) * (y + 1) / lines));
    return {first, std::min(end, m_size)};
}

void OverviewStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (m_size <= 0)
        return;
    const qint64 sliceLength = std::max<qint64>(1, OverviewScan::sliceLength(m_size));
    for (int y = 0; y < height(); ++y) {
        const auto [first, end] = spanOfLine(y);
        if (first >= end)
            continue;
        // The most telling class of the slices under the line: dense, binary, text, zeros.
        SliceClass shown = SliceClass::Unknown;
        // Starts below the rank of Unknown, so a single known slice among unknown ones decides the
        // line's colour.
        int rank = -1;
        for (qint64 s = first / sliceLength; s <= (end - 1) / sliceLength && s < qint64(m_slices.size()); ++s) {
            const SliceClass what = m_slices[std::size_t(s)];
            const int r = what == SliceClass::Dense ? 4 : what == SliceClass::Binary ? 3
                        : what == SliceClass::Text ? 2 : what == SliceClass::Zeros ? 1 : 0;
            if (r > rank) {
                rank = r;
                shown = what;
            }
        }
        painter.fillRect(QRect(0, y, width(), 1), classColour(shown, palette()));
        const QList<ByteMark> marks = m_session.marks().marksIn(first, end - first);
        if (!marks.isEmpty()) {
            // Only the first mark in the span gives the colour. Its hue is kept but saturation and
            // value are fixed, so that a pale mark colour still shows on a tick two pixels wide.
            QColor tick = markColour(marks.first().kind, palette());
            tick = QColor::fromHsv(tick.hsvHue(), 255, 220);
            painter.fillRect(QRect(width() - 2, y, 2, 1), tick);
        }
    }
}

void OverviewStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_size <= 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int y = std::clamp(int(event->position().y()), 0, std::max(0, height() - 1));
    // Goes to the first byte of the line's span, not to a place within it.
    if (m_jump)
        m_jump(spanOfLine(y).first);
    event->accept();
}

bool OverviewStrip::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = describe(help->pos().y());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

QString OverviewStrip::describe(int y) const
{
    if (m_size <= 0)
        return {};
    const auto [first, end] = spanOfLine(std::clamp(y, 0, std::max(0, height() - 1)));
    const qint64 sliceLength = std::max<qint64>(1, OverviewScan::sliceLength(m_size));
    qint64 counts[5] = {};
    qint64 all = 0;
    // Counts the same slices paintEvent() looks at for this line, but keeps every class instead of
    // the top-ranked one. The class value is the index, so counts needs one element for each
    // SliceClass value.
    for (qint64 s = first / sliceLength; s <= (end - 1) / sliceLength && s < qint64(m_slices.size()); ++s) {
        ++counts[int(m_slices[std::size_t(s)])];
        ++all;
    }
    QStringList held;
    for (SliceClass what : {SliceClass::Zeros, SliceClass::Text, SliceClass::Binary, SliceClass::Dense,
                            SliceClass::Unknown}) {
        // Whole-number division rounds down, so shares may not add up to 100: one text slice and
        // two binary ones read 33% and 66%.
        if (counts[int(what)] > 0)
            held << QStringLiteral("%1 %2%").arg(m_texts.text(classKey(what))).arg(counts[int(what)] * 100 / std::max<qint64>(1, all));
    }
    QStringList marked;
    for (const ByteMark &mark : m_session.marks().marksIn(first, end - first)) {
        const QString name = m_texts.text(markKey(mark.kind));
        // A kind is named once, however many of its marks lie in the span.
        if (!marked.contains(name))
            marked << name;
    }
    if (!marked.isEmpty())
        held << marked;
    // The three values go in with a single arg() call, so a percent sign inside the joined text is
    // not taken for a place marker. The second address is end - 1, the last byte in the span.
    return m_texts.text("Overview.spanText")
        .arg(QStringLiteral("0x%1").arg(first, 0, 16), QStringLiteral("0x%1").arg(end - 1, 0, 16),
             held.join(QStringLiteral(", ")));
}
