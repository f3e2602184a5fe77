// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/session/editor_session.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "core/session/edit_journal.h"
#include "core/session/stop_point.h"

EditorSession::EditorSession(QObject *parent) : QObject(parent) {}

EditorSession::~EditorSession()
{
    release();
}

DocumentState EditorSession::state() const
{
    DocumentState state;
    if (isFile())
        state.kind = Marker::File;
    else if (isDevice())
        state.kind = Marker::Device;
    state.modified = m_modified;
    state.document = m_document.get();
    return state;
}

bool EditorSession::awaitComplete()
{
    return !m_document || !m_completionWait || m_completionWait();
}

// Every write waits for a document that is not complete yet; the commands have waited
// already, so this only guards against a write that would go nowhere.
IoStatus EditorSession::write(qint64 offset, const char *data, qint64 length)
{
    if (!awaitComplete())
        return IoStatus::failure(IoStatus::Cause::Cancelled);
    if (!m_document)
        return IoStatus::failure(IoStatus::Cause::NoDocument);
    if (!documentInPlace())
        return IoStatus::failure(IoStatus::Cause::Cancelled); // the listeners have told the user
    if (m_typedLast >= 0)
        endStep(); // another command ends a run of typing
    return writeAndRecord(offset, data, length);
}

// The one place where the document's bytes change: the change goes to the history first,
// then to the document. A long write (a Replace All's run, a large Paste) is recorded and
// written piece by piece, so that the history never holds more than a piece in memory.
IoStatus EditorSession::writeAndRecord(qint64 offset, const char *data, qint64 length)
{
    if (!m_journal || offset < 0 || length <= 0 || offset > size() || length > size() - offset) {
        const IoStatus written = m_document->write(offset, data, length);
        if (!written.ok())
            return written;
        markModified();
        changed(offset, length);
        return written;
    }
    constexpr qint64 Piece = 256 * 1024;
    const bool couldUndo = m_journal->canUndo();
    const bool couldRedo = m_journal->canRedo();
    IoStatus status;
    qint64 done = 0;
    try {
        m_oldBytes.resize(std::min(length, Piece));
    } catch (const std::bad_alloc &) {
        return IoStatus::fromErrno(ENOMEM);
    }
    // The whole write goes to the history before any of it reaches the document, and a
    // write that cannot be completed is taken back whole: a run of writes (Replace All)
    // stopped by a full disk has changed exactly what it says it has.
    const qint64 mark = m_journal->end();
    for (qint64 at = 0; at < length && status.ok(); at += Piece) {
        const qint64 n = std::min(length - at, Piece);
        status = m_document->read(offset + at, m_oldBytes.data(), n).whole(n);
        if (!status.ok())
            break;
        const IoStatus recorded = m_journal->record(offset + at, m_oldBytes.constData(), data + at, n);
        if (!recorded.ok())
            status = IoStatus::failure(IoStatus::Cause::HistoryNotWritten, {}, recorded);
    }
    while (done < length && status.ok()) {
        const qint64 n = std::min(length - done, Piece);
        status = m_document->write(offset + done, data + done, n);
        StopPoint::pass();
        if (status.ok())
            done += n;
    }
    if (!status.ok()) {
        // Each piece is turned back where its bytes prove it; a piece the failed write left
        // part new, part old, included.
        const auto plainWrite = [this](qint64 at, const char *bytes, qint64 n) { return m_document->write(at, bytes, n); };
        m_journal->takeBack(mark, plainWrite, documentReader());
        done = 0;
    }
    if (m_oldBytes.size() > Piece)
        m_oldBytes.clear();
    if (couldUndo != m_journal->canUndo() || couldRedo != m_journal->canRedo())
        emit historyChanged();
    if (done > 0) {
        markModified();
        changed(offset, done);
    }
    return status;
}

void EditorSession::startHistory()
{
    m_journal.reset();
    m_typedLast = -1;
    m_historyNotice = {};
    if (m_document && !m_document->isReadOnly()) {
        const QString path = m_document->historyPath();
        IoStatus opened;
        if (!path.isEmpty()) {
            Document *document = m_document.get();
            const EditJournal::Tie tie{[document] { return document->historyTag(); },
                                       [document](const QByteArray &tag) { return document->keepHistoryTag(tag); },
                                       documentReader()};
            m_journal = EditJournal::openFile(path, m_document->size(), tie, &opened);
        }
        if (m_journal) {
            // An Undo or Redo the end of the last run cut short is settled before anything else.
            EditJournal::Span span;
            m_journal->settle(documentWriter(), documentReader(), &span);
            m_historyNotice = m_journal->notice();
            if (m_historyNotice.cut == HistoryNotice::Cut::Finished || m_historyNotice.cut == HistoryNotice::Cut::RolledBack)
                markModified();
        }
        // Where no log can be made on disk the history is kept in memory: Undo works, but it
        // does not outlive the program.
        if (!m_journal)
            m_journal = EditJournal::inMemory(m_document->size());
    }
    emit historyChanged();
}

EditJournal::Writer EditorSession::documentWriter()
{
    return [this](qint64 offset, const char *bytes, qint64 length) {
        const IoStatus written = m_document->write(offset, bytes, length);
        if (written.ok())
            changed(offset, length);
        return written;
    };
}

EditJournal::Reader EditorSession::documentReader() const
{
    return [this](qint64 offset, char *buffer, qint64 length) { return m_document->read(offset, buffer, length); };
}

HistoryNotice EditorSession::takeHistoryNotice()
{
    return std::exchange(m_historyNotice, HistoryNotice());
}

void EditorSession::endHistory(bool keepLog)
{
    if (m_journal && !keepLog)
        m_journal->discard();
    m_journal.reset();
    m_typedLast = -1;
}

