// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QtGlobal>
#include <functional>
#include <memory>

#include "core/document/document.h"
#include "core/session/byte_marks.h"
#include "core/session/edit_journal.h"
#include "core/session/history_notice.h"

// Marker words of the editor state. Markers are compared by exact equality.
namespace Marker {
inline constexpr char File[] = "file";
inline constexpr char Device[] = "device";
inline constexpr char Modified[] = "undryshu";
inline constexpr char Unchanged[] = "kurgjo";
inline constexpr char NumberPane[] = "hextek";
inline constexpr char TextPane[] = "teksti";
inline constexpr char NoPane[] = "kurjgo";
} // namespace Marker

// What is open, as the program's rules read it: the kind and modified markers and the
// document (read-only here: bytes are written through the session alone).
struct DocumentState {
    QByteArray kind;     // "file", "device" or empty before anything was opened
    QByteArray modified; // "undryshu" or "kurgjo"; empty counts as unchanged
    const Document *document = nullptr; // null before anything was opened

    bool isFile() const { return kind == Marker::File; }
    bool isDevice() const { return kind == Marker::Device; }
    bool isModified() const { return modified == Marker::Modified; }
    bool isOpen() const { return document != nullptr; }
    // Bytes of the editable space; 0 with nothing open.
    qint64 size() const { return document ? document->size() : 0; }
};

// The one open document and what the user has done to it. Every byte the user changes
// (typing, Paste, Replace, Replace All, a device's sector) is written through write(),
// which marks the document modified and tells the listeners which bytes changed; the
// windows and features listen instead of being told by each other.
class EditorSession : public QObject
{
    Q_OBJECT
public:
    explicit EditorSession(QObject *parent = nullptr);
    ~EditorSession() override;

    DocumentState state() const;
    const Document *document() const { return m_document.get(); }
    bool isOpen() const { return m_document != nullptr; }
    bool isFile() const { return m_document && m_document->kind() == Document::Kind::File; }
    bool isDevice() const { return m_document && m_document->kind() == Document::Kind::Device; }
    bool isModified() const { return m_modified == Marker::Modified; }
    bool isReadOnly() const { return m_document && m_document->isReadOnly(); }
    qint64 size() const { return m_document ? m_document->size() : 0; }
    // The modified marker as it stands: "undryshu", "kurgjo" or empty before any answer.
    QByteArray modifiedMarker() const { return m_modified; }

    // Writes length bytes over the document at offset; on success the document is
    // modified and bytesChanged tells who listens. Nothing open, a read-only document or a
    // range outside the document fail and change nothing.
    IoStatus write(qint64 offset, const char *data, qint64 length);
    IoStatus write(qint64 offset, const QByteArray &bytes) { return write(offset, bytes.constData(), bytes.size()); }

    // The document takes its place; the one open before is closed (a file's working copy
    // goes). The modified marker stays as it was unless the caller sets it.
    void adopt(std::unique_ptr<Document> document);
    // Closes the document; nothing is open afterwards.
    void close();
    // The document as the program ends: a working copy without unsaved changes goes, one
    // with changes stays for the next start to recover.
    void release();

    // A document may show before it can be written (a file whose working copy is still
    // being made). awaitComplete() waits for it through the wait the files feature installs
    // (with its progress window); false when the wait was cancelled or the document could
    // not be completed (it is then closed). Writes, Save and the commands that scan the
    // whole document ask it first.
    void setCompletionWait(std::function<bool()> wait) { m_completionWait = std::move(wait); }
    bool awaitComplete();
    // The document has become complete: its history moves beside its bytes.
    void documentCompleted() { startHistory(); }

    // Save: the edits reach what the document was opened from; on success the document is
    // unchanged.
    SaveResult save(const CopyProgress &progress);

    // The editable bytes were read again from what the document stands for (another sector
    // of a device); nothing was written.
    void reloaded();

    void markModified()
    {
        if (!isModified())
            setModifiedMarker(Marker::Modified);
    }
    void markUnchanged() { setModifiedMarker(Marker::Unchanged); }
    void setModifiedMarker(const QByteArray &marker);

    // The document open now, to change what it shows (a device's sector); bytes are
    // written through write().
    template<class T> T *documentAs() { return dynamic_cast<T *>(m_document.get()); }
    template<class T> const T *documentAs() const { return dynamic_cast<const T *>(m_document.get()); }

