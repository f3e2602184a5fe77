// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/checksums/checksum_commands.h"

#include <QCheckBox>
#include <QLabel>
#include <QSaveFile>

#include "core/checksum/checksum_choice.h"
#include "core/checksum/checksum_file.h"
#include "core/checksum/checksum_run.h"
#include "core/document/passing_reader.h"
#include "core/session/editor_session.h"
#include "core/session/page_view.h"
#include "core/session/reporter.h"
#include "features/checksums/checksum_window.h"
#include "platform/user_services.h"
#include "view/long_run.h"
#include "view/tform6.h"

namespace {


// Runs checksums over the selection or the whole of the open document and ties the checksum window
// to the session. compute() clears the old values, waits for the document to be complete, works
// out the range, reads it under a progress window and hands the values to the window. A successful
// run also records its range and name, which rangeText() and save() use later. A change of
// document or bytes clears the values, and without values there is nothing to save.
QString offsetText(qint64 offset)
{
    // Decimal first, then hexadecimal with only the digits in upper case: 255 gives "255 (0xFF)".
    return QString::number(offset) + QStringLiteral(" (0x") + QString::number(offset, 16).toUpper()
        + QLatin1Char(')');
}

} // namespace

ChecksumCommands::ChecksumCommands(EditorSession &session, PageView &view, const Reporter &reporter, Host host,
                                   QWidget *owner, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_view(view)
    , m_reporter(reporter)
    , m_host(std::move(host))
    , m_owner(owner)
    , m_window(std::make_unique<ChecksumWindow>(reporter))
{
    connect(m_window.get(), &ChecksumWindow::computeRequested, this, [this] { compute(); });
    connect(m_window.get(), &ChecksumWindow::saveRequested, this, &ChecksumCommands::save);
    // Stores the choice at each tick by the user. setTicked() blocks the boxes' signals, so
    // showWindow() does not write back what it has just read.
    connect(m_window.get(), &ChecksumWindow::tickedChanged, this, [this] {
        ChecksumChoice(m_host.settingsFolder ? m_host.settingsFolder() : QString())
            .setTicked(m_window->tickedAlgorithms());
    });
    // Values of another document, or of bytes since changed, would be taken for the ones
    // in view.
    connect(&m_session, &EditorSession::documentChanged, m_window.get(), &ChecksumWindow::clearValues);
    connect(&m_session, &EditorSession::bytesChanged, m_window.get(), &ChecksumWindow::clearValues);
    connect(&m_session, &EditorSession::contentReloaded, m_window.get(), &ChecksumWindow::clearValues);
}

// Defined here because the header only declares ChecksumWindow, and the unique_ptr needs the full
// type to delete it.
ChecksumCommands::~ChecksumCommands() = default;

void ChecksumCommands::showWindow()
{
    m_window->setTicked(ChecksumChoice(m_host.settingsFolder ? m_host.settingsFolder() : QString()).ticked());
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

bool ChecksumCommands::compute()
{
    // Done before any check, so a run that is refused, cancelled or failed leaves no values of an
    // earlier one.
    m_window->clearValues();
    const QList<ChecksumAlgorithm> algorithms = m_window->tickedAlgorithms();
    if (!m_session.isOpen()) {
        m_reporter.error(m_reporter.text("Checksums.nothingOpenText"));
        return false;
    }
    if (algorithms.isEmpty()) {
        m_reporter.error(m_reporter.text("Checksums.nothingTickedText"));
        return false;
    }
    // A working copy still being made holds only part of the file.
    if (!m_session.awaitComplete() || !m_session.document())
        return false;
    // Taken only after the wait, which can end without a document; the check above makes this
    // dereference valid.
    const Document &document = *m_session.document();
    // The selection as the view keeps it, in offsets: its first byte and its length, on the
    // page in view or beyond it.
    const ViewState &state = m_view.viewState();
    // Select All on a device stands for the whole device.
    const ChecksumRun::DocumentRange range = ChecksumRun::documentRange(
        document, state.caretOffset, state.wholeDeviceSelected ? 0 : state.selectionLength);

    // Declared outside the block below because it is judged after the run has ended.
    ChecksumRun::Outcome outcome;
    // A device's bytes are read past its bad sectors when the progress window's box says so
    // (as zeros, listed at the end).
    TForm6 *progress = m_host.progressWindow ? m_host.progressWindow() : nullptr;
    PassingReader passing(range.read, document.scanUnit(), false);
    {
        // The run and then the offer are destroyed at the end of this block, before any message
        // below is shown. Both use the progress window, and the offer refers to the reader, which
        // therefore has to outlive them.
        const GoOnOffer offer(progress, document.kind() == Document::Kind::Device, passing);
        LongRun run(progress, m_owner, m_reporter.text("Checksums.computingText"), m_progressDelay);
        outcome = ChecksumRun::compute(passing.reader(), range.offset, range.length, algorithms, run.progress());
    }
    // Comes before the outcome is looked at, so areas passed over are told of even when the run
    // was cancelled or failed later.
    m_reporter.tellPassedOver(document.path(), passing.passedOver(), m_window->windowTitle());
    if (outcome.end == ChecksumRun::Outcome::End::Cancelled)
        return false;
    if (!outcome.finished()) {
        m_reporter.error(Reporter::failureText(m_reporter.texts(), Reporter::Action::Read, document.path(),
                                               outcome.status)
                         + QLatin1Char('\n')
                         + m_reporter.text("Checksums.readStoppedText").arg(offsetText(outcome.failedOffset)));
        return false;
    }
    // Kept as numbers, not as text, so that languageChanged() can word the range again. It must be
    // set before rangeText() is called below.
    m_valuesRange = {range.whole, range.offset, range.length};
    // A selection adds its offset and length: 512 bytes at 1024 of disk.img are named
    // "disk.img:1024+512", the whole document just "disk.img".
    m_valuesName = document.displayName();
    if (!range.whole)
        m_valuesName += QLatin1Char(':') + QString::number(range.offset) + QLatin1Char('+')
            + QString::number(range.length);
    m_window->showValues(outcome.values, rangeText(), document.kind() == Document::Kind::File && m_session.isModified(),
                         m_session.marks().unreadBytes(range.offset, range.length));
    return true;
}

void ChecksumCommands::save()
{
    if (m_window->values().isEmpty())
        return;
    // Proposes the name without the range: "disk.img:1024+512" gives "disk.img.sum".
    const QString path = m_reporter.services().saveFileName(m_reporter.text("Checksums.fileFilterText"),
                                                            m_valuesName.section(QLatin1Char(':'), 0, 0)
                                                                + QStringLiteral(".sum"));
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    // Encoded first, as write() returns a count of bytes, which can differ from the number of
    // characters.
    const QByteArray text = ChecksumFile::checksumFileText(m_window->values(), m_valuesName).toUtf8();
    // QSaveFile replaces the target only in commit(), so a failure at any step leaves an existing
    // file as it was. The chain stops at the first failing step, and the error text is that
    // step's.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        m_reporter.failure(Reporter::Action::Save, path, IoStatus::worded(file.errorString()));
}

QString ChecksumCommands::rangeText() const
{
    return m_valuesRange.whole
        ? m_reporter.text("Checksums.wholeRangeText").arg(QString::number(m_valuesRange.length))
        : m_reporter.text("Checksums.selectionRangeText")
              .arg(QString::number(m_valuesRange.length), offsetText(m_valuesRange.offset));
}

void ChecksumCommands::languageChanged()
{
    // Leaves the range label's text alone, since the window does not know the range as numbers.
    m_window->applyTexts();
    // The values shown say what they are of in the language now in force.
    if (!m_window->values().isEmpty())
        m_window->rangeLabel->setText(rangeText());
}
