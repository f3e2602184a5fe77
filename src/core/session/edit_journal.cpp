// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/session/edit_journal.h"
#include "core/session/stop_point.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "platform/fd_io.h"
#include "platform/file_trust.h"
#include "platform/native_path.h"

#include <QRandomGenerator>

namespace {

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

// The CRC-32 of zlib and PNG over a record.
quint32 crc32Of(const char *data, qint64 length)
{
    return quint32(::crc32_z(0, reinterpret_cast<const Bytef *>(data), size_t(length)));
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
    // The store's bytes replaced by what fill writes into a fresh store, in one step: a
    // failure (or a crash) before the end leaves the bytes as they were.
    virtual IoStatus rewrite(const std::function<IoStatus(Store &fresh)> &fill) = 0;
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
    IoStatus rewrite(const std::function<IoStatus(Store &fresh)> &fill) override
    {
        MemoryStore fresh;
        if (const IoStatus filled = fill(fresh); !filled.ok())
            return filled;
        m_bytes = std::move(fresh.m_bytes);
        return {};
    }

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
    // The new log is written beside the old one and takes its name by rename.
    IoStatus rewrite(const std::function<IoStatus(Store &fresh)> &fill) override
    {
        const QString building = m_path + QStringLiteral(".compact");
        const QByteArray buildingName = nativePath(building);
        ::unlink(buildingName.constData());
        const int fd = ::open(buildingName.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return IoStatus::fromErrno(errno);
        FileStore fresh(building, fd);
        IoStatus filled = fill(fresh);
        if (filled.ok() && ::rename(buildingName.constData(), nativePath(m_path).constData()) != 0)
            filled = IoStatus::fromErrno(errno);
        if (!filled.ok()) {
            fresh.discard();
            return filled;
        }
        m_fd = std::move(fresh.m_fd);
        return {};
    }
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

// One change of a record as a replay in one direction sees it: the bytes at offset go from
// `from` to `to`.
struct Change {
    qint64 offset = 0;
    qint64 length = 0;
    const char *from = nullptr;
    const char *to = nullptr;
};

// The change the record at `at` (total bytes) makes, replayed backwards (Undo) or forwards.
// A sparse record's bytes around its stretches are read as they are, so that the change
// covers its whole span; from and to are its scratch space.
IoStatus decode(const char *at, qint64 total, bool backwards, const EditJournal::Reader &read, QByteArray &from,
                QByteArray &to, Change *change)
{
    RecordHead head;
    std::memcpy(&head, at, sizeof head);
    change->offset = head.offset;
    change->length = head.length;
    if (head.kind != Sparse) {
        const char *oldBytes = at + sizeof head;
        const char *newBytes = oldBytes + head.length;
        change->from = backwards ? newBytes : oldBytes;
        change->to = backwards ? oldBytes : newBytes;
        return {};
    }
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
    change->from = from.constData();
    change->to = to.constData();
    return {};
}

// How the bytes now at a change's place stand against it.
enum class Holds {
    To,      // all hold the value they are to get: nothing to write
    From,    // all hold the value before the change
    Mixed,   // each holds one of the two (a write cut short)
    Neither, // some byte holds neither: the history cannot prove what to write
};

Holds holds(const char *current, const Change &change)
{
    const size_t n = size_t(change.length);
    if (std::memcmp(current, change.to, n) == 0)
        return Holds::To;
    if (std::memcmp(current, change.from, n) == 0)
        return Holds::From;
    for (size_t i = 0; i < n; ++i) {
        if (current[i] != change.from[i] && current[i] != change.to[i])
            return Holds::Neither;
    }
    return Holds::Mixed;
}

// Reads the bytes now at the change's place into current, and how they stand against it
// (Neither when fewer are there).
IoStatus readHolds(const EditJournal::Reader &read, const Change &change, QByteArray &current, Holds *now)
{
    try {
        current.resize(change.length);
    } catch (const std::bad_alloc &) {
        return IoStatus::fromErrno(ENOMEM);
    }
    const ReadResult got = read(change.offset, current.data(), change.length);
    if (!got.ok())
        return got.status;
    *now = got.count == change.length ? holds(current.constData(), change) : Holds::Neither;
    return {};
}

void widen(EditJournal::Span *span, const Change &change)
{
    if (!span || change.length <= 0)
        return;
    span->first = span->first < 0 ? change.offset : std::min(span->first, change.offset);
    span->last = std::max(span->last, change.offset + change.length - 1);
}

// Changes up to this size are remembered while a step is checked, so that a later change of
// the same step over the same bytes (the second digit typed into a byte) is checked
// against what the first would have written. Larger ones (the pieces of a long write) do
// not overlap within a step.
constexpr qint64 SimulatedLength = 4096;

// The log's own header: magic, document size, the tag, the header's checksum.
constexpr char FileMagic[8] = {'M', 'V', 'X', 'J', 'R', 'N', 'L', '2'};
constexpr char EarlierMagic[8] = {'M', 'V', 'X', 'J', 'R', 'N', 'L', '1'};
constexpr qint64 EarlierHeaderSize = 16;
constexpr qint64 TagSize = 16;
constexpr qint64 FileHeaderSize = 8 + 8 + TagSize + 8;

// What the document keeps of its log's tie: the tag in hexadecimal and the size.
QByteArray tieValue(const QByteArray &tag, qint64 size)
{
    return tag.toHex() + ' ' + QByteArray::number(size);
}

} // namespace

std::unique_ptr<EditJournal> EditJournal::inMemory(qint64 documentSize)
{
    std::unique_ptr<EditJournal> journal(new EditJournal(std::make_unique<MemoryStore>(), documentSize, {}));
    if (!journal->writeHeader().ok())
        return nullptr;
    return journal;
}

std::unique_ptr<EditJournal> EditJournal::openFile(const QString &path, qint64 documentSize, const Tie &tie,
                                                   IoStatus *status)
{
    const int fd = ::open(nativePath(path).constData(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        *status = IoStatus::fromErrno(errno);
        return nullptr;
    }
    // A log of another user, or one that others may write, is never replayed nor written.
    *status = trustOfOpen(fd);
    if (!status->ok()) {
        ::close(fd); // only looked at
        return nullptr;
    }
    std::unique_ptr<EditJournal> journal(new EditJournal(std::make_unique<FileStore>(path, fd), documentSize, tie));
    journal->m_notice.logPath = path;
    *status = journal->load();
    if (!status->ok()) {
        journal->discard(); // a log that cannot be read or begun is of no use to anyone
        return nullptr;
    }
    return journal;
}

EditJournal::EditJournal(std::unique_ptr<Store> store, qint64 documentSize, Tie tie)
    : m_store(std::move(store))
    , m_documentSize(documentSize)
    , m_tie(std::move(tie))
{
}

EditJournal::~EditJournal() = default;

QString EditJournal::path() const
{
    return m_store->path();
}

// A log begun afresh gets a tag of its own, kept by the document too. Where the document
// cannot keep it, the log serves this run, and the next one will not take it up.
IoStatus EditJournal::writeHeader()
{
    IoStatus done = m_store->truncate(0);
    if (!done.ok())
        return done;
    QByteArray tag(TagSize, '\0');
    QRandomGenerator::system()->generate(tag.begin(), tag.end());
    char header[FileHeaderSize] = {};
    std::memcpy(header, FileMagic, sizeof FileMagic);
    std::memcpy(header + 8, &m_documentSize, 8);
    std::memcpy(header + 16, tag.constData(), TagSize);
    const quint32 check = crc32Of(header, FileHeaderSize - 8);
    std::memcpy(header + FileHeaderSize - 8, &check, 4);
    done = m_store->write(0, header, FileHeaderSize);
    if (!done.ok())
        return done;
    m_end = FileHeaderSize;
    if (m_tie.write && !m_tie.write(tieValue(tag, m_documentSize))) {
        // Not kept: the history lasts as long as the program runs.
    }
    return {};
}

void EditJournal::forgetSteps()
{
    m_steps.clear();
    m_applied = 0;
    m_savedAt = -1; // where the document was saved cannot be told any more
}

namespace {

// Whether a whole, undamaged record of the log starts at position (size: the log's size);
// its head and whole size when so.
bool recordAt(Window &window, qint64 position, qint64 size, qint64 documentSize, RecordHead *head, qint64 *total,
              IoStatus *status)
{
    if (position + qint64(sizeof(RecordHead)) + TrailerSize > size)
        return false;
    const char *at = window.at(position, sizeof(RecordHead), false, status);
    if (!at)
        return false;
    quint32 magic = 0;
    std::memcpy(&magic, at, sizeof magic);
    if (magic != RecordMagic)
        return false;
    std::memcpy(head, at, sizeof *head);
    const bool edit = head->kind == Edit || head->kind == Sparse;
    if (head->length < 0 || head->length > documentSize || (!edit && head->length != 0)
        || (edit && (head->offset < 0 || head->offset > documentSize - head->length))
        || (!edit && head->kind != UndoMark && head->kind != RedoMark && head->kind != SaveMark))
        return false;
    *total = totalSize(window, position, *head, status);
    if (*total < 0 || position + *total > size)
        return false;
    at = window.at(position, *total, false, status);
    if (!at)
        return false;
    quint32 trailer[2];
    std::memcpy(trailer, at + *total - TrailerSize, TrailerSize);
    return trailer[1] == quint32(*total) && trailer[0] == crc32Of(at, *total - TrailerSize);
}

} // namespace

// Reads the log from its start: which steps were made, which of them stand, and where the
// last save left the document. A log of another document, or one not tied to it, is not
// taken up: the log starts afresh.
IoStatus EditJournal::load()
{
    const qint64 size = m_store->size();
    char header[FileHeaderSize] = {};
    const ReadResult got = m_store->read(0, header, FileHeaderSize);
    if (!got.ok())
        return got.status;
    if (got.count >= EarlierHeaderSize && std::memcmp(header, EarlierMagic, sizeof EarlierMagic) == 0) {
        if (size > EarlierHeaderSize)
            m_notice.refused = HistoryNotice::Refused::EarlierVersion;
        return writeHeader();
    }
    quint32 headerCheck = 0;
    std::memcpy(&headerCheck, header + FileHeaderSize - 8, 4);
    if (got.count < FileHeaderSize || std::memcmp(header, FileMagic, sizeof FileMagic) != 0
        || headerCheck != crc32Of(header, FileHeaderSize - 8)) {
        if (size > 0) { // not a log at all, or its header is damaged: nothing can be proven
            m_notice.damaged = true;
            m_notice.damagedAt = 0;
        }
        return writeHeader();
    }
    qint64 kept = 0;
    std::memcpy(&kept, header + 8, 8);
    const QByteArray tag(header + 16, TagSize);
    const std::optional<QByteArray> held = m_tie.read ? m_tie.read() : std::optional<QByteArray>(QByteArray());
    if (kept != m_documentSize || (held && *held != tieValue(tag, m_documentSize))) {
        if (size > FileHeaderSize) {
            m_notice.refused = held && held->isEmpty() && kept == m_documentSize ? HistoryNotice::Refused::NotTied
                                                                                 : HistoryNotice::Refused::OtherDocument;
        }
        return writeHeader(); // another document's log, or one that cannot be shown to be this one's
    }
    m_savedAt = 0;
    IoStatus loaded = loadRecords(FileHeaderSize, size);
    if (!loaded.ok() || held || m_steps.empty())
        return loaded;
    // No tag can be kept: the bytes of the last step standing (or of the first, when all
    // are undone) must be in the document, each its value before or after the step.
    const Step &last = m_steps[size_t(m_applied > 0 ? m_applied - 1 : 0)];
    if (check(last, m_applied == 0, m_tie.document, nullptr).ok())
        return loaded;
    m_notice = HistoryNotice{m_notice.logPath};
    m_notice.refused = HistoryNotice::Refused::OtherDocument;
    m_steps.clear();
    m_applied = 0;
    m_savedAt = 0;
    m_lastMarkMoved = false;
    return writeHeader();
}

// The records from position on. A record cut short at the end (the program killed while
// it wrote) is dropped. A damaged record with whole records after it is passed over: the
// steps before it can no longer be undone (the damaged one would have to be undone first),
// and the first step after it may have begun inside it, so the history kept begins after
// that step. Nothing of the log is removed but a tail cut short.
IoStatus EditJournal::loadRecords(qint64 position, qint64 size)
{
    Window window(*m_store);
    quint64 lastStep = 0;    // of the last edit record, 0 after a mark
    quint64 droppedStep = 0; // a step that may have begun in damaged bytes
    bool afterDamage = false;
    bool dropNext = false;   // the next step may have begun in damaged bytes
    qint64 found = 0;
    m_lastKind = 0;
    m_lastMarkMoved = false;
    while (position < size) {
        RecordHead head;
        qint64 total = 0;
        IoStatus status;
        if (!recordAt(window, position, size, m_documentSize, &head, &total, &status)) {
            if (!status.ok())
                return status;
            // Where the next whole record starts, if any does.
            qint64 next = position + 1;
            for (; next + qint64(sizeof(RecordHead)) + TrailerSize <= size; ++next) {
                if (recordAt(window, next, size, m_documentSize, &head, &total, &status))
                    break;
                if (!status.ok())
                    return status;
            }
            if (next + qint64(sizeof(RecordHead)) + TrailerSize > size) {
                // Nothing whole follows: the tail goes. A record begun and cut short by the
                // end of the run (its head whole, claiming more than the log holds) is
                // expected: its change never reached the document. Anything else there
                // was damaged after it was written.
                bool cutShort = size - position < qint64(sizeof(RecordHead));
                if (const char *at = window.at(position, sizeof(RecordHead), false, &status)) {
                    std::memcpy(&head, at, sizeof head);
                    const qint64 claimed = head.kind == Sparse ? totalSize(window, position, head, &status)
                                                               : recordSize(head.length);
                    cutShort = head.magic == RecordMagic && (claimed < 0 || claimed > size - position);
                }
                if (!cutShort) {
                    // Written whole and damaged since; the end of a run leaves a record
                    // damaged there only when it was killed before the document changed,
                    // so the steps before it still stand. The user is told.
                    m_notice.damaged = true;
                    m_notice.damagedAt = m_notice.damagedAt < 0 ? position : m_notice.damagedAt;
                    ++found;
                }
                break;
            }
            m_notice.damaged = true;
            m_notice.damagedAt = m_notice.damagedAt < 0 ? position : m_notice.damagedAt;
            ++found; // at least one step lay in the damaged bytes
            forgetSteps();
            afterDamage = true;
            dropNext = true;
            lastStep = 0;
            position = next;
            continue;
        }
        m_lastKind = head.kind;
        m_lastMarkMoved = false;
        if (head.kind == Edit || head.kind == Sparse) {
            if (dropNext) {
                droppedStep = head.step;
                dropNext = false;
                ++found;
            }
            if (droppedStep != 0 && head.step == droppedStep) {
                lastStep = head.step;
            } else if (head.step != lastStep || m_steps.empty()) {
                dropUndone();
                m_steps.push_back({position, position + total});
                m_applied = qint64(m_steps.size());
                ++found;
            } else {
                m_steps.back().end = position + total;
            }
            lastStep = head.step;
            m_nextStepId = std::max(m_nextStepId, head.step + 1);
        } else {
            lastStep = 0;
            dropNext = false;
            droppedStep = 0;
            if (head.kind == UndoMark && m_applied > 0) {
                --m_applied;
                m_lastMarkMoved = true;
            } else if (head.kind == RedoMark && m_applied < qint64(m_steps.size())) {
                ++m_applied;
                m_lastMarkMoved = true;
            } else if (head.kind == SaveMark) {
                m_savedAt = m_applied;
            } else if (afterDamage) {
                forgetSteps(); // it moved a step that lay before the damage: what stands is unknown
            }
        }
        position += total;
    }
    m_notice.stepsFound = found;
    m_notice.stepsKept = qint64(m_steps.size());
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
    const quint32 trailer[2] = {crc32Of(out, total - TrailerSize), quint32(total)};
    std::memcpy(out + total - TrailerSize, trailer, TrailerSize);
    const qint64 position = m_end;
    const IoStatus written = m_store->write(position, out, total);
    StopPoint::pass();
    if (!written.ok())
        m_store->truncate(position); // what a failed write put there (a full disk) goes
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
    const quint32 trailer[2] = {crc32Of(out, sizeof head), quint32(sizeof out)};
    std::memcpy(out + sizeof head, trailer, TrailerSize);
    const IoStatus written = m_store->write(m_end, out, sizeof out);
    StopPoint::pass();
    if (written.ok())
        m_end += qint64(sizeof out);
    else
        m_store->truncate(m_end);
    return written;
}

IoStatus EditJournal::walk(const Step &step, bool backwards, const Visit &visit) const
{
    Window window(*m_store);
    qint64 position = backwards ? step.end : step.start;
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
        if (total < qint64(sizeof(RecordHead)) + TrailerSize || start < step.start)
            return IoStatus::fromErrno(EIO);
        const char *at = window.at(start, total, backwards, &status);
        if (!at)
            return status.ok() ? IoStatus::fromErrno(EIO) : status;
        const IoStatus done = visit(start, at, total);
        if (!done.ok())
            return done;
        position = backwards ? start : start + total;
    }
    return {};
}

// Reads the changes of the step against the bytes as they are, as if each change before
// had been written; writes nothing.
IoStatus EditJournal::check(const Step &step, bool backwards, const Reader &read, Span *span)
{
    std::map<qint64, char> written; // what the small changes checked so far would have written
    const Reader simulated = [&](qint64 offset, char *buffer, qint64 length) {
        ReadResult got = read(offset, buffer, length);
        if (got.ok()) {
            for (auto it = written.lower_bound(offset); it != written.end() && it->first < offset + got.count; ++it)
                buffer[it->first - offset] = it->second;
        }
        return got;
    };
    QByteArray current;
    return walk(step, backwards, [&](qint64, const char *at, qint64 total) -> IoStatus {
        Change change;
        const IoStatus decoded = decode(at, total, backwards, simulated, m_from, m_to, &change);
        if (!decoded.ok())
            return decoded;
        widen(span, change);
        Holds now = Holds::Neither;
        if (const IoStatus read = readHolds(simulated, change, current, &now); !read.ok())
            return read;
        if (now == Holds::Neither)
            return IoStatus::failure(IoStatus::Cause::HistoryDiffers, QString::number(change.offset));
        if (change.length <= SimulatedLength) {
            for (qint64 i = 0; i < change.length; ++i)
                written[change.offset + i] = change.to[i];
        }
        return {};
    });
}

// Replays the records of step, forwards or backwards, towards the old bytes (Undo) or
// the new. Bytes that already hold what a change gives are not written again. When a
// change cannot be proven or a write fails, exactly what this replay wrote is turned back,
// latest first, and the failure returned.
IoStatus EditJournal::apply(const Step &step, bool backwards, const Writer &write, const Reader &read, Span *span,
                            bool *wrote)
{
    struct Written {
        qint64 position; // of the record in the log
        qint64 total;
        qint64 offset;
        QByteArray before; // what the bytes held when they were not all the change's old value
    };
    std::vector<Written> done;
    QByteArray current;
    *wrote = false;
    const IoStatus failed = walk(step, backwards, [&](qint64 position, const char *at, qint64 total) -> IoStatus {
        Change change;
        const IoStatus decoded = decode(at, total, backwards, read, m_from, m_to, &change);
        if (!decoded.ok())
            return decoded;
        widen(span, change);
        Holds now = Holds::Neither;
        if (const IoStatus status = readHolds(read, change, current, &now); !status.ok())
            return status;
        if (now == Holds::To)
            return {};
        if (now == Holds::Neither)
            return IoStatus::failure(IoStatus::Cause::HistoryDiffers, QString::number(change.offset));
        done.push_back({position, total, change.offset, now == Holds::Mixed ? current : QByteArray()});
        *wrote = true;
        const IoStatus written = write(change.offset, change.to, change.length);
        StopPoint::pass();
        return written;
    });
    if (failed.ok())
        return failed;
    QByteArray record;
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        if (!it->before.isEmpty()) {
            write(it->offset, it->before.constData(), it->before.size());
            continue;
        }
        // The bytes held the change's old value whole: the record replayed the other way.
        try {
            record.resize(it->total);
        } catch (const std::bad_alloc &) {
            break;
        }
        const ReadResult got = m_store->read(it->position, record.data(), it->total);
        Change change;
        if (got.ok() && got.count == it->total
            && decode(record.constData(), it->total, !backwards, read, m_from, m_to, &change).ok())
            write(change.offset, change.to, change.length);
    }
    return failed;
}

IoStatus EditJournal::replay(bool undoing, const Writer &write, const Reader &read, Span *span)
{
    endStep();
    if (undoing ? !canUndo() : !canRedo())
        return IoStatus::failure(undoing ? IoStatus::Cause::NothingToUndo : IoStatus::Cause::NothingToRedo);
    const Step step = m_steps[size_t(undoing ? m_applied - 1 : m_applied)];
    // Proven before the mark goes into the log: a replay the log tells of can always be
    // finished after a crash.
    IoStatus done = check(step, undoing, read, span);
    if (!done.ok())
        return done;
    done = appendMark(undoing ? UndoMark : RedoMark);
    if (!done.ok())
        return done;
    m_applied += undoing ? -1 : 1;
    bool wrote = false;
    done = apply(step, undoing, write, read, span, &wrote);
    if (!done.ok()) {
        m_applied += undoing ? 1 : -1;
        appendMark(undoing ? RedoMark : UndoMark); // should this fail, the log still reads it replayed
    }
    return done;
}

IoStatus EditJournal::undo(const Writer &write, const Reader &read, Span *span)
{
    return replay(true, write, read, span);
}

IoStatus EditJournal::redo(const Writer &write, const Reader &read, Span *span)
{
    return replay(false, write, read, span);
}

IoStatus EditJournal::settle(const Writer &write, const Reader &read, Span *span)
{
    if (!m_lastMarkMoved)
        return {};
    m_lastMarkMoved = false;
    const bool undoing = m_lastKind == UndoMark;
    const qint64 index = undoing ? m_applied : m_applied - 1;
    if (index < 0 || index >= qint64(m_steps.size()))
        return {};
    const Step step = m_steps[size_t(index)];
    m_notice.cutWasUndo = undoing;
    bool wrote = false;
    if (check(step, undoing, read, nullptr).ok()) {
        const IoStatus done = apply(step, undoing, write, read, span, &wrote);
        if (done.ok()) {
            if (wrote)
                m_notice.cut = HistoryNotice::Cut::Finished;
            return {};
        }
    }
    // It cannot be finished: turned back, the step stands as it did before.
    if (check(step, !undoing, read, nullptr).ok()) {
        IoStatus done = appendMark(undoing ? RedoMark : UndoMark);
        if (done.ok()) {
            m_applied += undoing ? 1 : -1;
            done = apply(step, !undoing, write, read, span, &wrote);
            if (done.ok()) {
                m_notice.cut = HistoryNotice::Cut::RolledBack;
                return {};
            }
            m_applied += undoing ? -1 : 1;
            appendMark(undoing ? UndoMark : RedoMark);
        }
    }
    m_notice.cut = HistoryNotice::Cut::Left;
    return {};
}

IoStatus EditJournal::takeBack(qint64 mark, const Writer &write, const Reader &read)
{
    if (mark >= m_end || m_steps.empty() || mark < m_steps.back().start)
        return {};
    IoStatus undone;
    if (write) {
        bool wrote = false;
        undone = apply(Step{mark, m_end}, true, write, read, nullptr, &wrote);
    }
    const IoStatus cut = m_store->truncate(mark);
    m_end = mark;
    if (m_steps.back().start >= mark) {
        m_steps.pop_back();
        m_applied = qint64(m_steps.size());
        m_stepHasRecords = false;
    } else {
        m_steps.back().end = mark;
    }
    return undone.ok() ? cut : undone;
}

IoStatus EditJournal::markSaved()
{
    endStep();
    const IoStatus done = appendMark(SaveMark);
    m_savedAt = m_applied; // the document is saved whether or not the log says so
    return done;
}

IoStatus EditJournal::compact(const Limit &limit, qint64 *dropped)
{
    *dropped = 0;
    endStep();
    qint64 kept = 0;
    for (const Step &step : m_steps)
        kept += step.end - step.start;
    // The oldest steps that stand go while the history is over its limit; a step undone
    // stays while a later one may be redone.
    qint64 first = 0;
    while (first < m_applied
           && (qint64(m_steps.size()) - first > limit.steps || kept > limit.bytes)) {
        kept -= m_steps[size_t(first)].end - m_steps[size_t(first)].start;
        ++first;
    }
    // Nothing to drop, and not much that cannot be reached any more: the log stays.
    const qint64 logged = m_end - FileHeaderSize;
    if (first == 0 && logged <= 2 * kept + 4096)
        return {};
    char header[FileHeaderSize] = {};
    const ReadResult got = m_store->read(0, header, FileHeaderSize);
    if (!got.ok() || got.count != FileHeaderSize)
        return got.ok() ? IoStatus::fromErrno(EIO) : got.status;
    std::vector<Step> steps;
    qint64 end = 0;
    const IoStatus rewritten = m_store->rewrite([&](Store &fresh) {
        // The header as it was (its tag still ties the log to the document), the records of
        // the steps kept in order, an Undo mark for each step undone, and the saved state.
        IoStatus done = fresh.write(0, header, FileHeaderSize);
        qint64 at = FileHeaderSize;
        QByteArray piece;
        for (size_t k = size_t(first); done.ok() && k < m_steps.size(); ++k) {
            const Step &step = m_steps[k];
            const qint64 start = at;
            for (qint64 from = step.start; done.ok() && from < step.end;) {
                const qint64 length = std::min(WindowSize, step.end - from);
                piece.resize(length);
                const ReadResult read = m_store->read(from, piece.data(), length);
                done = !read.ok() ? read.status : read.count != length ? IoStatus::fromErrno(EIO)
                                                                        : fresh.write(at, piece.constData(), length);
                from += length;
                at += length;
            }
            steps.push_back({start, at});
        }
        auto mark = [&](char kind) {
            char out[recordSize(0)];
            RecordHead head{RecordMagic, kind, {0, 0, 0}, 0, 0, 0};
            std::memcpy(out, &head, sizeof head);
            const quint32 trailer[2] = {crc32Of(out, sizeof head), quint32(sizeof out)};
            std::memcpy(out + sizeof head, trailer, TrailerSize);
            if (done.ok())
                done = fresh.write(at, out, sizeof out);
            at += qint64(sizeof out);
        };
        const qint64 applied = m_applied - first;
        const qint64 savedAt = m_savedAt < first ? -1 : m_savedAt - first;
        // The saved state is marked where it stands: before the Undo marks when the steps
        // undone since were saved, after them otherwise.
        const qint64 undone = qint64(steps.size()) - applied;
        for (qint64 k = 0; k < undone; ++k) {
            if (savedAt == qint64(steps.size()) - k)
                mark(SaveMark);
            mark(UndoMark);
        }
        if (savedAt == applied)
            mark(SaveMark);
        end = at;
        return done;
    });
    if (!rewritten.ok())
        return rewritten;
    m_steps = std::move(steps);
    m_applied -= first;
    m_savedAt = m_savedAt < first ? -1 : m_savedAt - first;
    m_end = end;
    *dropped = first;
    return {};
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
