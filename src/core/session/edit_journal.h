// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/session/history_notice.h"
#include "platform/io_status.h"

// The history of a document's edits, for Undo and Redo: an append-only log of records,
// each (offset, the bytes before, the bytes after) under a checksum, written before the
// document changes. Undo and Redo append a record of their own before they write, so that
// the log read from its start always tells which steps stand. For a file the log is a file
// beside the working copy, so that the history outlives a crash and the old bytes of a
// large Replace All are never held in memory; for a device's sector it lives in memory.
//
// A step is one user action: the records appended between beginStep() and endStep(),
// which lie one after the other in the log. A record cut short at the end of the log (the
// program killed mid-write) is dropped when the log is read; a damaged record elsewhere
// is passed over, and only the steps that can be proven after it are kept.
//
// A log on disk is tied to its document: its header holds a random tag, written into the
// document too (a file's working copy keeps it in an extended attribute), with the
// document's size. A log whose tag the document does not hold is never taken up. Where the
// document can keep no tag at all (a file system without extended attributes), a log is
// taken up only when its size is the document's and the bytes of its last step stand in
// the document: that tells another file's history apart, though not one forged to match.
class EditJournal
{
public:
    // How the document holds the tag of its log: read() gives the tag kept (empty when
    // none; nullopt when the document can keep none at all), write() keeps one (false when
    // it cannot). document reads the document's bytes.
    struct Tie {
        std::function<std::optional<QByteArray>()> read;
        std::function<bool(const QByteArray &)> write;
        std::function<ReadResult(qint64 offset, char *buffer, qint64 length)> document;
    };

    // A log in memory.
    static std::unique_ptr<EditJournal> inMemory(qint64 documentSize);
    // The log at path, made when missing; one a previous run left there is read and its
    // history taken up when it is tied to this document (notice() tells what became of it).
    static std::unique_ptr<EditJournal> openFile(const QString &path, qint64 documentSize, const Tie &tie,
                                                 IoStatus *status);

    ~EditJournal();
    EditJournal(const EditJournal &) = delete;
    EditJournal &operator=(const EditJournal &) = delete;

    QString path() const; // empty for a log in memory

    void beginStep();
    void endStep();
    bool stepOpen() const { return m_stepOpen; }

    // Appends the change of length bytes at offset from oldBytes to newBytes to the open
    // step (a step of its own when none is open). Steps that were undone go: they can no
    // longer be redone.
    IoStatus record(qint64 offset, const char *oldBytes, const char *newBytes, qint64 length);

    bool canUndo() const { return m_applied > 0; }
    bool canRedo() const { return m_applied < qint64(m_steps.size()); }

    // How Undo and Redo reach the document: write puts bytes at offset, read reads them.
    using Writer = std::function<IoStatus(qint64 offset, const char *bytes, qint64 length)>;
    using Reader = std::function<ReadResult(qint64 offset, char *buffer, qint64 length)>;
    // The bytes a step spans: first and last offset (-1 when none).
    struct Span {
        qint64 first = -1;
        qint64 last = -1;
    };
    // Undo replays the last step standing backwards (after to before), Redo the first
    // undone forwards. Every byte a change covers must hold, one by one, its value before
    // or after the change (a write cut short leaves some of each); a byte that holds
    // neither refuses the whole step before anything is written. A write that fails
    // part-way turns back exactly what this replay wrote, and the step stands as it was.
    IoStatus undo(const Writer &write, const Reader &read, Span *span);
    IoStatus redo(const Writer &write, const Reader &read, Span *span);

    // Where the next record goes: a mark for takeBack().
    qint64 end() const { return m_end; }
    // The records appended since mark go from the log, and what of their changes reached the
    // document (through write) is turned back, byte by byte where the bytes prove it: one
    // write of many pieces that cannot be completed leaves nothing of itself.
    IoStatus takeBack(qint64 mark, const Writer &write, const Reader &read);

    // The log a previous run left may end with an Undo or Redo that the end of that run cut
    // short: it is finished where the bytes prove it can be, turned back otherwise, or
    // left. Run once after openFile(); notice() tells what was done.
    IoStatus settle(const Writer &write, const Reader &read, Span *span);
    // What became of the history a previous run left (see HistoryNotice).
    const HistoryNotice &notice() const { return m_notice; }

    // The document as it stands now is the one saved (or opened).
    IoStatus markSaved();
    // Whether the document stands as it was last saved (or opened).
    bool atSaved() const { return m_savedAt == m_applied; }

    // How much history is kept past a Save: at most this many steps, of at most this many
    // bytes of log.
    struct Limit {
        qint64 steps = 100;
        qint64 bytes = qint64(1) << 30;
    };
    // Past the limit, the oldest steps that stand go from the log (they can no longer be
    // undone), and so do the records of steps that can no longer be redone; *dropped says
    // how many steps went. The log is rewritten beside itself and takes its place whole.
    IoStatus compact(const Limit &limit, qint64 *dropped);

    // Every step goes; the log starts afresh.
    IoStatus clear();
    // The log's file goes (when its path still names it); the history ends.
    void discard();

    // Where the log's bytes are kept (a file, memory).
    class Store;

private:
    struct Step {
        qint64 start = 0; // first record's position in the log
        qint64 end = 0;   // just past the last record
    };
    EditJournal(std::unique_ptr<Store> store, qint64 documentSize, Tie tie);
    IoStatus load();
    IoStatus loadRecords(qint64 position, qint64 size);
    void forgetSteps();
    IoStatus writeHeader();
    IoStatus appendMark(char kind);
    // Visits the records of step in replay order: visit(position, record, record's size).
    using Visit = std::function<IoStatus(qint64 position, const char *record, qint64 total)>;
    IoStatus walk(const Step &step, bool backwards, const Visit &visit) const;
    // Whether the step can be replayed over the bytes as they are, without writing.
    IoStatus check(const Step &step, bool backwards, const Reader &read, Span *span);
    // Replays the step; *wrote tells whether any byte was written.
    IoStatus apply(const Step &step, bool backwards, const Writer &write, const Reader &read, Span *span,
                   bool *wrote);
    IoStatus replay(bool undoing, const Writer &write, const Reader &read, Span *span);
    void dropUndone();

    std::unique_ptr<Store> m_store;
    qint64 m_documentSize = 0;
    Tie m_tie;
    HistoryNotice m_notice;
    char m_lastKind = 0;       // the kind of the last record the log held when it was read
    bool m_lastMarkMoved = false; // that record was an Undo or Redo mark that moved a step
    qint64 m_end = 0;          // where the next record goes
    std::vector<Step> m_steps; // in the order they were made
    qint64 m_applied = 0;      // steps standing: m_steps[0, m_applied)
    qint64 m_savedAt = 0;      // m_applied when last saved; -1 when that state is gone
    bool m_stepOpen = false;
    bool m_stepHasRecords = false;
    quint64 m_nextStepId = 1;
    QByteArray m_buffer; // the record being appended
    QByteArray m_from, m_to;          // the bytes a sparse record's replay goes from and to
};
