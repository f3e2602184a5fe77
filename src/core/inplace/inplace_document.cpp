// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/inplace/inplace_document.h"

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "core/session/stop_point.h"
#include "platform/lock_holder.h"
#include "platform/native_path.h"
#include "platform/sparse_file.h"
#include "platform/working_copy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr char HistoryAttribute[] = "user.morvanex.history";

IoStatus lockOrRefuse(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK)
        return {};
    return IoStatus::failure(heldElsewhereCause(fd));
}

IoStatus flushed(int fd)
{
    return ::fsync(fd) == 0 ? IoStatus() : IoStatus::fromErrno(errno);
}

} // namespace

InPlaceDocument::InPlaceDocument(QString path, QString journalPath, UniqueFd file, UniqueFd journal, qint64 size)
    : m_path(std::move(path))
    , m_journalPath(std::move(journalPath))
    , m_file(std::move(file))
    , m_journal(std::move(journal))
    , m_size(size)
{
}

InPlaceDocument::~InPlaceDocument() = default;

InPlaceDocument::Opened InPlaceDocument::open(const QString &path, const QString &journalPath, Unsaved unsaved)
{
    const QByteArray native = nativePath(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return IoStatus::fromErrno(errno);
    if (!S_ISREG(st.st_mode))
        return IoStatus::failure(IoStatus::Cause::NotOrdinaryFile);
    UniqueFd file(::open(native.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file.valid() || ::fstat(file.get(), &st) != 0)
        return IoStatus::fromErrno(errno);
    if (!S_ISREG(st.st_mode))
        return IoStatus::failure(IoStatus::Cause::NotOrdinaryFile);
    if (const IoStatus locked = lockOrRefuse(file.get()); !locked)
        return locked;
    // The journal is never a link followed, and never one another user put there.
    UniqueFd journal(::open(nativePath(journalPath).constData(),
                            O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
    struct stat js {};
    if (!journal.valid() || ::fstat(journal.get(), &js) != 0)
        return IoStatus::failure(IoStatus::Cause::CopyNotMade, journalPath, IoStatus::fromErrno(errno));
    if (!S_ISREG(js.st_mode) || js.st_uid != ::geteuid())
        return IoStatus::failure(IoStatus::Cause::CopyNotMade, journalPath, IoStatus::fromErrno(EPERM));
    if (const IoStatus locked = lockOrRefuse(journal.get()); !locked)
        return locked;
    std::unique_ptr<InPlaceDocument> document(
        new InPlaceDocument(path, journalPath, std::move(file), std::move(journal), qint64(st.st_size)));
    if (const IoStatus taken = document->takeUp(unsaved); !taken)
        return taken;
    document->m_state = fileStateOf(document->m_file.get());
    return document;
}

// Reads the journal a run left: a Save it holds is finished (or undone), and the changes
// not saved are taken up or dropped; the journal then holds just those.
IoStatus InPlaceDocument::takeUp(Unsaved unsaved)
{
    using Kind = WriteAheadJournal::Kind;
    std::vector<WriteAheadJournal::Record> records;
    if (const IoStatus read = WriteAheadJournal::read(m_journal.get(), m_size, &records); !read)
        return read;
    if (records.empty())
        return {};
    auto lastSave = std::find_if(records.rbegin(), records.rend(), [](const auto &r) { return r.kind == Kind::Save; });
    auto unsavedFrom = records.begin();
    auto unsavedTo = records.end();
    if (lastSave != records.rend()) {
        const auto save = std::prev(lastSave.base());
        const bool applied = std::next(save) != records.end() && std::next(save)->kind == Kind::Applied;
        IoStatus finished = applied ? IoStatus() : writeChanges(save->changes, true);
        if (finished)
            finished = flushed(m_file.get());
        if (finished) {
            m_saveFound = SaveFound::Finished;
            // Its backup and the emptied journal are what the Save would have left.
            if (const IoStatus kept = finishSave(*save); !kept)
                return kept;
            unsavedFrom = std::next(save, applied ? 2 : 1);
        } else {
            m_saveFound = SaveFound::Undone;
            m_undoneBecause = finished;
            if (const IoStatus back = writeChanges(save->changes, false); !back)
                return back;
            if (const IoStatus back = flushed(m_file.get()); !back)
                return back;
            unsavedTo = save;
        }
    }
    if (unsaved == Unsaved::Keep) {
        std::vector<char> now;
        for (auto it = unsavedFrom; it != unsavedTo; ++it) {
            if (it->kind != Kind::Edit)
                continue;
            const WriteAheadJournal::Change &change = it->changes.front();
            // A change whose bytes before are not what the document holds there (the file
            // was changed by another program meanwhile) ends what is taken up.
            now.resize(size_t(change.before.size()));
            if (change.offset + change.before.size() > m_size
                || read(change.offset, now.data(), change.before.size()).count != change.before.size()
                || !std::equal(now.begin(), now.end(), change.before.begin()))
                break;
            m_overlay.put(change.offset, change.after.constData(), change.after.size());
            ++m_recovered;
        }
    }
    return rewriteJournal();
}

IoStatus InPlaceDocument::writeChanges(const std::vector<WriteAheadJournal::Change> &changes, bool after)
{
    for (const WriteAheadJournal::Change &c : changes) {
        const QByteArray &bytes = after ? c.after : c.before;
        if (c.offset + bytes.size() > m_size)
            return IoStatus::failure(IoStatus::Cause::DocumentEndsEarly);
        // A range that already holds its bytes is left alone: undoing a Save whose first
        // write failed writes nothing, even on a disk that has no block left to give.
        QByteArray now(bytes.size(), '\0');
        const ReadResult got = FdIo::readFull(m_file.get(), c.offset, now.data(), now.size());
        const bool holds = got.ok() && got.count == now.size() && now == bytes;
        if (holds) {
            if (after)
                StopPoint::pass(); // SaveStep::RangeWritten
            continue;
        }
        if (const IoStatus written = FdIo::writeFull(m_file.get(), c.offset, bytes.constData(), bytes.size());
            !written)
            return written;
        if (after)
            StopPoint::pass(); // SaveStep::RangeWritten
    }
    return {};
}

// The journal afresh, holding the changes not saved as one record per changed range.
IoStatus InPlaceDocument::rewriteJournal()
{
    if (const IoStatus restarted = WriteAheadJournal::restart(m_journal.get(), m_size); !restarted)
        return restarted;
    const WriteAheadJournal::Record save = pendingSave();
    for (const WriteAheadJournal::Change &c : save.changes) {
        WriteAheadJournal::Record edit;
        edit.changes.push_back(c);
        if (const IoStatus appended = WriteAheadJournal::append(m_journal.get(), edit); !appended)
            return appended;
    }
    return {};
}

// Every changed range with the file's bytes there and the new ones.
WriteAheadJournal::Record InPlaceDocument::pendingSave() const
{
    WriteAheadJournal::Record save;
    save.kind = WriteAheadJournal::Kind::Save;
    const std::shared_lock lock(m_guard);
    m_overlay.forEach([&](qint64 offset, const char *bytes, qint64 length) {
        WriteAheadJournal::Change c;
        c.offset = offset;
        c.before = QByteArray(length, '\0');
        c.after = QByteArray(bytes, length);
        const ReadResult r = FdIo::readFull(m_file.get(), offset, c.before.data(), length);
        if (!r.ok() || r.count != length)
            c.before.clear(); // told by the caller
        save.changes.push_back(std::move(c));
    });
    return save;
}

// What a Save leaves once its bytes are in the file and flushed: the journal marked
// applied, the old bytes as the backup, the journal emptied.
IoStatus InPlaceDocument::finishSave(const WriteAheadJournal::Record &save)
{
    WriteAheadJournal::Record applied;
    applied.kind = WriteAheadJournal::Kind::Applied;
    if (const IoStatus marked = WriteAheadJournal::append(m_journal.get(), applied); !marked)
        return marked;
    if (::fdatasync(m_journal.get()) != 0)
        return IoStatus::fromErrno(errno);
    StopPoint::pass(); // SaveStep::MarkedApplied
    // The backup is made whole under a name of its own and then takes the backup's name.
    const QString backup = backupPath();
    const QString building = backup + QStringLiteral(".new");
    const QByteArray buildingNative = nativePath(building);
    ::unlink(buildingNative.constData());
    UniqueFd out(::open(buildingNative.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    IoStatus kept = out.valid() ? WriteAheadJournal::writeWhole(out.get(), m_size, save) : IoStatus::fromErrno(errno);
    if (kept && ::rename(buildingNative.constData(), nativePath(backup).constData()) != 0)
        kept = IoStatus::fromErrno(errno);
    if (!kept) {
        ::unlink(buildingNative.constData());
        return kept;
    }
    StopPoint::pass(); // SaveStep::BackupKept
    {
        const std::unique_lock lock(m_guard);
        m_overlay.clear();
    }
    if (const IoStatus emptied = WriteAheadJournal::restart(m_journal.get(), m_size); !emptied)
        return emptied;
    StopPoint::pass(); // SaveStep::JournalEmptied
    m_state = fileStateOf(m_file.get());
    return {};
}

bool InPlaceDocument::journalHoldsChanges(const QString &journalPath)
{
    UniqueFd fd(::open(nativePath(journalPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    return fd.valid() && WriteAheadJournal::holdsUnsaved(fd.get());
}

IoStatus InPlaceDocument::readBackup(const QString &backupPath, qint64 fileSize,
                                     std::vector<WriteAheadJournal::Change> *changes)
{
    changes->clear();
    UniqueFd fd(::open(nativePath(backupPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid())
        return IoStatus::fromErrno(errno);
    std::vector<WriteAheadJournal::Record> records;
    if (const IoStatus read = WriteAheadJournal::read(fd.get(), fileSize, &records, false); !read)
        return read;
    for (const auto &r : records) {
        if (r.kind == WriteAheadJournal::Kind::Save)
            *changes = r.changes;
    }
    return changes->empty() ? IoStatus::failure(IoStatus::Cause::NothingToUndo) : IoStatus();
}

QString InPlaceDocument::displayName() const
{
    const qsizetype slash = m_path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? m_path : m_path.mid(slash + 1);
}

qsizetype InPlaceDocument::changedRanges() const
{
    const std::shared_lock lock(m_guard);
    return m_overlay.rangeCount();
}

ReadResult InPlaceDocument::read(qint64 offset, char *buffer, qint64 length) const
{
    if (offset < 0 || length < 0)
        return {0, IoStatus::fromErrno(EINVAL)};
    length = std::clamp<qint64>(m_size - offset, 0, length);
    const ReadResult got = FdIo::readFull(m_file.get(), offset, buffer, length);
    if (!got.ok())
        return got;
    if (got.count < length) // the file became shorter under another program: its end reads as zeros
        std::fill(buffer + got.count, buffer + length, '\0');
    const std::shared_lock lock(m_guard);
    m_overlay.layOver(offset, buffer, length);
    return {length, {}};
}

IoStatus InPlaceDocument::write(qint64 offset, const char *data, qint64 length)
{
    if (offset < 0 || length < 0 || offset > m_size || length > m_size - offset)
        return IoStatus::fromErrno(EINVAL);
    WriteAheadJournal::Record edit;
    WriteAheadJournal::Change change;
    change.offset = offset;
    change.before = QByteArray(length, '\0');
    change.after = QByteArray(data, length);
    if (const ReadResult before = read(offset, change.before.data(), length); !before.ok())
        return before.status;
    edit.changes.push_back(std::move(change));
    if (const IoStatus journaled = WriteAheadJournal::append(m_journal.get(), edit); !journaled)
        return IoStatus::failure(IoStatus::Cause::HistoryNotWritten, {}, journaled);
    const std::unique_lock lock(m_guard);
    m_overlay.put(offset, data, length);
    return {};
}

DataFinder InPlaceDocument::scanDataFinder() const
{
    return [this](qint64 offset) {
        const qint64 data = nextDataOffset(m_file.get(), offset, m_size);
        const std::shared_lock lock(m_guard);
        const qint64 change = m_overlay.nextChange(offset);
        return change < 0 ? data : std::min(data, change);
    };
}

SaveResult InPlaceDocument::save(const CopyProgress &progress)
{
    if (progress && !progress(0, 1))
        return {IoStatus::failure(IoStatus::Cause::Cancelled)};
    {
        const std::shared_lock lock(m_guard);
        if (m_overlay.empty())
            return {};
    }
    const WriteAheadJournal::Record save = pendingSave();
    for (const WriteAheadJournal::Change &c : save.changes) {
        if (c.before.size() != c.after.size())
            return {IoStatus::failure(IoStatus::Cause::DocumentEndsEarly)};
    }
    // Nothing reaches the file before the journal holds, durably, both the old and the new
    // bytes of every range: from then on a Save cut short can be finished or undone.
    if (const IoStatus appended = WriteAheadJournal::append(m_journal.get(), save); !appended)
        return {appended};
    if (::fdatasync(m_journal.get()) != 0) {
        const IoStatus why = IoStatus::fromErrno(errno);
        rewriteJournal();
        return {why};
    }
    StopPoint::pass(); // SaveStep::JournalDurable
    IoStatus written = writeChanges(save.changes, true);
    if (written)
        written = flushed(m_file.get());
    if (!written) {
        // The file goes back to its old bytes; the changes stay in the journal, not saved.
        writeChanges(save.changes, false);
        ::fsync(m_file.get());
        rewriteJournal();
        return {written};
    }
    StopPoint::pass(); // SaveStep::FileFlushed
    if (progress)
        progress(1, 1);
    return {finishSave(save)};
}

SaveResult InPlaceDocument::saveCopyAs(const QString &targetPath, const CopyProgress &progress) const
{
    return saveBytesAs(targetPath, m_size, reader(), progress, m_path);
}

IoStatus InPlaceDocument::stillInPlace() const
{
    struct stat held {};
    struct stat named {};
    if (!m_journal.valid() || ::fstat(m_journal.get(), &held) != 0)
        return IoStatus::fromErrno(m_journal.valid() ? errno : EBADF);
    if (held.st_nlink > 0 && ::lstat(nativePath(m_journalPath).constData(), &named) == 0
        && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
        return {};
    return IoStatus::failure(IoStatus::Cause::JournalRemoved, m_journalPath);
}

std::optional<QByteArray> InPlaceDocument::historyTag() const
{
    char value[256];
    const ssize_t length = ::fgetxattr(m_journal.get(), HistoryAttribute, value, sizeof value);
    if (length < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP))
        return std::nullopt;
    return length > 0 ? QByteArray(value, int(length)) : QByteArray();
}

bool InPlaceDocument::keepHistoryTag(const QByteArray &tag)
{
    if (::fsetxattr(m_journal.get(), HistoryAttribute, tag.constData(), size_t(tag.size()), 0) == 0)
        return true;
    if (::fremovexattr(m_journal.get(), HistoryAttribute) != 0) {
        // None was kept, or the file system keeps no attributes at all.
    }
    return false;
}

// The changes not saved go with the journal and its history; the file is as last saved.
void InPlaceDocument::close()
{
    if (!m_journal.valid())
        return;
    const QByteArray journal = nativePath(m_journalPath);
    struct stat named {};
    struct stat held {};
    if (::lstat(journal.constData(), &named) == 0 && ::fstat(m_journal.get(), &held) == 0
        && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
        ::unlink(journal.constData());
        ::unlink(nativePath(historyPath()).constData());
    }
    m_journal.reset();
    m_file.reset();
    const std::unique_lock lock(m_guard);
    m_overlay.clear();
}