    // --- History (Undo and Redo) ---------------------------------------------------------
    // A writable document keeps a history of its edits: a file's in a log beside its
    // working copy (Document::historyPath), a device's sector in memory until the sector is
    // saved or another is read. Read-only documents have none.
    // The writes between beginStep() and endStep() are one step of the history; a write
    // outside is a step of its own.
    void beginStep();
    void endStep();
    // The bytes written while a hold lasts are told once, as one span from the first to the
    // last byte changed, when the last hold ends: who listens draws a Replace All or an
    // Undo of many runs once, not once a run. A HeldChanges holds them while it lives.
    void holdChanges();
    void releaseChanges();
    // A typed byte: continues the run of typing open when offset is the byte last typed or
    // the next one (nothing else has ended it), and begins one otherwise.
    IoStatus typeByte(qint64 offset, char value);
    // How much history a Save keeps (the user's choice; 100 steps or 1 GiB of log unless
    // set): past it, the oldest steps go.
    void setHistoryLimit(const EditJournal::Limit &limit) { m_historyLimit = limit; }
    EditJournal::Limit historyLimit() const { return m_historyLimit; }
    bool canUndo() const;
    bool canRedo() const;
    // Undo writes the old bytes of the last step back, Redo the new ones of the last undone
    // step, through write's path; a byte that no longer holds what the history says it was
    // changed to is never overwritten (the step then stands as it was). changed: the bytes
    // the step spans, first and last offset.
    struct Replayed {
        IoStatus status;
        qint64 first = -1;
        qint64 last = -1;
    };
    Replayed undo();
    Replayed redo();
    // What became of the history a previous run left with the document just opened (a
    // recovered working copy's): told once, then cleared.
    HistoryNotice takeHistoryNotice();

    // The marks the features put on the document's bytes (bookmarks, bad areas, hits,
    // differences), which the page colours.
    ByteMarks &marks() { return m_marks; }
    const ByteMarks &marks() const { return m_marks; }

signals:
    void bytesChanged(qint64 offset, qint64 length);
    void modifiedChanged(bool modified);
    // Another document is open, or none.
    void documentChanged();
    // The editable bytes were read afresh (see reloaded()).
    void contentReloaded();
    // What Undo and Redo can do has changed.
    void historyChanged();
    // A Save bounded the history: its dropped oldest steps can no longer be undone.
    void historyTrimmed(qint64 dropped);
    // A write or a Save found that what the document's edits go to is gone (another
    // program removed the working copy): it was refused, and so is every one after it.
    // What the document holds can still be read (Save As keeps it).
    void documentLost(const IoStatus &why);

private:
    // Whether the edits still reach what keeps them; documentLost tells who listens when not.
    bool documentInPlace();
    void startHistory();
    void endHistory(bool keepLog);
    IoStatus writeAndRecord(qint64 offset, const char *data, qint64 length);
    // Tells of changed bytes now, or when the hold ends.
    void changed(qint64 offset, qint64 length);
    Replayed replay(bool undoing);
    EditJournal::Writer documentWriter();
    EditJournal::Reader documentReader() const;
    HistoryNotice m_historyNotice;
    std::unique_ptr<Document> m_document;
    ByteMarks m_marks;
    std::function<bool()> m_completionWait;
    QByteArray m_modified;
    std::unique_ptr<EditJournal> m_journal; // null: no history
    EditJournal::Limit m_historyLimit;
    qint64 m_typedLast = -1; // the byte last typed while a run of typing is open
    QByteArray m_oldBytes;   // what a write replaces, read for the history
    int m_holds = 0;         // holdChanges() not yet released
    qint64 m_heldFirst = -1; // the span of the bytes changed while held: first byte, end
    qint64 m_heldEnd = -1;
};

// The bytes written while one lives are told to the session's listeners once, at its end.
class HeldChanges
{
public:
    explicit HeldChanges(EditorSession &session) : m_session(session) { m_session.holdChanges(); }
    ~HeldChanges() { m_session.releaseChanges(); }
    HeldChanges(const HeldChanges &) = delete;
    HeldChanges &operator=(const HeldChanges &) = delete;

private:
    EditorSession &m_session;
};

// The writes made while one lives are one step of the session's history (Paste, Replace
// All): one Undo takes them all back, and the listeners hear of them once, at its end.
class EditStep
{
public:
    explicit EditStep(EditorSession &session) : m_session(session), m_held(session) { m_session.beginStep(); }
    ~EditStep() { m_session.endStep(); } // the held changes are told after the step ends
    EditStep(const EditStep &) = delete;
    EditStep &operator=(const EditStep &) = delete;

private:
    EditorSession &m_session;
    HeldChanges m_held;
};
