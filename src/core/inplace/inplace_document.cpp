// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/inplace/inplace_document.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

#include "core/document/file_document.h"
#include "core/session/stop_point.h"
#include "platform/extended_attributes.h"
#include "platform/lock_holder.h"
#include "platform/native_path.h"
#include "platform/sparse_file.h"
#include "platform/working_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    struct Edit {
        WriteAheadJournal::Change change;
        qint64 recordAt;
    };
    std::vector<Edit> edits; // 40 bytes each: the bytes stay in the journal
    std::optional<WriteAheadJournal::Record> save;
    bool applied = false;
    const IoStatus read = WriteAheadJournal::read(m_journal.get(), m_size, [&](const WriteAheadJournal::Record &r) {
        if (r.kind == Kind::Save) {
            save = r;
            applied = false;
        } else if (r.kind == Kind::Applied) {
            applied = save.has_value();
        } else if (!save && !r.changes.empty()) { // edits are written only before a Save
            edits.push_back({r.changes.front(), r.at});
        }
        return true;
    });
    if (!read)
        return read;
    if (save) {
        IoStatus finished = applied ? IoStatus() : writeChanges(*save, true);
        if (finished)
            finished = flushed(m_file.get());
        if (finished) {
            // Its edits are in the file; its backup and the emptied journal are what the
            // Save would have left.
            m_saveFound = SaveFound::Finished;
            return finishSave(*save);
        }
        m_saveFound = SaveFound::Undone;
        m_undoneBecause = finished;
        if (const IoStatus back = writeChanges(*save, false); !back)
            return back;
        if (const IoStatus back = flushed(m_file.get()); !back)
            return back;
        if (const IoStatus cut = WriteAheadJournal::cutAt(m_journal.get(), save->at); !cut)
            return cut;
    }
    if (unsaved == Unsaved::Discard)
        return WriteAheadJournal::restart(m_journal.get(), m_size);
    for (const Edit &edit : edits) {
        // A change whose bytes before are not what the document holds there (the file was
        // changed by another program meanwhile) ends what is taken up, and the journal
        // with it.
        if (!holdsBefore(edit.change))
            return WriteAheadJournal::cutAt(m_journal.get(), edit.recordAt);
        // A short change is kept in the overlay as the edit kept it.
        char few[ChangeOverlay::KeptUpTo];
        const bool keep = edit.change.length <= ChangeOverlay::KeptUpTo
            && FdIo::readFull(m_journal.get(), edit.change.afterAt, few, edit.change.length).count == edit.change.length;
        m_overlay.put(edit.change.offset, edit.change.length, edit.change.afterAt, keep ? few : nullptr);
        ++m_recovered;
    }
    return {};
}

bool InPlaceDocument::holdsBefore(const WriteAheadJournal::Change &change) const
{
    constexpr qint64 Chunk = 1 << 20;
    std::vector<char> recorded(size_t(std::min(change.length, Chunk)));
    std::vector<char> now(recorded.size());
    for (qint64 done = 0; done < change.length;) {
        const qint64 n = std::min(change.length - done, Chunk);
        const ReadResult a = FdIo::readFull(m_journal.get(), change.beforeAt + done, recorded.data(), n);
        const ReadResult b = read(change.offset + done, now.data(), n);
        if (!a.ok() || !b.ok() || a.count != n || b.count != n || !std::equal(now.begin(), now.begin() + n, recorded.begin()))
            return false;
        done += n;
    }
    return true;
}

IoStatus InPlaceDocument::writeChanges(const WriteAheadJournal::Record &save, bool after)
{
    constexpr qint64 Chunk = 1 << 20;
    std::vector<char> bytes;
    std::vector<char> now;
    for (const WriteAheadJournal::Change &c : save.changes) {
        if (c.offset > m_size - c.length)
            return IoStatus::failure(IoStatus::Cause::DocumentEndsEarly);
        const qint64 from = after ? c.afterAt : c.beforeAt;
        for (qint64 done = 0; done < c.length;) {
            const qint64 n = std::min(c.length - done, Chunk);
            bytes.resize(size_t(n));
            now.resize(size_t(n));
            if (const IoStatus got = FdIo::readFull(m_journal.get(), from + done, bytes.data(), n).whole(n); !got)
                return got;
            // Bytes that already hold what they should are left alone: undoing a Save whose
            // first write failed writes nothing, even on a disk that has no block left to give.
            const ReadResult held = FdIo::readFull(m_file.get(), c.offset + done, now.data(), n);
            if (!held.ok() || held.count != n || now != bytes) {
                if (const IoStatus written = FdIo::writeFull(m_file.get(), c.offset + done, bytes.data(), n); !written)
                    return written;
            }
            done += n;
        }
        if (after)
            StopPoint::pass(); // SaveStep::RangeWritten
    }
    return {};
}

