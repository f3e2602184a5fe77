// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/inplace/write_ahead_journal.h"

#include <cerrno>
#include <cstring>

#include "core/checksum/crc32c.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char Magic[8] = {'M', 'V', 'X', 'W', 'A', 'J', '1', '\n'};
constexpr qint64 HeaderSize = 8 + 8 + 4;

// A record: kind, payload length, CRC-32C of kind, length and payload; then the payload.
// An Edit's and a Save's payload is its changes, each offset, length, bytes before and after.
constexpr qint64 RecordHead = 4 + 8 + 4;

void putNumber(QByteArray *out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out->append(char((value >> (8 * i)) & 0xFF));
}

quint64 number(const char *in, int bytes)
{
    quint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= quint64(uchar(in[i])) << (8 * i);
    return value;
}

quint32 crcOf(const QByteArray &bytes)
{
    return Crc32c::update(0, reinterpret_cast<const uchar *>(bytes.constData()), bytes.size());
}

QByteArray header(qint64 fileSize)
{
    QByteArray out(Magic, sizeof Magic);
    putNumber(&out, quint64(fileSize), 8);
    putNumber(&out, crcOf(out), 4);
    return out;
}

QByteArray encode(const WriteAheadJournal::Record &record)
{
    QByteArray payload;
    for (const WriteAheadJournal::Change &c : record.changes) {
        putNumber(&payload, quint64(c.offset), 8);
        putNumber(&payload, quint64(c.after.size()), 8);
        payload += c.before;
        payload += c.after;
    }
    QByteArray head;
    putNumber(&head, quint32(record.kind), 4);
    putNumber(&head, quint64(payload.size()), 8);
    const quint32 crc = Crc32c::update(crcOf(head), reinterpret_cast<const uchar *>(payload.constData()),
                                       payload.size());
    putNumber(&head, crc, 4);
    return head + payload;
}

bool decodeChanges(const QByteArray &payload, std::vector<WriteAheadJournal::Change> *changes)
{
    qint64 at = 0;
    while (at < payload.size()) {
        if (payload.size() - at < 16)
            return false;
        WriteAheadJournal::Change c;
        c.offset = qint64(number(payload.constData() + at, 8));
        const qint64 length = qint64(number(payload.constData() + at + 8, 8));
        at += 16;
        if (length < 0 || c.offset < 0 || (payload.size() - at) / 2 < length)
            return false;
        c.before = payload.mid(at, length);
        c.after = payload.mid(at + length, length);
        at += 2 * length;
        changes->push_back(std::move(c));
    }
    return true;
}

qint64 endOf(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? qint64(st.st_size) : -1;
}

} // namespace

IoStatus WriteAheadJournal::read(int fd, qint64 fileSize, std::vector<Record> *records, bool repair)
{
    records->clear();
    const qint64 end = endOf(fd);
    if (end < 0)
        return IoStatus::fromErrno(errno);
    QByteArray head(HeaderSize, '\0');
    const ReadResult got = FdIo::readFull(fd, 0, head.data(), HeaderSize);
    if (!got.ok())
        return got.status;
    if (got.count < HeaderSize || head != header(fileSize))
        return repair ? restart(fd, fileSize) : IoStatus::failure(IoStatus::Cause::HistoryDiffers);
    qint64 at = HeaderSize;
    while (end - at >= RecordHead) {
        char raw[RecordHead];
        const ReadResult r = FdIo::readFull(fd, at, raw, RecordHead);
        if (!r.ok())
            return r.status;
        const quint32 kind = quint32(number(raw, 4));
        const qint64 length = qint64(number(raw + 4, 8));
        if (kind < 1 || kind > 3 || length < 0 || length > end - at - RecordHead)
            break; // cut short
        QByteArray payload(length, '\0');
        const ReadResult p = FdIo::readFull(fd, at + RecordHead, payload.data(), length);
        if (!p.ok())
            return p.status;
        const quint32 crc = Crc32c::update(Crc32c::update(0, reinterpret_cast<const uchar *>(raw), 12),
                                           reinterpret_cast<const uchar *>(payload.constData()), length);
        if (p.count < length || crc != quint32(number(raw + 12, 4)))
            break; // damaged
        Record record;
        record.kind = Kind(kind);
        if (!decodeChanges(payload, &record.changes))
            break;
        records->push_back(std::move(record));
        at += RecordHead + length;
    }
    // What follows the last whole record goes, so that the next record follows it.
    if (repair && at < end && ::ftruncate(fd, at) != 0)
        return IoStatus::fromErrno(errno);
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

IoStatus WriteAheadJournal::append(int fd, const Record &record)
{
    const qint64 end = endOf(fd);
    if (end < 0)
        return IoStatus::fromErrno(errno);
    const QByteArray bytes = encode(record);
    const IoStatus written = FdIo::writeFull(fd, end, bytes.constData(), bytes.size());
    if (!written) {
        // A part written stays out of what is read: it is cut away.
        if (::ftruncate(fd, end) != 0) {
        }
    }
    return written;
}

IoStatus WriteAheadJournal::writeWhole(int fd, qint64 fileSize, const Record &record)
{
    const QByteArray bytes = header(fileSize) + encode(record);
    if (::ftruncate(fd, 0) != 0)
        return IoStatus::fromErrno(errno);
    if (const IoStatus written = FdIo::writeFull(fd, 0, bytes.constData(), bytes.size()); !written)
        return written;
    if (::fsync(fd) != 0)
        return IoStatus::fromErrno(errno);
    return {};
}

bool WriteAheadJournal::holdsUnsaved(int fd)
{
    return endOf(fd) > HeaderSize;
}
