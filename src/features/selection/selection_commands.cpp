// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/selection/selection_commands.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QRandomGenerator>

#include <cstring>

#include "core/goto/goto_rules.h"
#include "core/session/editor_session.h"
#include "core/session/page_view.h"
#include "core/session/reporter.h"
#include "features/selection/fill_dialog.h"
#include "features/selection/range_dialog.h"
#include "platform/user_services.h"
#include "platform/working_copy.h"
#include "view/long_run.h"

namespace {

// Carries out the commands on the view's selection or caret: selecting, filling, copying as text,
// pasting hex digits and saving to a new file. Writes go through the session inside an EditStep,
// after awaitComplete has returned true; reads for copying and saving go straight to the document.
// A fill is cut into pieces of at most 1 MiB (1048576 bytes), so that progress and Cancel get a
// turn between writes. The reporter shows refusals and failures, while a false result can also
// mean that no document is open or that the user cancelled.
constexpr qint64 Piece = qint64(1) << 20;

} // namespace

SelectionCommands::SelectionCommands(EditorSession &session, PageView &view, const Reporter &reporter,
                                     std::function<TForm6 *()> progressWindow, QWidget *owner, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_view(view)
    , m_reporter(reporter)
    , m_progressWindow(std::move(progressWindow))
    , m_owner(owner)
    , m_rangeDialog(std::make_unique<RangeDialog>(reporter))
    , m_fillDialog(std::make_unique<FillDialog>(reporter))
{
    // The three values are read again at each OK, so a second try after a refusal uses the
    // corrected text.
    connect(m_rangeDialog.get(), &RangeDialog::rangeChosen, this, [this] {
        if (selectRange({m_rangeDialog->startEdit->text(), m_rangeDialog->endEdit->text(),
                         m_rangeDialog->lengthChoice->isChecked()}))
            m_rangeDialog->accept();
    });
    connect(m_fillDialog.get(), &FillDialog::fillChosen, this, [this] {
        if (fillFromDialog())
            m_fillDialog->accept();
    });
}

// Defined here, where RangeDialog and FillDialog are complete types: a unique_ptr cannot delete a
// class that is only forward declared, as both are in the header.
SelectionCommands::~SelectionCommands() = default;

// Also false with no document, so commands that want to report "read-only" test isOpen first.
bool SelectionCommands::writable() const
{
    return m_session.isOpen() && !m_session.isReadOnly();
}

void SelectionCommands::selectAll()
{
    if (m_session.isOpen())
        m_view.selectWholeDocument();
}

// open() returns at once; the answer arrives later through the rangeChosen connection made in the
// constructor.
void SelectionCommands::showRangeDialog()
{
    if (!m_session.isOpen())
        return;
    m_rangeDialog->open();
    m_rangeDialog->startEdit->setFocus();
}

// The text is checked against the size of the document and with the view's offset radix, so the
// view's current base for offsets counts in how it is read. Nothing in the view changes unless the
// check passes.
bool SelectionCommands::selectRange(const SelectionRange::Typed &typed)
{
    if (!m_session.isOpen())
        return false;
    const qint64 size = m_session.size();
    const SelectionRange::Checked checked = SelectionRange::check(typed, size, m_view.offsetRadix());
    if (!checked.ok()) {
        m_reporter.error(SelectionRange::faultText(typed, checked, size, m_reporter.texts()));
        return false;
    }
    // Only the start decides which row comes into view; the end of a long range may lie beyond the
    // page.
    const GotoRules::Placement placed = GotoRules::bringIntoView(checked.start, GotoRules::viewOf(m_view, size));
    m_view.showSelected(placed.row, checked.start, checked.length);
    return true;
}

void SelectionCommands::showFillDialog()
{
    if (!m_session.isOpen())
        return;
    m_fillDialog->open();
    m_fillDialog->valueEdit->setFocus();
}

bool SelectionCommands::fillFromDialog()
{
    // Random needs no value, so whatever is left in valueEdit is not even parsed.
    if (m_fillDialog->randomChoice->isChecked())
        return fill(FillKind::Random, {});
    const ByteText::Parsed parsed = ByteText::parseHex(m_fillDialog->valueEdit->text());
    const bool oneByte = m_fillDialog->byteChoice->isChecked();
    // A byte fill takes exactly one byte: "41" passes, while "4142" is refused as a byte but
    // accepted as a pattern of two.
    if (!parsed.ok() || (oneByte && parsed.bytes.size() != 1)) {
        m_reporter.error(m_reporter.text(oneByte ? "Selection.fillByteBadText" : "Selection.fillPatternBadText"));
        return false;
    }
    return fill(oneByte ? FillKind::Byte : FillKind::Pattern, parsed.bytes);
}

// Asks piece for the bytes at done within the range, not within the document, and writes them at
// offset + done. A length of 2621440 gives writes of 1048576, 1048576 and 524288 bytes. On a
// failure or a cancel the result is false and the pieces already written stay.
bool SelectionCommands::writeInSteps(qint64 offset, qint64 length,
                                     const std::function<QByteArray(qint64 done, qint64 n)> &piece)
{
    // One step of the history, whatever was written before a cancel or a failure.
    EditStep step(m_session);
    // An empty std::function would throw when called, so it is tested first and the run then gets
    // no window.
    LongRun run(m_progressWindow ? m_progressWindow() : nullptr, m_owner, m_reporter.text("Selection.fillingText"),
                m_progressDelay);
    const auto progress = run.progress();
    for (qint64 done = 0; done < length;) {
        const qint64 n = std::min(Piece, length - done);
        // done moves on by n whatever piece returned, so piece must return exactly n bytes.
        const IoStatus written = m_session.write(offset + done, piece(done, n));
        if (!written.ok()) {
            m_reporter.failure(Reporter::Action::Write, m_session.document()->path(), written);
            return false;
        }
        done += n;
        if (!progress(done, length))
            return false;
    }
    return true;
}

// Byte and Pattern share one path, a byte being a pattern of length one; Random ignores pattern.
bool SelectionCommands::fill(FillKind kind, const QByteArray &pattern)
{
    if (!m_session.isOpen())
        return false;
    if (!writable()) {
        m_reporter.error(m_reporter.text("Selection.readOnlyText"));
        return false;
    }
    const ViewState &state = m_view.viewState();
    if (state.selectionLength <= 0) {
        m_reporter.error(m_reporter.text("Selection.nothingSelectedText"));
        return false;
    }
    if (!m_session.awaitComplete())
        return false;
    // Copied once the wait is over, so the range stays fixed while the pieces are written.
    const qint64 start = state.caretOffset;
    const qint64 length = state.selectionLength;
    if (kind == FillKind::Random) {
        return writeInSteps(start, length, [](qint64, qint64 n) {
            // The array starts uninitialized and the two loops together fill it. With n = 10, two
            // 32-bit words give 8 bytes and two single draws give the rest. A full piece divides
            // by 4, so the second loop has work only in a last, shorter piece.
            QByteArray bytes(n, Qt::Uninitialized);
            QRandomGenerator *random = QRandomGenerator::global();
            qint64 i = 0;
            for (; i + 4 <= n; i += 4) {
                const quint32 word = random->generate();
                std::memcpy(bytes.data() + i, &word, 4);
            }
            for (; i < n; ++i)
                bytes[i] = char(random->generate() & 0xFF);
            return bytes;
        });
    }
    // done is passed on so that the pattern runs on across pieces: with 3 bytes, the piece at
    // 1048576 has to begin with the second byte, as 1048576 mod 3 is 1.
    return writeInSteps(start, length,
                        [&pattern](qint64 done, qint64 n) { return ByteText::repeated(pattern, done, n); });
}

// An empty selection gives false without a message; the other refusals are reported.
bool SelectionCommands::readSelection(qint64 limit, QByteArray *bytes)
{
    const ViewState &state = m_view.viewState();
    const qint64 length = state.selectionLength;
    if (length <= 0)
        return false;
    if (length > limit) {
        // The limit is in bytes; shifting by 20 shows it in MiB, 16777216 as 16.
        m_reporter.error(m_reporter.text("Selection.copyAsTooLargeText")
                             .arg(QString::number(length), QString::number(limit >> 20)));
        return false;
    }
    bytes->resize(length);
    const ReadResult got = m_session.document()->read(state.caretOffset, bytes->data(), length);
    if (!got.ok()) {
        m_reporter.failure(Reporter::Action::Read, m_session.document()->path(), got.status);
        return false;
    }
    // A read may deliver fewer bytes than asked for; the array is cut to what came.
    bytes->resize(got.count);
    return true;
}

void SelectionCommands::copyAs(ByteText::Form form)
{
    if (!m_session.isOpen())
        return;
    QByteArray bytes;
    // When nothing could be read, the clipboard keeps what it held.
    if (readSelection(ByteText::CopyAsLimit, &bytes))
        QApplication::clipboard()->setText(ByteText::format(bytes, form));
}

// Overwrites from the caret on. The whole text is parsed and its length checked before the write,
// so faulty text changes no byte.
bool SelectionCommands::pasteHexText()
{
    if (!m_session.isOpen())
        return false;
    if (!writable()) {
        m_reporter.error(m_reporter.text("Selection.readOnlyText"));
        return false;
    }
    const QString text = QApplication::clipboard()->text();
    const ByteText::Parsed parsed = ByteText::parseHex(text);
    switch (parsed.fault) {
    case ByteText::Parsed::Fault::None:
        break;
    case ByteText::Parsed::Fault::Empty:
        m_reporter.error(m_reporter.text("Selection.hexTextEmptyText"));
        return false;
    case ByteText::Parsed::Fault::NotHex:
        // position counts from 0 and the message from 1.
        m_reporter.error(m_reporter.text("Selection.hexTextBadText")
                             .arg(text.mid(parsed.position, 1), QString::number(parsed.position + 1)));
        return false;
    case ByteText::Parsed::Fault::OddDigits:
        m_reporter.error(m_reporter.text("Selection.hexTextOddText"));
        return false;
    }
    const qint64 at = m_view.viewState().caretOffset;
    // With a size of 100 and the caret at 98, two bytes fit and three are refused.
    if (at < 0 || parsed.bytes.size() > m_session.size() - at) {
        m_reporter.error(m_reporter.text("Selection.hexTextBeyondText")
                             .arg(QString::number(parsed.bytes.size()), QString::number(m_session.size() - at)));
        return false;
    }
    if (!m_session.awaitComplete())
        return false;
    EditStep step(m_session);
    const IoStatus written = m_session.write(at, parsed.bytes);
    if (!written.ok()) {
        m_reporter.failure(Reporter::Action::Write, m_session.document()->path(), written);
        return false;
    }
    return true;
}

bool SelectionCommands::saveSelectionAs()
{
    if (!m_session.isOpen() || !m_session.awaitComplete() || !m_session.document())
        return false;
    const Document &document = *m_session.document();
    const ViewState &state = m_view.viewState();
    // Nothing selected, or Select All on a device: the whole document, a device's every
    // byte.
    const bool whole = state.selectionLength <= 0 || state.wholeDeviceSelected;
    // Length, start and reader must be chosen by the same flag: scanSize belongs to scanReader,
    // the selection's length to reader.
    const qint64 length = whole ? document.scanSize() : state.selectionLength;
    const qint64 start = whole ? 0 : state.caretOffset;
    // "disk.img" suggests "disk-selection.img", "a.tar.gz" suggests "a.tar-selection.gz", and a
    // name without a suffix gets "bin".
    const QFileInfo shown(document.displayName());
    const QString path = m_reporter.services().saveFileName(
        m_reporter.text("Form1.allFilesText"),
        shown.completeBaseName() + QStringLiteral("-selection.")
            + (shown.suffix().isEmpty() ? QStringLiteral("bin") : shown.suffix()));
    if (path.isEmpty())
        return false;
    // The selected bytes as the page shows them (a device's sector with its edits); the
    // whole of a device from the device.
    const ChunkReader read = whole ? document.scanReader() : document.reader();
    SaveResult saved;
    {
        // The inner block ends the run before a failure is reported.
        LongRun run(m_progressWindow ? m_progressWindow() : nullptr, m_owner,
                    m_reporter.text("Selection.savingText"), m_progressDelay);
        // Offsets here count from the start of the new file, so the selection's start is added:
        // with start 512, offset 1048576 reads at 1049088.
        saved = saveBytesAs(
            path, length,
            [&read, start](qint64 offset, char *buffer, qint64 n) { return read(start + offset, buffer, n); },
            run.progress(), document.path());
    }
    // Tested before ok(), so that a cancel is not reported as a failure.
    if (saved.cancelled())
        return false;
    if (!saved.ok()) {
        m_reporter.failure(Reporter::Action::SaveCopy, path, saved.status);
        return false;
    }
    return true;
}

// The dialogs are built once and kept, so a new language has to be brought to them here.
void SelectionCommands::languageChanged()
{
    m_rangeDialog->applyTexts();
    m_fillDialog->applyTexts();
}