// What a Save leaves once its bytes are in the file and flushed: the journal marked
// applied, the old bytes as the backup, the journal emptied.
IoStatus InPlaceDocument::finishSave(const WriteAheadJournal::Record &save)
{
    if (const IoStatus marked = WriteAheadJournal::append(m_journal.get(), WriteAheadJournal::Kind::Applied, {}, {}, {});
        !marked)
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
    IoStatus kept = out.valid() ? WriteAheadJournal::writeWhole(m_journal.get(), save, out.get(), m_size)
                                : IoStatus::fromErrno(errno);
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

QString InPlaceDocument::displayName() const
{
    return FileDocument::fileNameOf(m_path);
}

qsizetype InPlaceDocument::changedRanges() const
{
    const std::shared_lock lock(m_guard);
    return m_overlay.pieceCount();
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
    if (const IoStatus laid = m_overlay.layOver(m_journal.get(), offset, buffer, length); !laid)
        return {0, laid};
    return {length, {}};
}

IoStatus InPlaceDocument::write(qint64 offset, const char *data, qint64 length)
{
    if (offset < 0 || length < 0 || offset > m_size || length > m_size - offset)
        return IoStatus::fromErrno(EINVAL);
    // The bytes before are streamed from the document into the journal, never held whole.
    const auto before = [this](qint64 at, char *buffer, qint64 n) {
        return read(at, buffer, n).whole(n);
    };
    const auto after = [data, offset](qint64 at, char *buffer, qint64 n) {
        std::memcpy(buffer, data + (at - offset), size_t(n));
        return IoStatus();
    };
    WriteAheadJournal::Record edit;
    if (const IoStatus journaled = WriteAheadJournal::append(m_journal.get(), WriteAheadJournal::Kind::Edit,
                                                             {{offset, length}}, before, after, &edit);
        !journaled)
        return IoStatus::failure(IoStatus::Cause::HistoryNotWritten, {}, journaled);
    const std::unique_lock lock(m_guard);
    m_overlay.put(offset, length, edit.changes.front().afterAt, data);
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
    std::vector<WriteAheadJournal::Span> ranges;
    {
        const std::shared_lock lock(m_guard);
        m_overlay.forEachRange([&](qint64 offset, qint64 length) { ranges.push_back({offset, length}); });
    }
    if (ranges.empty())
        return {};
    // Nothing reaches the file before the journal holds, durably, both the old and the new
    // bytes of every range: from then on a Save cut short can be finished or undone. The
    // bytes are streamed, the file's own and the document's, a piece at a time.
    const auto before = [this](qint64 at, char *buffer, qint64 n) {
        return FdIo::readFull(m_file.get(), at, buffer, n).whole(n);
    };
    const auto after = [this](qint64 at, char *buffer, qint64 n) {
        return read(at, buffer, n).whole(n);
    };
    WriteAheadJournal::Record save;
    if (const IoStatus appended = WriteAheadJournal::append(m_journal.get(), WriteAheadJournal::Kind::Save, ranges,
                                                            before, after, &save);
        !appended)
        return {appended};
    if (::fdatasync(m_journal.get()) != 0) {
        const IoStatus why = IoStatus::fromErrno(errno);
        WriteAheadJournal::cutAt(m_journal.get(), save.at);
        return {why};
    }
    StopPoint::pass(); // SaveStep::JournalDurable
    IoStatus written = writeChanges(save, true);
    if (written)
        written = flushed(m_file.get());
    if (!written) {
        // The file goes back to its old bytes; the changes stay in the journal, not saved.
        writeChanges(save, false);
        ::fsync(m_file.get());
        WriteAheadJournal::cutAt(m_journal.get(), save.at);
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
    return stillNamed(m_journal.get(), m_journalPath, IoStatus::Cause::JournalRemoved);
}

std::optional<QByteArray> InPlaceDocument::historyTag() const
{
    return historyTagOf(m_journal.get());
}

bool InPlaceDocument::keepHistoryTag(const QByteArray &tag)
{
    return keepHistoryTagOn(m_journal.get(), tag);
}

// The changes not saved go with the journal and its history; the file is as last saved.
void InPlaceDocument::close()
{
    if (!m_journal.valid())
        return;
    if (sameFile(nativePath(m_journalPath), m_journal.get())) {
        ::unlink(nativePath(m_journalPath).constData());
        ::unlink(nativePath(historyPath()).constData());
    }
    m_journal.reset();
    m_file.reset();
    const std::unique_lock lock(m_guard);
    m_overlay.clear();
}
