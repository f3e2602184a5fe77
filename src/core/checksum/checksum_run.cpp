// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/checksum/checksum_run.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace ChecksumRun {

namespace {

// The chunks in memory, shared by the reader (the caller's thread) and the workers. A slot
// is free again once every worker has added its bytes.
class Pipeline
{
public:
    Pipeline(int buffers, qint64 chunkLength, std::vector<std::unique_ptr<ChecksumHasher>> &hashers)
        : m_slots(size_t(buffers)), m_hashers(hashers)
    {
        for (Slot &slot : m_slots)
            slot.bytes = std::make_unique_for_overwrite<uchar[]>(size_t(chunkLength));
    }

    ~Pipeline() { finish(true); }

    // Starts a worker per hasher; where no thread can be had, the caller adds its bytes.
    void start()
    {
        m_next.assign(m_hashers.size(), 0);
        for (size_t i = 0; i < m_hashers.size(); ++i) {
            try {
                m_threads.emplace_back([this, i] { work(i); });
            } catch (const std::system_error &) {
                m_inline.push_back(i);
            }
        }
        m_workers = int(m_threads.size());
    }

    // The buffer of the next chunk, once the workers are done with what it held.
    uchar *nextBuffer()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        Slot &slot = m_slots[size_t(m_published) % m_slots.size()];
        m_changed.wait(lock, [&] { return slot.pending == 0; });
        return slot.bytes.get();
    }

    // The chunk in nextBuffer() holds count bytes: the workers may take it.
    void publish(qint64 count)
    {
        Slot &slot = m_slots[size_t(m_published) % m_slots.size()];
        for (size_t i : m_inline)
            m_hashers[i]->add(slot.bytes.get(), count);
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            slot.count = count;
            slot.pending = m_workers;
            ++m_published;
        }
        m_changed.notify_all();
    }

    // Waits for the workers to take every chunk (or, stopping, only the one at hand).
    void finish(bool stopping)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_ended = true;
            m_stop = m_stop || stopping;
        }
        m_changed.notify_all();
        for (std::thread &thread : m_threads)
            thread.join();
        m_threads.clear();
    }

private:
    struct Slot {
        std::unique_ptr<uchar[]> bytes;
        qint64 count = 0;
        int pending = 0;
    };

    void work(size_t worker)
    {
        ChecksumHasher &hasher = *m_hashers[worker];
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            qint64 &next = m_next[worker];
            m_changed.wait(lock, [&] { return m_stop || next < m_published || m_ended; });
            if (m_stop || next >= m_published)
                return;
            Slot &slot = m_slots[size_t(next) % m_slots.size()];
            lock.unlock();
            hasher.add(slot.bytes.get(), slot.count);
            lock.lock();
            ++next;
            if (--slot.pending == 0)
                m_changed.notify_all();
        }
    }

    std::vector<Slot> m_slots;
    std::vector<std::unique_ptr<ChecksumHasher>> &m_hashers;
    std::vector<qint64> m_next; // per worker: the next chunk it takes
    std::vector<size_t> m_inline;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    qint64 m_published = 0;
    int m_workers = 0;
    bool m_ended = false;
    bool m_stop = false;
};

} // namespace

Outcome compute(const ChunkReader &read, qint64 offset, qint64 length, const QList<ChecksumAlgorithm> &algorithms,
                const Progress &progress, const Options &options)
{
    Outcome outcome;
    std::vector<std::unique_ptr<ChecksumHasher>> hashers;
    for (ChecksumAlgorithm algorithm : algorithms) {
        hashers.push_back(Checksums::makeHasher(algorithm));
        if (!hashers.back()) {
            outcome.end = Outcome::End::Failed;
            outcome.status = IoStatus::worded(Checksums::displayName(algorithm));
            return outcome;
        }
    }
    const qint64 chunkLength = std::max<qint64>(options.chunkLength, 1);
    length = std::max<qint64>(length, 0);
    {
        Pipeline pipeline(std::max(options.buffers, 1), chunkLength, hashers);
        pipeline.start();
        const qint64 end = offset + length;
        qint64 at = offset;
        while (at < end) {
            // Chunks after the first start on a multiple of the chunk length.
            const qint64 n = std::min(end, (at / chunkLength + 1) * chunkLength) - at;
            uchar *buffer = pipeline.nextBuffer();
            const ReadResult got = read(at, reinterpret_cast<char *>(buffer), n);
            if (!got.ok() || got.count < n) {
                outcome.end = Outcome::End::Failed;
                outcome.status = got.ok() ? IoStatus::failure(IoStatus::Cause::DocumentEndsEarly) : got.status;
                outcome.failedOffset = got.ok() ? at + got.count : at;
                pipeline.finish(true);
                return outcome;
            }
            pipeline.publish(n);
            at += n;
            if (progress && !progress(at - offset, length)) {
                outcome.end = Outcome::End::Cancelled;
                outcome.status = IoStatus::failure(IoStatus::Cause::Cancelled);
                pipeline.finish(true);
                return outcome;
            }
        }
        pipeline.finish(false);
    }
    for (qsizetype i = 0; i < algorithms.size(); ++i)
        outcome.values.append({algorithms[i], hashers[size_t(i)]->result()});
    return outcome;
}

QString hex(const QByteArray &value)
{
    return QString::fromLatin1(value.toHex());
}

} // namespace ChecksumRun
