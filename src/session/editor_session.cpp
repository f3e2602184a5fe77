/*
 * Owns at most one open document, forwards writes and saves to it, and reports changes through
 * signals. Writes and saves touch the modified marker only after they succeed. Adopting or closing
 * a document emits documentChanged once the pointer is updated, so receivers already see the new
 * state.
 */
#include "session/editor_session.h"

#include <cerrno>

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

IoStatus EditorSession::write(qint64 offset, const char *data, qint64 length)
{
    if (!m_document)
        return IoStatus::failure(EBADF, QStringLiteral("No document is open"));
    const IoStatus written = m_document->write(offset, data, length);
    // A failed write returns before the marker changes or bytesChanged is emitted.
    if (!written.ok())
        return written;
    markModified();
    emit bytesChanged(offset, length);
    return written;
}

void EditorSession::adopt(std::unique_ptr<Document> document)
{
    if (m_document)
        m_document->close();
    m_document = std::move(document);
    emit documentChanged();
}

void EditorSession::close()
{
    if (!m_document)
        return;
    m_document->close();
    m_document.reset();
    emit documentChanged();
}

void EditorSession::release()
{
    // A modified document is dropped without calling close() here, and no signal is emitted,
    // unlike in close().
    if (m_document && !isModified())
        m_document->close();
    m_document.reset();
}

SaveResult EditorSession::save(const CopyProgress &progress)
{
    if (!m_document)
        return {IoStatus::failure(EBADF, QStringLiteral("No document is open")), false};
    const SaveResult saved = m_document->save(progress);
    if (saved.ok())
        markUnchanged();
    return saved;
}

void EditorSession::reloaded()
{
    emit contentReloaded();
}

void EditorSession::setModifiedMarker(const QByteArray &marker)
{
    // Taken before the assignment, so swapping markers emits nothing unless isModified() flips.
    const bool was = isModified();
    m_modified = marker;
    if (was != isModified())
        emit modifiedChanged(isModified());
}
