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

// The chunks in memory, shared by the reader (the caller's thread) and the workers. Each
// algorithm that needs the bytes whole in order has a worker of its own that takes every
// chunk; those whose values join from parts (the CRCs, Adler-32, the sums) share a few
// workers that take the chunks in turn, and their parts are joined in order as the slots
// come free. A slot is free again once every worker it waits for is done with it.
class Pipeline
{
public:
    Pipeline(int buffers, qint64 chunkLength, std::vector<std::unique_ptr<ChecksumHasher>> &hashers)
        : m_slots(size_t(buffers))
    {
        for (auto &hasher : hashers)
            (hasher->computesInParts() ? m_inParts : m_whole).push_back(hasher.get());
        for (Slot &slot : m_slots) {
            slot.bytes = std::make_unique_for_overwrite<uchar[]>(size_t(chunkLength));
            slot.parts.assign(m_inParts.size(), 0);
        }
    }

    ~Pipeline() { finish(true); }

    // Starts the workers; where no thread can be had, the caller does their work.
    void start()
    {
        m_wakes = std::make_unique<std::condition_variable[]>(m_whole.size() + MostPartWorkers);
        for (size_t i = 0; i < m_whole.size(); ++i)
            startWorker({i, 0, 1});
        if (!m_inParts.empty()) {
            // Enough workers to keep up with the read, and a slot for the reader beside theirs.
            const int most = std::max(1, std::min(MostPartWorkers, int(m_slots.size()) - 1));
            const int wanted = std::clamp(int(std::thread::hardware_concurrency()) - 1, 1, most);
            std::vector<Job> started;
            for (int p = 0; p < wanted; ++p)
                started.push_back({SIZE_MAX, size_t(p), size_t(wanted)});
            m_partWorkers = 0;
            for (const Job &job : started) {
                if (startWorker(job))
                    ++m_partWorkers;
            }
            // Workers that could not start leave their turns to the caller.
            m_partsInline = m_partWorkers < wanted;
            if (m_partsInline) {
                stopWorkers();
                m_partWorkers = 0;
                for (size_t i = 0; i < m_whole.size(); ++i)
                    startWorker({i, 0, 1});
            }
        }
    }

    // The buffer of the next chunk, once the workers are done with what it held.
    uchar *nextBuffer()
    {
        Slot &slot = m_slots[size_t(m_published) % m_slots.size()];
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_readerWake.wait(lock, [&] { return slot.pending == 0; });
        }
        join(slot);
        return slot.bytes.get();
    }

    // The chunk in nextBuffer() holds count bytes: the workers may take it.
    void publish(qint64 count)
    {
        Slot &slot = m_slots[size_t(m_published) % m_slots.size()];
        slot.count = count;
        for (size_t i : m_wholeInline)
            m_whole[i]->add(slot.bytes.get(), count);
        if (m_partsInline)
            computeParts(slot);
        slot.unjoined = !m_inParts.empty();
        const qint64 chunk = m_published;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            slot.pending = int(m_threads.size() - size_t(m_partWorkers)) + (m_partWorkers > 0 ? 1 : 0);
            ++m_published;
        }
        // Only the workers that take this chunk are woken: every whole worker, and the one
        // part worker whose turn it is.
        const size_t wholeWorkers = m_threads.size() - size_t(m_partWorkers);
        for (size_t w = 0; w < wholeWorkers; ++w)
            m_wakes[w].notify_one();
        if (m_partWorkers > 0)
            m_wakes[wholeWorkers + size_t(chunk % m_partWorkers)].notify_one();
    }

    void wakeEveryone()
    {
        for (size_t w = 0; w < m_threads.size(); ++w)
            m_wakes[w].notify_one();
        m_readerWake.notify_all();
    }

    // Waits for the workers to take every chunk and joins the last parts, or, stopping,
    // only lets them finish the chunk at hand.
    void finish(bool stopping)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_ended = true;
            m_stop = m_stop || stopping;
        }
        wakeEveryone();
        for (std::thread &thread : m_threads)
            thread.join();
        m_threads.clear();
        if (stopping)
            return;
        const qint64 first = std::max<qint64>(0, m_published - qint64(m_slots.size()));
        for (qint64 c = first; c < m_published; ++c)
            join(m_slots[size_t(c) % m_slots.size()]);
    }

