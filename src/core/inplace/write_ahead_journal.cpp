// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/inplace/write_ahead_journal.h"

#include <QByteArray>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/checksum/crc32c.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char Magic[8] = {'M', 'V', 'X', 'W', 'A', 'J', '1', '\n'};
constexpr qint64 HeaderSize = 8 + 8 + 4;
// Records are read, and their bytes copied, this much at a time.
constexpr qint64 Chunk = 1 << 20;

// A record: kind, payload length, CRC-32C of kind, length and payload; then the payload.
// An Edit's and a Save's payload is its changes, each offset, length, bytes before and after.
using Journal = WriteAheadJournal;

quint32 crcOf(quint32 crc, const char *bytes, qint64 length)
{
    return Crc32c::update(crc, reinterpret_cast<const uchar *>(bytes), length);
}

QByteArray header(qint64 fileSize)
{
    QByteArray out(HeaderSize, '\0');
    std::memcpy(out.data(), Magic, sizeof Magic);
    qToLittleEndian<quint64>(quint64(fileSize), out.data() + 8);
    qToLittleEndian<quint32>(crcOf(0, out.constData(), 16), out.data() + 16);
    return out;
}

qint64 endOf(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? qint64(st.st_size) : -1;
}

// Bytes written one after the other from a position on, through a buffer, under a CRC.
class Stream
{
public:
    Stream(int fd, qint64 at, quint32 crc) : m_fd(fd), m_at(at), m_crc(crc) { m_buffer.reserve(Chunk); }
    // Room for up to length bytes at the buffer's end (flushing it first when full).
    IoStatus room(qint64 length, char **at, qint64 *got)
    {
        if (qint64(m_buffer.size()) == Chunk) {
            if (const IoStatus flushed = flush(); !flushed)
                return flushed;
        }
        *got = std::min(length, Chunk - qint64(m_buffer.size()));
        const size_t from = m_buffer.size();
        m_buffer.resize(from + size_t(*got));
        *at = m_buffer.data() + from;
        return {};
    }
    IoStatus put(const char *bytes, qint64 length)
    {
        while (length > 0) {
            char *to = nullptr;
            qint64 n = 0;
            if (const IoStatus made = room(length, &to, &n); !made)
                return made;
            std::memcpy(to, bytes, size_t(n));
            bytes += n;
            length -= n;
        }
        return {};
    }
    IoStatus flush()
    {
        m_crc = crcOf(m_crc, m_buffer.data(), qint64(m_buffer.size()));
        const IoStatus written = FdIo::writeFull(m_fd, m_at, m_buffer.data(), qint64(m_buffer.size()));
        m_at += qint64(m_buffer.size());
        m_buffer.clear();
        return written;
    }
    quint32 crc() const { return m_crc; }

private:
    int m_fd;
    qint64 m_at;
    quint32 m_crc;
    std::vector<char> m_buffer;
};

// The bytes of one side of a span into the stream, a buffer's room at a time.
IoStatus streamSide(Stream *stream, const Journal::Span &span, const Journal::Bytes &bytes)
{
    for (qint64 done = 0; done < span.length;) {
        char *to = nullptr;
        qint64 n = 0;
        if (const IoStatus made = stream->room(span.length - done, &to, &n); !made)
            return made;
        if (const IoStatus got = bytes(span.offset + done, to, n); !got)
            return got;
        done += n;
    }
    return {};
}

// The changes of a payload at `at` in the journal, from its bytes (whole, or, for a long
// one, through its change heads read one by one); false when they do not add up.
bool parseChanges(int fd, qint64 at, qint64 length, const char *whole, qint64 fileSize,
                  std::vector<Journal::Change> *changes)
{
    qint64 p = 0;
    while (p < length) {
        if (length - p < Journal::ChangeHead)
            return false;
        char head[Journal::ChangeHead];
        if (whole) {
            std::memcpy(head, whole + p, sizeof head);
        } else {
            const ReadResult r = FdIo::readFull(fd, at + p, head, sizeof head);
            if (!r.ok() || r.count < qint64(sizeof head))
                return false;
        }
        Journal::Change c;
        c.offset = qint64(qFromLittleEndian<quint64>(head));
        c.length = qint64(qFromLittleEndian<quint64>(head + 8));
        p += Journal::ChangeHead;
        if (c.length < 0 || c.offset < 0 || (length - p) / 2 < c.length || c.offset > fileSize - c.length)
            return false;
        c.beforeAt = at + p;
        c.afterAt = at + p + c.length;
        p += 2 * c.length;
        changes->push_back(c);
    }
    return true;
}

} // namespace

