// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/background_copy.h"

#include <chrono>
#include <system_error>

namespace {

// The tests' hold (see holdAt); one for all copies.
std::mutex holdMutex;
std::condition_variable holdChanged;
qint64 holdBytes = -1; // guarded by holdMutex
int heldCopies = 0;    // guarded by holdMutex

qint64 currentHold()
{
    const std::lock_guard<std::mutex> guard(holdMutex);
    return holdBytes;
}

} // namespace

BackgroundCopy::BackgroundCopy(QString sourcePath, QString copyPath)
    : m_sourcePath(std::move(sourcePath))
    , m_copyPath(std::move(copyPath))
{
    const qint64 hold = currentHold();
    try {
        m_thread = std::thread([this, hold] { run(hold); });
    } catch (const std::system_error &) {
        // No thread to be had: the copy is made here and now.
        run(hold);
    }
}

BackgroundCopy::~BackgroundCopy()
{
    stop();
    if (m_result.object && !m_taken)
        m_result.object->discard();
}

void BackgroundCopy::run(qint64 hold)
{
    bool held = false;
    const CopyProgress progress = [this, hold, &held](qint64 done, qint64 total) {
        // Both counts are stored before m_begun is set, so total() is known to a caller that
        // waitUntilBegun lets go on after a first report.
        m_done.store(done);
        m_total.store(total);
        {
            const std::lock_guard<std::mutex> guard(m_mutex);
            if (!m_begun) {
                m_begun = true;
                m_copyBegan = true;
                m_changed.notify_all();
            }
        }
        // With a hold of 100 and a total of 1000, a report of 64 passes and one of 128 holds; a
        // first report of 1000 would not.
        if (!held && hold >= 0 && done >= hold && done < total) {
            held = true;
            std::unique_lock<std::mutex> guard(holdMutex);
            ++heldCopies;
            holdChanged.notify_all();
            holdChanged.wait(guard, [this] { return holdBytes < 0 || m_stop.load(); });
            --heldCopies;
        }
        return !m_stop.load();
    };
    WorkingCopy::Result made = WorkingCopy::create(m_sourcePath, m_copyPath, progress);
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        m_result = std::move(made);
        // Set here too, or waitUntilBegun would never return when create fails before its first
        // report.
        m_begun = true;
        m_finished = true;
        m_changed.notify_all();
    }
    // Emitted with m_mutex released, so that a directly connected receiver can call isFinished()
    // or take().
    emit finished();
}

void BackgroundCopy::waitUntilBegun()
{
    std::unique_lock<std::mutex> guard(m_mutex);
    m_changed.wait(guard, [this] { return m_begun; });
}

bool BackgroundCopy::isFinished() const
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    return m_finished;
}

bool BackgroundCopy::copyBegan() const
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    return m_copyBegan;
}

bool BackgroundCopy::wait(const CopyProgress &progress)
{
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(m_mutex);
            if (m_changed.wait_for(guard, std::chrono::milliseconds(30), [this] { return m_finished; }))
                return true;
        }
        // Called without the mutex, so a slow callback does not hold up the copy; a total still at
        // -1 is passed as 0.
        if (progress && !progress(m_done.load(), std::max<qint64>(m_total.load(), 0)))
            return false;
    }
}

WorkingCopy::Result BackgroundCopy::take()
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    // From here on the destructor leaves the made copy alone.
    m_taken = true;
    return std::move(m_result);
}

void BackgroundCopy::stop()
{
    // Set before holdMutex is taken: a holding thread then either sees the flag when it checks or
    // is already waiting and gets the notify.
    m_stop.store(true);
    {
        // A copy held for a test wakes up to its stop.
        const std::lock_guard<std::mutex> guard(holdMutex);
        holdChanged.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundCopy::holdAt(qint64 bytes)
{
    const std::lock_guard<std::mutex> guard(holdMutex);
    holdBytes = bytes;
    holdChanged.notify_all();
}

void BackgroundCopy::releaseHold()
{
    holdAt(-1);
}

bool BackgroundCopy::holding()
{
    const std::lock_guard<std::mutex> guard(holdMutex);
    return heldCopies > 0;
}