void EditorSession::holdChanges()
{
    ++m_holds;
}

void EditorSession::releaseChanges()
{
    if (m_holds <= 0 || --m_holds > 0 || m_heldFirst < 0)
        return;
    const qint64 first = m_heldFirst;
    const qint64 end = m_heldEnd;
    m_heldFirst = m_heldEnd = -1;
    emit bytesChanged(first, end - first);
}

void EditorSession::changed(qint64 offset, qint64 length)
{
    if (m_holds == 0) {
        emit bytesChanged(offset, length);
        return;
    }
    m_heldFirst = m_heldFirst < 0 ? offset : std::min(m_heldFirst, offset);
    m_heldEnd = std::max(m_heldEnd, offset + length);
}

void EditorSession::beginStep()
{
    m_typedLast = -1;
    if (m_journal)
        m_journal->beginStep();
}

void EditorSession::endStep()
{
    m_typedLast = -1;
    if (m_journal)
        m_journal->endStep();
}

IoStatus EditorSession::typeByte(qint64 offset, char value)
{
    if (!awaitComplete())
        return IoStatus::failure(IoStatus::Cause::Cancelled);
    if (!m_document)
        return IoStatus::failure(IoStatus::Cause::NoDocument);
    if (!documentInPlace())
        return IoStatus::failure(IoStatus::Cause::Cancelled); // the listeners have told the user
    const bool continues = m_journal && m_journal->stepOpen() && m_typedLast >= 0
        && (offset == m_typedLast || offset == m_typedLast + 1);
    if (!continues)
        beginStep();
    const IoStatus written = writeAndRecord(offset, &value, 1);
    if (written.ok())
        m_typedLast = offset;
    else
        endStep();
    return written;
}

bool EditorSession::canUndo() const
{
    return m_journal && m_journal->canUndo();
}

bool EditorSession::canRedo() const
{
    return m_journal && m_journal->canRedo();
}

EditorSession::Replayed EditorSession::undo()
{
    if (m_document && !documentInPlace())
        return {IoStatus::failure(IoStatus::Cause::Cancelled)};
    return replay(true);
}

EditorSession::Replayed EditorSession::redo()
{
    if (m_document && !documentInPlace())
        return {IoStatus::failure(IoStatus::Cause::Cancelled)};
    return replay(false);
}

bool EditorSession::documentInPlace()
{
    const IoStatus there = m_document->stillInPlace();
    if (there.ok())
        return true;
    emit documentLost(there);
    return false;
}

EditorSession::Replayed EditorSession::replay(bool undoing)
{
    Replayed replayed;
    if (!m_journal || !(undoing ? m_journal->canUndo() : m_journal->canRedo())) {
        replayed.status = IoStatus::failure(undoing ? IoStatus::Cause::NothingToUndo
                                                    : IoStatus::Cause::NothingToRedo);
        return replayed;
    }
    endStep();
    EditJournal::Span span;
    {
        const HeldChanges held(*this); // the step's runs are told as one change
        replayed.status = undoing ? m_journal->undo(documentWriter(), documentReader(), &span)
                                  : m_journal->redo(documentWriter(), documentReader(), &span);
    }
    replayed.first = span.first;
    replayed.last = span.last;
    setModifiedMarker(m_journal->atSaved() ? QByteArray(Marker::Unchanged) : QByteArray(Marker::Modified));
    emit historyChanged();
    return replayed;
}

void EditorSession::adopt(std::unique_ptr<Document> document)
{
    endHistory(false);
    if (m_document)
        m_document->close();
    m_document = std::move(document);
    startHistory();
    emit documentChanged();
}

void EditorSession::close()
{
    if (!m_document)
        return;
    endHistory(false);
    m_document->close();
    m_document.reset();
    emit historyChanged();
    emit documentChanged();
}

void EditorSession::release()
{
    // A working copy kept for the next start keeps its history; one that another program
    // removed has nothing left to recover, and its history goes.
    endHistory(m_document && isModified() && m_document->stillInPlace().ok());
    if (m_document && !isModified())
        m_document->close();
    m_document.reset();
}

SaveResult EditorSession::save(const CopyProgress &progress)
{
    if (!awaitComplete())
        return {IoStatus::failure(IoStatus::Cause::Cancelled)};
    if (!m_document)
        return {IoStatus::failure(IoStatus::Cause::NoDocument)};
    if (!documentInPlace())
        return {IoStatus::failure(IoStatus::Cause::Cancelled)};
    endStep();
    StopPoint::pass();
    const SaveResult saved = m_document->save(progress);
    StopPoint::pass();
    if (saved.ok()) {
        markUnchanged();
        // A device cannot be unwritten: its sector's history ends with the save.
        if (m_journal && isDevice())
            m_journal->clear();
        else if (m_journal) {
            // The history stays bounded: past its limit the oldest steps go at a Save. A log
            // that cannot be rewritten stays whole, and the history with it.
            qint64 dropped = 0;
            if (!m_journal->compact(m_historyLimit, &dropped).ok()) {
            }
            m_journal->markSaved();
            if (dropped > 0)
                emit historyTrimmed(dropped);
        }
        emit historyChanged();
    }
    return saved;
}

void EditorSession::reloaded()
{
    // Another sector: the history of the one before ends.
    if (m_journal && isDevice()) {
        m_journal->clear();
        m_typedLast = -1;
        emit historyChanged();
    }
    emit contentReloaded();
}

void EditorSession::setModifiedMarker(const QByteArray &marker)
{
    const bool was = isModified();
    m_modified = marker;
    if (was != isModified())
        emit modifiedChanged(isModified());
}
