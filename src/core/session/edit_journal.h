// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

#include "platform/io_status.h"

// The history of a document's edits, for Undo and Redo: an append-only log of records,
// each (offset, the bytes before, the bytes after) under a checksum, written before the
// document changes. Undo and Redo append a record of their own before they write, so that
// the log read from its start always tells which steps stand. For a file the log is a file
// beside the working copy, so that the history outlives a crash and the old bytes of a
// large Replace All are never held in memory; for a device's sector it lives in memory.
//
// A step is one user action: the records appended between beginStep() and endStep(),
// which lie one after the other in the log. A record cut short or damaged at the end of
// the log (the program killed mid-write) is dropped when the log is read.
class EditJournal
{
public:
    // A log in memory.
    static std::unique_ptr<EditJournal> inMemory(qint64 documentSize);
    // The log at path, made when missing; one a previous run left there is read and its
    // history taken up, unless it belongs to a document of another size.
    static std::unique_ptr<EditJournal> openFile(const QString &path, qint64 documentSize,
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

    // One change of a step as Undo or Redo replays it: the bytes at offset go from `from`
    // to `to`. Returns false (with the reason) to stop.
    using Replay = std::function<IoStatus(qint64 offset, const char *from, const char *to, qint64 length)>;
    // Undo replays the last step standing backwards (after to before), Redo the first
    // undone forwards. When replay fails part-way, the changes already replayed are turned
    // back and the step stands as it was.
    // A record that keeps only the bytes that changed reads the others through read.
    using Reader = std::function<ReadResult(qint64 offset, char *buffer, qint64 length)>;
    IoStatus undo(const Replay &replay, const Reader &read);
    IoStatus redo(const Replay &replay, const Reader &read);

    // The document as it stands now is the one saved (or opened).
    IoStatus markSaved();
    // Whether the document stands as it was last saved (or opened).
    bool atSaved() const { return m_savedAt == m_applied; }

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
    EditJournal(std::unique_ptr<Store> store, qint64 documentSize);
    IoStatus load();
    IoStatus writeHeader();
    IoStatus appendMark(char kind);
    IoStatus replay(const Step &step, bool backwards, const Replay &apply, const Reader &read);
    void dropUndone();

    std::unique_ptr<Store> m_store;
    qint64 m_documentSize = 0;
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
