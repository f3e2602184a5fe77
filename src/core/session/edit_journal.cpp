// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/session/edit_journal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fd_io.h"
#include "platform/native_path.h"

namespace {

// The log starts with these 8 bytes and the document's size (8 bytes).
constexpr char FileMagic[8] = {'M', 'V', 'X', 'J', 'R', 'N', 'L', '1'};
constexpr qint64 FileHeaderSize = 16;

// Every record: a head, then the old and the new bytes (length each, edits only), then
// the checksum of all that and the record's whole size, so that the log reads backwards.
// A change that leaves most of its bytes as they were (a dense Replace All writes whole
// runs back) is kept as a sparse record instead: after the head, the number of stretches
// that changed and their bytes in all, each stretch's place and length, then the old and
// the new bytes of the stretches alone.
constexpr quint32 RecordMagic = 0x4a584d56;
struct RecordHead {
    quint32 magic;
    char kind;
    char unused[3];
    quint64 step;
    qint64 offset;
    qint64 length;
};
static_assert(sizeof(RecordHead) == 32);
constexpr qint64 TrailerSize = 8;

constexpr char Edit = 'W';
constexpr char Sparse = 'D';
constexpr char UndoMark = 'U';
constexpr char RedoMark = 'R';
constexpr char SaveMark = 'S';

// How much of the log is read at a time when it is walked.
constexpr qint64 WindowSize = qint64(1) << 20;

// The CRC-32 of zlib and PNG, eight bytes a step: table k gives the checksum's change for
// a byte followed by k zero bytes, so the eight lookups of a step are independent.
quint32 crc32(quint32 crc, const char *data, qint64 length)
{
    using Tables = std::array<std::array<quint32, 256>, 8>;
    static const Tables table = [] {
        Tables t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (size_t k = 1; k < 8; ++k) {
            for (size_t i = 0; i < 256; ++i)
                t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xff];
        }
        return t;
    }();
    const auto *bytes = reinterpret_cast<const quint8 *>(data);
    crc = ~crc;
    qint64 i = 0;
    for (; i + 8 <= length; i += 8) {
        const quint32 low = crc ^ (quint32(bytes[i]) | quint32(bytes[i + 1]) << 8 | quint32(bytes[i + 2]) << 16
                                   | quint32(bytes[i + 3]) << 24);
        const quint32 high = quint32(bytes[i + 4]) | quint32(bytes[i + 5]) << 8 | quint32(bytes[i + 6]) << 16
            | quint32(bytes[i + 7]) << 24;
        crc = table[7][low & 0xff] ^ table[6][(low >> 8) & 0xff] ^ table[5][(low >> 16) & 0xff]
            ^ table[4][low >> 24] ^ table[3][high & 0xff] ^ table[2][(high >> 8) & 0xff]
            ^ table[1][(high >> 16) & 0xff] ^ table[0][high >> 24];
    }
    for (; i < length; ++i)
        crc = table[0][(crc ^ bytes[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}

qint64 recordSize(qint64 length)
{
    return qint64(sizeof(RecordHead)) + 2 * length + TrailerSize;
}

// What follows the head of a sparse record: the number of stretches and the bytes they
// take, each stretch as its distance from the end of the one before (from the record's
// offset for the first) and its length, both in 7-bit groups, then its old and its new
// bytes.
struct SparseCounts {
    quint32 stretches;
    quint32 payload;
};
static_assert(sizeof(SparseCounts) == 8);
constexpr qint64 SparseOverhead = qint64(sizeof(RecordHead) + sizeof(SparseCounts)) + TrailerSize;

// Equal bytes between two changed ones that are fewer than this are kept in one stretch
// with them, so that close changes are copied as one.
constexpr qint64 JoinEqual = 4;

// A sparse record notes places within its change in 32 bits.
constexpr qint64 MaxSparseLength = qint64(1) << 30;

quint64 word(const char *at)
{
    quint64 v;
    std::memcpy(&v, at, 8);
    return v;
}

// The first and the last byte (0 to 7, in memory order) where two words that differ
// (x is their exclusive or) differ.
int firstDiffering(quint64 x)
{
    return (std::endian::native == std::endian::little ? std::countr_zero(x) : std::countl_zero(x)) / 8;
}
int lastDiffering(quint64 x)
{
    return 7 - (std::endian::native == std::endian::little ? std::countl_zero(x) : std::countr_zero(x)) / 8;
}

char *putNumber(char *out, quint64 v)
{
    while (v >= 0x80) {
        *out++ = char(0x80 | (v & 0x7f));
        v >>= 7;
    }
    *out++ = char(v);
    return out;
}

// A number written by putNumber at *at, before end; false when it runs past end or is
// too long for a place in a record.
bool takeNumber(const char *&at, const char *end, quint64 *v)
{
    *v = 0;
    for (int shift = 0; at < end && shift < 35; shift += 7) {
        const quint8 b = quint8(*at++);
        *v |= quint64(b & 0x7f) << shift;
        if (!(b & 0x80))
            return true;
    }
    return false;
}

// Copies length bytes; a short stretch is copied as one word where both sides have room
// for it (the bytes past length are written over later or lie past the record's end).
void copyStretch(char *to, const char *toEnd, const char *from, const char *fromEnd, qint64 length)
{
    if (length <= 8 && toEnd - to >= 8 && fromEnd - from >= 8)
        std::memcpy(to, from, 8);
    else
        std::memcpy(to, from, size_t(length));
}

// Writes the stretches where newBytes differ from oldBytes into out (room bytes at most);
// returns the bytes written, or -1 when they would not fit (the change is better kept
// whole) or nothing changed.
qint64 encodeStretches(const char *oldBytes, const char *newBytes, qint64 length, char *out, qint64 room,
                       quint32 *stretches)
{
    char *at = out;
    char *const end = out + room;
    const char *const oldEnd = oldBytes + length;
    const char *const newEnd = newBytes + length;
    qint64 previousEnd = 0;
    quint32 count = 0;
    qint64 i = 0;
    for (;;) {
        // The next byte that changes: 32 equal bytes passed at a time, then a word.
        while (i + 32 <= length) {
            const quint64 x = (word(oldBytes + i) ^ word(newBytes + i))
                | (word(oldBytes + i + 8) ^ word(newBytes + i + 8)) | (word(oldBytes + i + 16) ^ word(newBytes + i + 16))
                | (word(oldBytes + i + 24) ^ word(newBytes + i + 24));
            if (x)
                break;
            i += 32;
        }
        while (i + 8 <= length) {
            const quint64 x = word(oldBytes + i) ^ word(newBytes + i);
            if (x) {
                i += firstDiffering(x);
                break;
            }
            i += 8;
        }
        while (i < length && i + 8 > length && oldBytes[i] == newBytes[i])
            ++i;
        if (i >= length)
            break;
        // Where the stretch ends: after the last changed byte that is followed by fewer
        // than JoinEqual equal ones.
        const qint64 start = i;
        qint64 stop = i + 1;
        i = stop;
        while (i < length && i - stop < JoinEqual) {
            if (i + 8 <= length) {
                const quint64 x = word(oldBytes + i) ^ word(newBytes + i);
                if (x)
                    stop = i + lastDiffering(x) + 1;
                i += 8;
            } else {
                if (oldBytes[i] != newBytes[i])
                    stop = i + 1;
                ++i;
            }
        }
        const qint64 n = stop - start;
        if (end - at < 10 + 2 * n)
            return -1;
        at = putNumber(at, quint64(start - previousEnd));
        at = putNumber(at, quint64(n));
        copyStretch(at, end, oldBytes + start, oldEnd, n);
        at += n;
        copyStretch(at, end, newBytes + start, newEnd, n);
        at += n;
        ++count;
        previousEnd = stop;
        i = std::max(i, stop);
    }
    *stretches = count;
    return count > 0 ? at - out : -1;
}

} // namespace

// Where the log's bytes are kept: a file or memory.
class EditJournal::Store
{
public:
    virtual ~Store() = default;
    virtual ReadResult read(qint64 position, char *buffer, qint64 length) const = 0;
    virtual IoStatus write(qint64 position, const char *data, qint64 length) = 0;
    virtual IoStatus truncate(qint64 size) = 0;
    virtual qint64 size() const = 0;
    virtual QString path() const { return {}; }
    virtual void discard() {}
};

namespace {

class MemoryStore final : public EditJournal::Store
{
public:
    ReadResult read(qint64 position, char *buffer, qint64 length) const override
    {
        const qint64 count = std::clamp<qint64>(m_bytes.size() - position, 0, length);
        if (count > 0)
            std::memcpy(buffer, m_bytes.constData() + position, size_t(count));
        return {count, {}};
    }
    IoStatus write(qint64 position, const char *data, qint64 length) override
    {
        try {
            if (position + length > m_bytes.size())
                m_bytes.resize(position + length);
        } catch (const std::bad_alloc &) {
            return IoStatus::fromErrno(ENOMEM);
        }
        std::memcpy(m_bytes.data() + position, data, size_t(length));
        return {};
    }
    IoStatus truncate(qint64 size) override
    {
        m_bytes.truncate(size);
        return {};
    }
    qint64 size() const override { return m_bytes.size(); }

private:
    QByteArray m_bytes;
};

class FileStore final : public EditJournal::Store
{
public:
    FileStore(QString path, int fd) : m_path(std::move(path)), m_fd(fd) {}
    ~FileStore() override { m_fd.reset(); } // kept for the next start to recover
    ReadResult read(qint64 position, char *buffer, qint64 length) const override
    {
        return FdIo::readFull(m_fd.get(), position, buffer, length);
    }
    IoStatus write(qint64 position, const char *data, qint64 length) override
    {
        return FdIo::writeFull(m_fd.get(), position, data, length);
    }
    IoStatus truncate(qint64 size) override
    {
        while (::ftruncate(m_fd.get(), size) != 0) {
            if (errno != EINTR)
                return IoStatus::fromErrno(errno);
        }
        return {};
    }
    qint64 size() const override
    {
        struct stat st {};
        return ::fstat(m_fd.get(), &st) == 0 ? qint64(st.st_size) : 0;
    }
    QString path() const override { return m_path; }
    void discard() override
    {
        if (!m_fd.valid())
            return;
        // Only the log this is: one that has since taken the name stays.
        const QByteArray name = nativePath(m_path);
        struct stat named {}, held {};
        if (::stat(name.constData(), &named) == 0 && ::fstat(m_fd.get(), &held) == 0
            && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(name.constData()); // best effort: the history is being abandoned anyway
        m_fd.reset();
    }

private:
    QString m_path;
    UniqueFd m_fd;
};

// A piece of the log held in memory while the log is walked.
class Window
{
public:
    explicit Window(const EditJournal::Store &store) : m_store(store) {}
    // The bytes [position, position + length) of the log; null when they cannot be read.
    // Reading forwards the window starts at position, backwards it ends at its end.
    const char *at(qint64 position, qint64 length, bool backwards, IoStatus *status)
    {
        if (position >= m_start && position + length <= m_start + m_bytes.size())
            return m_bytes.constData() + (position - m_start);
        const qint64 span = std::max(length, WindowSize);
        m_start = backwards ? std::max<qint64>(0, position + length - span) : position;
        try {
            m_bytes.resize(span);
        } catch (const std::bad_alloc &) {
            *status = IoStatus::fromErrno(ENOMEM);
            return nullptr;
        }
        const ReadResult got = m_store.read(m_start, m_bytes.data(), span);
        if (!got.ok()) {
            *status = got.status;
            m_bytes.clear();
            return nullptr;
        }
        m_bytes.resize(got.count);
        if (position + length > m_start + m_bytes.size())
            return nullptr; // past the end of the log
        return m_bytes.constData() + (position - m_start);
    }

private:
    const EditJournal::Store &m_store;
    qint64 m_start = 0;
    QByteArray m_bytes;
};

// The whole size of the record at position with this head, as its head and counts tell
// it; -1 when they cannot be read or make no sense.
qint64 totalSize(Window &window, qint64 position, const RecordHead &head, IoStatus *status)
{
    if (head.kind != Sparse)
        return recordSize(head.length);
    const char *at = window.at(position, qint64(sizeof head + sizeof(SparseCounts)), false, status);
    if (!at)
        return -1;
    SparseCounts counts;
    std::memcpy(&counts, at + sizeof head, sizeof counts);
    if (counts.stretches == 0 || qint64(counts.payload) >= 2 * head.length)
        return -1;
    return SparseOverhead + counts.payload;
}

// Replays the sparse record at `at` (total bytes, with this head): the bytes around its
// stretches are read as they are, so that apply sees the whole change. from and to are
// scratch space.
IoStatus replaySparse(const char *at, qint64 total, const RecordHead &head, bool backwards,
                      const EditJournal::Replay &apply, const EditJournal::Reader &read, QByteArray &from,
                      QByteArray &to)
{
    SparseCounts counts;
    std::memcpy(&counts, at + sizeof head, sizeof counts);
    if (SparseOverhead + qint64(counts.payload) != total || !read)
        return IoStatus::fromErrno(EIO);
    const qint64 length = head.length;
    try {
        from.resize(length);
        to.resize(length);
    } catch (const std::bad_alloc &) {
        return IoStatus::fromErrno(ENOMEM);
    }
    const ReadResult got = read(head.offset, from.data(), length);
    if (!got.ok())
        return got.status;
    if (got.count != length)
        return IoStatus::fromErrno(EIO);
    std::memcpy(to.data(), from.constData(), size_t(length));
    const char *p = at + sizeof head + sizeof counts;
    const char *const end = p + counts.payload;
    qint64 place = 0;
    for (quint32 k = 0; k < counts.stretches; ++k) {
        quint64 gap = 0, n = 0;
        if (!takeNumber(p, end, &gap) || !takeNumber(p, end, &n) || qint64(gap) > length - place
            || qint64(n) > length - place - qint64(gap) || qint64(2 * n) > end - p)
            return IoStatus::fromErrno(EIO);
        place += qint64(gap);
        const char *oldBytes = p;
        const char *newBytes = p + n;
        std::memcpy(from.data() + place, backwards ? newBytes : oldBytes, size_t(n));
        std::memcpy(to.data() + place, backwards ? oldBytes : newBytes, size_t(n));
        p += 2 * n;
        place += qint64(n);
    }
    return apply(head.offset, from.constData(), to.constData(), length);
}

} // namespace

std::unique_ptr<EditJournal> EditJournal::inMemory(qint64 documentSize)
{
    std::unique_ptr<EditJournal> journal(new EditJournal(std::make_unique<MemoryStore>(), documentSize));
    if (!journal->writeHeader().ok())
        return nullptr;
    return journal;
}

std::unique_ptr<EditJournal> EditJournal::openFile(const QString &path, qint64 documentSize, IoStatus *status)
{
    const int fd = ::open(nativePath(path).constData(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        *status = IoStatus::fromErrno(errno);
        return nullptr;
    }
    std::unique_ptr<EditJournal> journal(new EditJournal(std::make_unique<FileStore>(path, fd), documentSize));
    *status = journal->load();
    if (!status->ok()) {
        journal->discard(); // a log that cannot be read or begun is of no use to anyone
        return nullptr;
    }
    return journal;
}

EditJournal::EditJournal(std::unique_ptr<Store> store, qint64 documentSize)
    : m_store(std::move(store))
    , m_documentSize(documentSize)
{
}

EditJournal::~EditJournal() = default;

QString EditJournal::path() const
{
    return m_store->path();
}

IoStatus EditJournal::writeHeader()
{
    IoStatus done = m_store->truncate(0);
    if (!done.ok())
        return done;
    char header[FileHeaderSize];
    std::memcpy(header, FileMagic, sizeof FileMagic);
    std::memcpy(header + 8, &m_documentSize, 8);
    done = m_store->write(0, header, FileHeaderSize);
    if (done.ok())
        m_end = FileHeaderSize;
    return done;
}

// Reads the log from its start: which steps were made, which of them stand, and where the
// last save left the document. Reading stops at the first record that is cut short or
// damaged; it and whatever follows are cut off.
IoStatus EditJournal::load()
{
    const qint64 size = m_store->size();
    char header[FileHeaderSize];
    const ReadResult got = m_store->read(0, header, FileHeaderSize);
    if (!got.ok())
        return got.status;
    qint64 kept = 0;
    std::memcpy(&kept, header + 8, 8);
    if (got.count < FileHeaderSize || std::memcmp(header, FileMagic, sizeof FileMagic) != 0
        || kept != m_documentSize)
        return writeHeader(); // no log, or another document's: no history

    Window window(*m_store);
    qint64 position = FileHeaderSize;
    quint64 lastStep = 0; // of the last edit record, 0 after a mark
    while (position + qint64(sizeof(RecordHead)) + TrailerSize <= size) {
        IoStatus status;
        const char *at = window.at(position, sizeof(RecordHead), false, &status);
        if (!at) {
            if (!status.ok())
                return status;
            break;
        }
        RecordHead head;
        std::memcpy(&head, at, sizeof head);
        const bool edit = head.kind == Edit || head.kind == Sparse;
        if (head.magic != RecordMagic || head.length < 0 || head.length > m_documentSize
            || (!edit && head.length != 0)
            || (edit && (head.offset < 0 || head.offset > m_documentSize - head.length))
            || (!edit && head.kind != UndoMark && head.kind != RedoMark && head.kind != SaveMark))
            break;
        const qint64 total = totalSize(window, position, head, &status);
        if (!status.ok())
            return status;
        if (total < 0 || position + total > size)
            break;
        at = window.at(position, total, false, &status);
        if (!at) {
            if (!status.ok())
                return status;
            break;
        }
        quint32 trailer[2];
        std::memcpy(trailer, at + total - TrailerSize, TrailerSize);
        if (trailer[1] != quint32(total) || trailer[0] != crc32(0, at, total - TrailerSize))
            break;

        if (edit) {
            if (head.step != lastStep || m_steps.empty()) {
                dropUndone();
                m_steps.push_back({position, position + total});
                m_applied = qint64(m_steps.size());
            } else {
                m_steps.back().end = position + total;
            }
            lastStep = head.step;
            m_nextStepId = std::max(m_nextStepId, head.step + 1);
        } else {
            lastStep = 0;
            if (head.kind == UndoMark && m_applied > 0)
                --m_applied;
            else if (head.kind == RedoMark && m_applied < qint64(m_steps.size()))
                ++m_applied;
            else if (head.kind == SaveMark)
                m_savedAt = m_applied;
        }
        position += total;
    }
    m_end = position;
    if (position < size)
        return m_store->truncate(position); // the torn tail goes; records follow the last whole one
    return {};
}

void EditJournal::dropUndone()
{
    m_steps.resize(size_t(m_applied));
    if (m_savedAt > m_applied)
        m_savedAt = -1; // the saved state was undone and can no longer be reached
}

void EditJournal::beginStep()
{
    endStep();
    m_stepOpen = true;
    m_stepHasRecords = false;
}

void EditJournal::endStep()
{
    if (m_stepOpen && m_stepHasRecords)
        ++m_nextStepId;
    m_stepOpen = false;
    m_stepHasRecords = false;
}

IoStatus EditJournal::record(qint64 offset, const char *oldBytes, const char *newBytes, qint64 length)
{
    const bool single = !m_stepOpen;
    if (single)
        beginStep();
    qint64 total = recordSize(length);
    try {
        m_buffer.resize(total);
    } catch (const std::bad_alloc &) {
        if (single)
            endStep();
        return IoStatus::fromErrno(ENOMEM);
    }
    char *out = m_buffer.data();
    // A change that leaves most of its bytes as they were is kept sparse when that comes
    // out smaller than the whole.
    quint32 stretches = 0;
    const qint64 payload = length > 16 && length <= MaxSparseLength
        ? encodeStretches(oldBytes, newBytes, length, out + SparseOverhead - TrailerSize,
                          total - SparseOverhead - 1, &stretches)
        : -1;
    const bool sparse = payload > 0;
    RecordHead head{RecordMagic, sparse ? Sparse : Edit, {0, 0, 0}, m_nextStepId, offset, length};
    std::memcpy(out, &head, sizeof head);
    if (sparse) {
        const SparseCounts counts{stretches, quint32(payload)};
        std::memcpy(out + sizeof head, &counts, sizeof counts);
        total = SparseOverhead + payload;
    } else {
        std::memcpy(out + sizeof head, oldBytes, size_t(length));
        std::memcpy(out + sizeof head + length, newBytes, size_t(length));
    }
    const quint32 trailer[2] = {crc32(0, out, total - TrailerSize), quint32(total)};
    std::memcpy(out + total - TrailerSize, trailer, TrailerSize);
    const qint64 position = m_end;
    const IoStatus written = m_store->write(position, out, total);
    if (written.ok()) {
        m_end = position + total;
        if (!m_stepHasRecords) {
            dropUndone();
            m_steps.push_back({position, m_end});
            m_applied = qint64(m_steps.size());
            m_stepHasRecords = true;
        } else {
            m_steps.back().end = m_end;
        }
    }
    if (single)
        endStep();
    return written;
}

IoStatus EditJournal::appendMark(char kind)
{
    char out[recordSize(0)];
    RecordHead head{RecordMagic, kind, {0, 0, 0}, 0, 0, 0};
    std::memcpy(out, &head, sizeof head);
    const quint32 trailer[2] = {crc32(0, out, sizeof head), quint32(sizeof out)};
    std::memcpy(out + sizeof head, trailer, TrailerSize);
    const IoStatus written = m_store->write(m_end, out, sizeof out);
    if (written.ok())
        m_end += qint64(sizeof out);
    return written;
}

// Replays the records of step, forwards or backwards, towards the old bytes (Undo) or
// the new. When apply fails, what was replayed is turned back, and the failure returned.
IoStatus EditJournal::replay(const Step &step, bool backwards, const Replay &apply, const Reader &read)
{
    Window window(*m_store);
    qint64 position = backwards ? step.end : step.start;
    IoStatus failed;
    while (backwards ? position > step.start : position < step.end) {
        IoStatus status;
        qint64 start = position;
        qint64 total = 0;
        if (backwards) {
            const char *trailer = window.at(position - TrailerSize, TrailerSize, true, &status);
            if (!trailer)
                return status.ok() ? IoStatus::fromErrno(EIO) : status;
            quint32 size = 0;
            std::memcpy(&size, trailer + 4, 4);
            total = qint64(size);
            start = position - total;
        } else {
            const char *head = window.at(position, sizeof(RecordHead), false, &status);
            if (!head)
                return status.ok() ? IoStatus::fromErrno(EIO) : status;
            RecordHead h;
            std::memcpy(&h, head, sizeof h);
            total = totalSize(window, position, h, &status);
            if (total < 0)
                return status.ok() ? IoStatus::fromErrno(EIO) : status;
        }
        const char *at = window.at(start, total, backwards, &status);
        if (!at)
            return status.ok() ? IoStatus::fromErrno(EIO) : status;
        RecordHead head;
        std::memcpy(&head, at, sizeof head);
        const char *oldBytes = at + sizeof head;
        const char *newBytes = oldBytes + head.length;
        IoStatus done;
        if (head.kind == Sparse)
            done = replaySparse(at, total, head, backwards, apply, read, m_from, m_to);
        else
            done = backwards ? apply(head.offset, newBytes, oldBytes, head.length)
                             : apply(head.offset, oldBytes, newBytes, head.length);
        if (!done.ok()) {
            failed = done;
            // What was replayed is turned back, the other way round.
            const Step replayed = backwards ? Step{start + total, step.end} : Step{step.start, start};
            if (replayed.start < replayed.end)
                replay(replayed, !backwards, apply, read);
            return failed;
        }
        position = backwards ? start : start + total;
    }
    return {};
}

IoStatus EditJournal::undo(const Replay &apply, const Reader &read)
{
    endStep();
    if (!canUndo())
        return IoStatus::failure(IoStatus::Cause::NothingToUndo);
    IoStatus done = appendMark(UndoMark);
    if (!done.ok())
        return done;
    --m_applied;
    done = replay(m_steps[size_t(m_applied)], true, apply, read);
    if (!done.ok()) {
        ++m_applied;
        appendMark(RedoMark); // the step stands again; should this fail, the log still reads it undone
    }
    return done;
}

IoStatus EditJournal::redo(const Replay &apply, const Reader &read)
{
    endStep();
    if (!canRedo())
        return IoStatus::failure(IoStatus::Cause::NothingToRedo);
    IoStatus done = appendMark(RedoMark);
    if (!done.ok())
        return done;
    ++m_applied;
    done = replay(m_steps[size_t(m_applied - 1)], false, apply, read);
    if (!done.ok()) {
        --m_applied;
        appendMark(UndoMark);
    }
    return done;
}

IoStatus EditJournal::markSaved()
{
    endStep();
    const IoStatus done = appendMark(SaveMark);
    m_savedAt = m_applied; // the document is saved whether or not the log says so
    return done;
}

IoStatus EditJournal::clear()
{
    endStep();
    m_steps.clear();
    m_applied = 0;
    m_savedAt = 0;
    return writeHeader();
}

void EditJournal::discard()
{
    m_store->discard();
    m_steps.clear();
    m_applied = 0;
    m_savedAt = 0;
}
