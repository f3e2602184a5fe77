// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/working_copy.h"

// The working copy of a file made on a thread of its own, so that the file's first page
// can be shown (read from the file itself, whose bytes are the same) while the copy runs.
// The copy is made by WorkingCopy::create, with every rule it keeps: the lock, the
// exclusive create, the file's state kept on the copy, the copy built under a temporary
// name that takes the working copy's name only once it is complete.
//
// finished() is emitted from the copying thread when the copy has ended, well or not; a
// receiver on another thread gets it queued. The object must be destroyed on the thread
// that made it.
class BackgroundCopy : public QObject
{
    Q_OBJECT
public:
    BackgroundCopy(QString sourcePath, QString copyPath);
    // Stops a copy that still runs (nothing of it is left) and removes a copy that was
    // made but never taken.
    ~BackgroundCopy() override;
    BackgroundCopy(const BackgroundCopy &) = delete;
    BackgroundCopy &operator=(const BackgroundCopy &) = delete;

    QString sourcePath() const { return m_sourcePath; }
    QString copyPath() const { return m_copyPath; }

    // Waits until the copy has passed its checks and begun to copy, or has ended: the
    // checks are quick, the copying itself may take long.
    void waitUntilBegun();
    bool isFinished() const;
    // The checks were passed and the copying had begun (whatever became of it).
    bool copyBegan() const;
    // The bytes the copy takes from the file; known once it has begun.
    qint64 total() const { return m_total.load(); }

    // Waits for the end of the copy. progress (bytes copied, bytes in all) is called on
    // the waiting thread every few hundredths of a second; when it returns false the wait
    // ends with false, and the copy goes on.
    bool wait(const CopyProgress &progress);

    // The outcome, once finished; the made copy is the caller's from then on.
    WorkingCopy::Result take();

    // Stops the copy as a cancel does and waits for its thread; nothing of an unfinished
    // copy is left.
    void stop();

    // For tests, which must see the moment when the copy runs: every copy begun from now on
    // holds still at its first report of at least `bytes` bytes copied (short of its end)
    // until releaseHold() or its stop. A negative count holds nothing.
    static void holdAt(qint64 bytes);
    static void releaseHold();
    // Whether a copy holds still now.
    static bool holding();

signals:
    void finished();

private:
    void run(qint64 holdBytes);
    QString m_sourcePath;
    QString m_copyPath;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_done{0};
    std::atomic<qint64> m_total{-1};
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_begun = false;
    bool m_copyBegan = false;
    bool m_finished = false;
    WorkingCopy::Result m_result;
    bool m_taken = false;
    std::thread m_thread;
};
