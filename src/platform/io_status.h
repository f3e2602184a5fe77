// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>
#include <array>
#include <cerrno>
#include <functional>
#include <memory>
#include <utility>

// The outcome of a read, a write or an open: ok, or what went wrong. What went wrong is a
// value: either a system call's error number (its reason is the system's own sentence,
// "No space left on device"), or one of the program's own findings (a folder where a file
// was expected, a lock another program holds, the user's cancel), whose sentence comes
// from a table of texts in the user's language. The sentence that names what was being
// done ("Cannot write <path>:") is made by the reporter.
class IoStatus
{
public:
    enum class Cause : quint8 {
        None,    // ok
        System,  // a system call failed: error() is its errno
        Worded,  // a reason a library gave in its own words (detail())
        Cancelled,
        NotOrdinaryFile,
        FileKeptChanging,     // another program wrote the file during every copy of it
        OwnedByAnotherUser,   // detail: the owner's name
        WritableByOthers,     // its group or other users may write it
        WorkingCopyRemoved,   // detail: the working copy's path
        JournalRemoved,       // detail: the in-place journal's path
        HeldByMorvanex,       // another Morvanex holds the file or its working copy
        HeldByAnotherProgram, // another program holds it, or took its working copy's path
        FileBecameShorter,    // while its working copy was being made
        CopyIncomplete,
        IsWorkingCopy,        // the working copy of the open document was named as a file
        NoCacheCopy,          // the folder is read-only and the cache folder cannot hold a copy
        CopyNameTooLong,      // detail: the working copy's name
        CopyNotMade,          // detail: the working copy's path; inner(): why
        StoppedAfterBackup,   // a Save stopped on purpose right after its backup
        DeviceEndedEarly,
        DeviceEndedBeforeSector,
        NoSectorInMemory,
        DocumentEndsEarly,
        NoDocument,
        NothingToUndo,
        NothingToRedo,
        HistoryNotWritten,    // inner(): why
        HistoryDiffers,       // detail: the offset whose bytes differ
        KernelReadOnly,       // the kernel marks the device read-only
        SectorsTooSmall,      // below 512 bytes
        NoWholeSector,        // the device holds less than one sector
        Count
    };
    // The sentence of each of the program's own causes, by Cause (the entries of None,
    // System and Worded are not used), in the interface language: the layers above word
    // them from the catalogue. %1 is the detail, or the inner reason when there is no
    // detail; %2 the inner reason after a detail.
    using CauseTexts = std::array<QString, size_t(Cause::Count)>;

    IoStatus() = default; // ok

    // A failure with the system's reason for errno value `error`.
    static IoStatus fromErrno(int error);
    // A failure of the program's own.
    static IoStatus failure(Cause cause, const QString &detail = {});
    // A failure of the program's own that happened because of another one.
    static IoStatus failure(Cause cause, const QString &detail, const IoStatus &inner);
    // A reason given by a library in words of its own.
    static IoStatus worded(const QString &reason) { return failure(Cause::Worded, reason); }

    bool ok() const { return m_cause == Cause::None; }
    explicit operator bool() const { return ok(); }
    Cause cause() const { return m_cause; }
    int error() const { return m_error; } // the system's errno; 0 when the cause is another
    QString detail() const { return m_detail; }
    const IoStatus *inner() const { return m_inner.get(); }
    // The reason in words: the system's sentence, or the cause's sentence from texts. Empty
    // when ok.
    QString reason(const CauseTexts &texts) const;

private:
    int m_error = 0;
    Cause m_cause = Cause::None;
    QString m_detail;
    std::shared_ptr<const IoStatus> m_inner;
};

// The outcome of an open: the object, or why there is none (a cancel among the causes).
template <class T>
struct Opened {
    std::unique_ptr<T> object; // null when it failed
    IoStatus status;           // why not

    Opened() = default;
    Opened(std::unique_ptr<T> opened) : object(std::move(opened)) {}
    // A failure; an ok status here would be a failure that says nothing: it reads as an I/O
    // error rather than as success.
    Opened(IoStatus why) : status(why.ok() ? IoStatus::fromErrno(EIO) : std::move(why)) {}
    bool ok() const { return object != nullptr; }
    explicit operator bool() const { return ok(); }
    bool cancelled() const { return status.cause() == IoStatus::Cause::Cancelled; }
};

// The outcome of a read: the count of bytes read, short only at the end of the data, or a
// failure (count 0).
struct ReadResult {
    qint64 count = 0;
    IoStatus status;
    bool ok() const { return status.ok(); }
    // The outcome of a read that had to fill all of length bytes: one cut short is a
    // document that ends early.
    IoStatus whole(qint64 length) const
    {
        return !ok() ? status : count == length ? IoStatus() : IoStatus::failure(IoStatus::Cause::DocumentEndsEarly);
    }
};

// The outcome of Save and Save As; a cancel (the progress callback asked to stop) changed
// nothing.
struct SaveResult {
    IoStatus status;
    bool ok() const { return status.ok(); }
    bool cancelled() const { return status.cause() == IoStatus::Cause::Cancelled; }
};

// Reports the progress of a long copy (bytes done, bytes in all); returns false to cancel it.
using CopyProgress = std::function<bool(qint64 done, qint64 total)>;