IoStatus WriteAheadJournal::read(int fd, qint64 fileSize, const std::function<bool(const Record &)> &visit,
                                 bool repair)
{
    const qint64 end = endOf(fd);
    if (end < 0)
        return IoStatus::fromErrno(errno);
    QByteArray head(HeaderSize, '\0');
    const ReadResult got = FdIo::readFull(fd, 0, head.data(), HeaderSize);
    if (!got.ok())
        return got.status;
    if (got.count < HeaderSize || head != header(fileSize))
        return repair ? restart(fd, fileSize) : IoStatus::failure(IoStatus::Cause::HistoryDiffers);
    std::vector<char> buffer;
    qint64 at = HeaderSize;
    while (end - at >= RecordHead) {
        char raw[RecordHead];
        const ReadResult r = FdIo::readFull(fd, at, raw, RecordHead);
        if (!r.ok())
            return r.status;
        const quint32 kind = qFromLittleEndian<quint32>(raw);
        const qint64 length = qint64(qFromLittleEndian<quint64>(raw + 4));
        if (kind < 1 || kind > 3 || length < 0 || length > end - at - RecordHead)
            break; // cut short
        const qint64 payloadAt = at + RecordHead;
        quint32 crc = crcOf(0, raw, 12);
        const bool small = length <= Chunk;
        bool whole = true;
        for (qint64 done = 0; done < length && whole;) {
            const qint64 n = std::min(length - done, Chunk);
            buffer.resize(size_t(n));
            const ReadResult p = FdIo::readFull(fd, payloadAt + done, buffer.data(), n);
            if (!p.ok())
                return p.status;
            whole = p.count == n;
            crc = crcOf(crc, buffer.data(), n);
            done += n;
        }
        Record record;
        record.kind = Kind(kind);
        record.at = at;
        record.end = payloadAt + length;
        if (!whole || crc != qFromLittleEndian<quint32>(raw + 12)
            || !parseChanges(fd, payloadAt, length, small ? buffer.data() : nullptr, fileSize, &record.changes))
            break; // damaged
        if (!visit(record))
            return {};
        at = record.end;
    }
    // What follows the last whole record goes, so that the next record follows it.
    if (repair && at < end)
        return cutAt(fd, at);
    return {};
}

IoStatus WriteAheadJournal::restart(int fd, qint64 fileSize)
{
    if (::ftruncate(fd, 0) != 0)
        return IoStatus::fromErrno(errno);
    const QByteArray head = header(fileSize);
    if (const IoStatus written = FdIo::writeFull(fd, 0, head.constData(), head.size()); !written)
        return written;
    if (::fdatasync(fd) != 0)
        return IoStatus::fromErrno(errno);
    return {};
}

IoStatus WriteAheadJournal::cutAt(int fd, qint64 at)
{
    return ::ftruncate(fd, at) == 0 ? IoStatus() : IoStatus::fromErrno(errno);
}

IoStatus WriteAheadJournal::append(int fd, Kind kind, const std::vector<Span> &spans, const Bytes &before,
                                   const Bytes &after, Record *written)
{
    const qint64 end = endOf(fd);
    if (end < 0)
        return IoStatus::fromErrno(errno);
    Record record;
    record.kind = kind;
    record.at = end;
    qint64 length = 0;
    for (const Span &s : spans) {
        record.changes.push_back({s.offset, s.length, end + RecordHead + length + ChangeHead,
                                  end + RecordHead + length + ChangeHead + s.length});
        length += ChangeHead + 2 * s.length;
    }
    record.end = end + RecordHead + length;
    char raw[RecordHead];
    qToLittleEndian<quint32>(quint32(kind), raw);
    qToLittleEndian<quint64>(quint64(length), raw + 4);
    // The payload first and the head last: a record cut short reads as none (its head is
    // not there, or its CRC does not match), and is cut away by the next read.
    Stream stream(fd, end + RecordHead, crcOf(0, raw, 12));
    IoStatus status;
    for (const Span &s : spans) {
        if (!status)
            break;
        char head[ChangeHead];
        qToLittleEndian<quint64>(quint64(s.offset), head);
        qToLittleEndian<quint64>(quint64(s.length), head + 8);
        status = stream.put(head, ChangeHead);
        if (status)
            status = streamSide(&stream, s, before);
        if (status)
            status = streamSide(&stream, s, after);
    }
    if (status)
        status = stream.flush();
    if (status) {
        qToLittleEndian<quint32>(stream.crc(), raw + 12);
        status = FdIo::writeFull(fd, end, raw, RecordHead);
    }
    if (!status) {
        if (::ftruncate(fd, end) != 0) {
            // The next read cuts it away: its CRC does not match.
        }
        return status;
    }
    if (written)
        *written = std::move(record);
    return {};
}

IoStatus WriteAheadJournal::copyBytes(int fd, qint64 at, int out, qint64 to, qint64 length)
{
    std::vector<char> buffer(size_t(std::min(length, Chunk)));
    for (qint64 done = 0; done < length;) {
        const qint64 n = std::min(length - done, Chunk);
        if (const IoStatus got = FdIo::readFull(fd, at + done, buffer.data(), n).whole(n); !got)
            return got;
        if (const IoStatus written = FdIo::writeFull(out, to + done, buffer.data(), n); !written)
            return written;
        done += n;
    }
    return {};
}

IoStatus WriteAheadJournal::writeWhole(int fd, const Record &record, int backupFd, qint64 fileSize)
{
    const QByteArray head = header(fileSize);
    if (::ftruncate(backupFd, 0) != 0)
        return IoStatus::fromErrno(errno);
    if (const IoStatus written = FdIo::writeFull(backupFd, 0, head.constData(), head.size()); !written)
        return written;
    // A record's bytes say nothing of where they lie: they are copied as they stand.
    if (const IoStatus copied = copyBytes(fd, record.at, backupFd, HeaderSize, record.end - record.at); !copied)
        return copied;
    if (::fsync(backupFd) != 0)
        return IoStatus::fromErrno(errno);
    return {};
}

bool WriteAheadJournal::holdsUnsaved(int fd)
{
    return endOf(fd) > HeaderSize;
}
