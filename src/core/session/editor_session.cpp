// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/session/editor_session.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/session/edit_journal.h"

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
    while (done < length && status.ok()) {
        const qint64 n = std::min(length - done, Piece);
        const ReadResult got = m_document->read(offset + done, m_oldBytes.data(), n);
        if (!got.ok()) {
            status = got.status;
            break;
        }
        if (got.count != n) {
            status = IoStatus::failure(IoStatus::Cause::DocumentEndsEarly);
            break;
        }
        const IoStatus recorded = m_journal->record(offset + done, m_oldBytes.constData(), data + done, n);
        if (!recorded.ok()) {
            status = IoStatus::failure(IoStatus::Cause::HistoryNotWritten, {}, recorded);
            break;
        }
        status = m_document->write(offset + done, data + done, n);
        if (status.ok())
            done += n;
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
    if (m_document && !m_document->isReadOnly()) {
        const QString path = m_document->historyPath();
        IoStatus opened;
        if (!path.isEmpty())
            m_journal = EditJournal::openFile(path, m_document->size(), &opened);
        // Where no log can be made on disk the history is kept in memory: Undo works, but it
        // does not outlive the program.
        if (!m_journal)
            m_journal = EditJournal::inMemory(m_document->size());
    }
    emit historyChanged();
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
    return replay(true);
}

EditorSession::Replayed EditorSession::redo()
{
    return replay(false);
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
    QByteArray current;
    const auto apply = [&](qint64 offset, const char *from, const char *to, qint64 length) -> IoStatus {
        try {
            current.resize(length);
        } catch (const std::bad_alloc &) {
            return IoStatus::fromErrno(ENOMEM);
        }
        const ReadResult got = m_document->read(offset, current.data(), length);
        if (!got.ok())
            return got.status;
        replayed.first = replayed.first < 0 ? offset : std::min(replayed.first, offset);
        replayed.last = std::max(replayed.last, offset + length - 1);
        const size_t n = size_t(length);
        if (got.count == length && std::memcmp(current.constData(), to, n) == 0)
            return {}; // already so: the write before a crash never reached the document
        if (got.count != length || std::memcmp(current.constData(), from, n) != 0)
            return IoStatus::failure(IoStatus::Cause::HistoryDiffers, QString::number(offset));
        const IoStatus written = m_document->write(offset, to, length);
        if (written.ok())
            changed(offset, length);
        return written;
    };
    const EditJournal::Reader read = [this](qint64 offset, char *buffer, qint64 length) {
        return m_document->read(offset, buffer, length);
    };
    {
        const HeldChanges held(*this); // the step's runs are told as one change
        replayed.status = undoing ? m_journal->undo(apply, read) : m_journal->redo(apply, read);
    }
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
    // A working copy kept for the next start keeps its history.
    endHistory(m_document && isModified());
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
    endStep();
    const SaveResult saved = m_document->save(progress);
    if (saved.ok()) {
        markUnchanged();
        // A device cannot be unwritten: its sector's history ends with the save.
        if (m_journal && isDevice())
            m_journal->clear();
        else if (m_journal)
            m_journal->markSaved();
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