private:
    struct Slot {
        std::unique_ptr<uchar[]> bytes;
        qint64 count = 0;
        int pending = 0;
        bool unjoined = false;
        std::vector<quint64> parts; // per hasher in parts
    };
    // A worker: the whole hasher it feeds (SIZE_MAX: the parts), the first chunk it takes
    // and every how many chunks it takes one.
    struct Job {
        size_t whole;
        size_t first;
        size_t stride;
    };

    bool startWorker(const Job &job)
    {
        try {
            const size_t index = m_threads.size();
            m_threads.emplace_back([this, job, index] { work(job, m_wakes[index]); });
            return true;
        } catch (const std::system_error &) {
            if (job.whole != SIZE_MAX)
                m_wholeInline.push_back(job.whole);
            return false;
        }
    }

    void stopWorkers()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        wakeEveryone();
        for (std::thread &thread : m_threads)
            thread.join();
        m_threads.clear();
        m_wholeInline.clear();
        m_stop = false;
    }

    void computeParts(Slot &slot) const
    {
        for (size_t j = 0; j < m_inParts.size(); ++j)
            slot.parts[j] = m_inParts[j]->partOf(slot.bytes.get(), slot.count);
    }

    void join(Slot &slot)
    {
        if (!slot.unjoined)
            return;
        for (size_t j = 0; j < m_inParts.size(); ++j)
            m_inParts[j]->addPart(slot.parts[j], slot.count);
        slot.unjoined = false;
    }

    void work(const Job &job, std::condition_variable &wake)
    {
        qint64 next = qint64(job.first);
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            wake.wait(lock, [&] { return m_stop || next < m_published || m_ended; });
            if (m_stop || next >= m_published)
                return;
            Slot &slot = m_slots[size_t(next) % m_slots.size()];
            lock.unlock();
            if (job.whole == SIZE_MAX)
                computeParts(slot);
            else
                m_whole[job.whole]->add(slot.bytes.get(), slot.count);
            lock.lock();
            next += qint64(job.stride);
            if (--slot.pending == 0)
                m_readerWake.notify_one();
        }
    }

    std::vector<Slot> m_slots;
    std::vector<ChecksumHasher *> m_whole;   // fed every chunk in order
    std::vector<ChecksumHasher *> m_inParts; // computed in parts and joined
    std::vector<size_t> m_wholeInline;       // whole hashers the caller feeds
    int m_partWorkers = 0;
    bool m_partsInline = false;
    std::vector<std::thread> m_threads;
    static constexpr int MostPartWorkers = 8;
    std::mutex m_mutex;
    std::condition_variable m_readerWake;                 // a slot came free
    std::unique_ptr<std::condition_variable[]> m_wakes;  // per worker: a chunk for it
    qint64 m_published = 0;
    bool m_ended = false;
    bool m_stop = false;
};

// When every algorithm's value joins from parts (the CRCs, Adler-32, the sums), nothing
// needs the bytes in order: a few workers each read a chunk of their own and compute its
// parts while it is in their cache, and the caller joins the parts in the order of the
// chunks. Each byte is still read once.
class PartReaders
{
public:
    PartReaders(const ChunkReader &read, qint64 offset, qint64 length, qint64 chunkLength,
                std::vector<std::unique_ptr<ChecksumHasher>> &hashers)
        : m_read(read), m_offset(offset), m_end(offset + length), m_chunkLength(chunkLength), m_hashers(hashers)
    {
        const qint64 firstBoundary = (offset / chunkLength) * chunkLength;
        m_count = length <= 0 ? 0 : (m_end - 1 - firstBoundary) / chunkLength + 1;
    }

    ~PartReaders() { stop(); }

    // Starts up to `workers` readers; false when none could start.
    bool start(int workers)
    {
        m_slots.resize(size_t(2 * workers));
        for (Slot &slot : m_slots)
            slot.parts.assign(m_hashers.size(), 0);
        for (int w = 0; w < workers; ++w) {
            try {
                m_threads.emplace_back([this] { work(); });
            } catch (const std::system_error &) {
                break;
            }
        }
        return !m_threads.empty();
    }

    // Joins the chunks' parts in order; progress may cancel. Fills outcome's end, status
    // and failedOffset when the run does not finish.
    void run(const Progress &progress, Outcome &outcome)
    {
        for (qint64 k = 0; k < m_count; ++k) {
            Slot &slot = m_slots[size_t(k) % m_slots.size()];
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_readerWake.wait(lock, [&] { return slot.index == k && slot.done; });
            }
            if (!slot.status.ok() || slot.count < slot.wanted) {
                outcome.end = Outcome::End::Failed;
                outcome.status = slot.status.ok() ? IoStatus::failure(IoStatus::Cause::DocumentEndsEarly) : slot.status;
                outcome.failedOffset = slot.status.ok() ? slot.first + slot.count : slot.first;
                return;
            }
            for (size_t j = 0; j < m_hashers.size(); ++j)
                m_hashers[j]->addPart(slot.parts[j], slot.count);
            const qint64 done = slot.first + slot.count - m_offset;
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                slot.index = -1;
                ++m_joined;
            }
            m_workerWake.notify_one();
            if (progress && !progress(done, m_end - m_offset)) {
                outcome.end = Outcome::End::Cancelled;
                outcome.status = IoStatus::failure(IoStatus::Cause::Cancelled);
                return;
            }
        }
    }

    void stop()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_workerWake.notify_all();
        for (std::thread &thread : m_threads)
            thread.join();
        m_threads.clear();
    }

private:
    struct Slot {
        qint64 index = -1;
        bool done = false;
        qint64 first = 0;
        qint64 wanted = 0;
        qint64 count = 0;
        IoStatus status;
        std::vector<quint64> parts;
    };

    void work()
    {
        const auto buffer = std::make_unique_for_overwrite<uchar[]>(size_t(m_chunkLength));
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_workerWake.wait(lock, [&] {
                return m_stop || m_taken >= m_count || m_taken < m_joined + qint64(m_slots.size());
            });
            if (m_stop || m_taken >= m_count)
                return;
            const qint64 k = m_taken++;
            // Another reader may take the next chunk meanwhile.
            if (m_taken < m_count && m_taken < m_joined + qint64(m_slots.size()))
                m_workerWake.notify_one();
            lock.unlock();
            const qint64 boundary = (m_offset / m_chunkLength + k) * m_chunkLength;
            const qint64 first = k == 0 ? m_offset : boundary;
            const qint64 wanted = std::min(m_end, boundary + m_chunkLength) - first;
            const ReadResult got = m_read(first, reinterpret_cast<char *>(buffer.get()), wanted);
            std::vector<quint64> parts(m_hashers.size(), 0);
            if (got.ok()) {
                for (size_t j = 0; j < m_hashers.size(); ++j)
                    parts[j] = m_hashers[j]->partOf(buffer.get(), got.count);
            }
            lock.lock();
            Slot &slot = m_slots[size_t(k) % m_slots.size()];
            slot.index = k;
            slot.done = true;
            slot.first = first;
            slot.wanted = wanted;
            slot.count = got.ok() ? got.count : 0;
            slot.status = got.status;
            slot.parts = std::move(parts);
            m_readerWake.notify_one();
        }
    }

    const ChunkReader &m_read;
    const qint64 m_offset;
    const qint64 m_end;
    const qint64 m_chunkLength;
    std::vector<std::unique_ptr<ChecksumHasher>> &m_hashers;
    qint64 m_count = 0;
    std::vector<Slot> m_slots;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_readerWake;
    std::condition_variable m_workerWake;
    qint64 m_taken = 0;  // chunks a reader has taken
    qint64 m_joined = 0; // chunks joined by the caller
    bool m_stop = false;
};

int partWorkers(int buffers)
{
    return std::clamp(int(std::thread::hardware_concurrency()) - 1, 1, std::max(1, std::min(8, buffers / 2)));
}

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
    const bool allInParts = std::all_of(hashers.begin(), hashers.end(),
                                        [](const auto &hasher) { return hasher->computesInParts(); });
    if (allInParts && length > 0) {
        PartReaders readers(read, offset, length, chunkLength, hashers);
        if (readers.start(partWorkers(options.buffers))) {
            readers.run(progress, outcome);
            readers.stop();
            if (!outcome.finished())
                return outcome;
            for (qsizetype i = 0; i < algorithms.size(); ++i)
                outcome.values.append({algorithms[i], hashers[size_t(i)]->result()});
            return outcome;
        }
    }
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
                outcome.status = got.whole(n);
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

namespace ChecksumRun {

DocumentRange documentRange(const Document &document, qint64 selectionStart, qint64 selectionLength)
{
    DocumentRange range;
    range.read = document.scanReader();
    if (selectionLength > 0) {
        range.offset = document.scanOrigin() + selectionStart;
        range.length = selectionLength;
    } else {
        range.length = document.scanSize();
        range.whole = true;
    }
    return range;
}

} // namespace ChecksumRun
