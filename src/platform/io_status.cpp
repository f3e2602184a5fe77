/*
 * Builds status values and turns them into sentences. The factories here make sure that a failure
 * is never stored as success, whatever cause or number they are given. A status may hold another
 * one as its reason, and the sentence is put together only when asked for, by going down that
 * chain with the same table of texts.
 */
#include "platform/io_status.h"

#include <cerrno>
#include <cstring>

const IoStatus::CauseTexts &IoStatus::englishCauseTexts()
{
    // Built once, at the first call, and shared by all later ones. A cause with no line here has
    // an empty sentence, so a new cause needs its text added.
    static const CauseTexts texts = [] {
        CauseTexts t;
        auto set = [&t](Cause cause, const char *text) { t[size_t(cause)] = QString::fromLatin1(text); };
        set(Cause::Cancelled, "Cancelled");
        set(Cause::NotOrdinaryFile, "It is not an ordinary file");
        set(Cause::HeldByMorvanex, "It is open in another Morvanex");
        set(Cause::HeldByAnotherProgram, "It is open in another program");
        set(Cause::FileBecameShorter, "The file became shorter while it was copied");
        set(Cause::CopyIncomplete, "The copy is incomplete");
        set(Cause::IsWorkingCopy, "It is the working copy of the open document");
        set(Cause::NoCacheCopy, "Its folder cannot be written, and no working copy can be made in the cache folder");
        set(Cause::CopyNameTooLong, "The name of its working copy %1 is too long");
        set(Cause::CopyNotMade, "The working copy %1 cannot be made: %2");
        set(Cause::StoppedAfterBackup, "Stopped after the backup");
        set(Cause::DeviceEndedEarly, "the device ended early");
        set(Cause::DeviceEndedBeforeSector, "the device ended before the sector");
        set(Cause::NoSectorInMemory, "no sector is in memory");
        set(Cause::DocumentEndsEarly, "The document ends early");
        set(Cause::NoDocument, "No document is open");
        set(Cause::NothingToUndo, "Nothing to undo");
        set(Cause::NothingToRedo, "Nothing to redo");
        set(Cause::HistoryNotWritten, "The history of the edits cannot be written: %1");
        set(Cause::HistoryDiffers, "The bytes at offset %1 are no longer those the history holds");
        set(Cause::KernelReadOnly, "the kernel marks the device read-only");
        set(Cause::SectorsTooSmall, "Its sectors are smaller than 512 bytes");
        set(Cause::NoWholeSector, "It does not hold one whole sector");
        return t;
    }();
    return texts;
}

IoStatus IoStatus::fromErrno(int error)
{
    IoStatus status;
    status.m_cause = Cause::System;
    status.m_error = error == 0 ? EIO : error; // a failure must never read as success
    return status;
}

IoStatus IoStatus::failure(Cause cause, const QString &detail)
{
    // The detail is dropped here, since the sentence of a system failure comes from its number
    // alone.
    if (cause == Cause::System)
        return fromErrno(EIO); // a system failure without its number
    IoStatus status;
    status.m_cause = cause == Cause::None ? Cause::Worded : cause; // never success
    status.m_detail = detail;
    return status;
}

IoStatus IoStatus::failure(Cause cause, const QString &detail, const IoStatus &inner)
{
    IoStatus status = failure(cause, detail);
    // The inner status is copied, so the caller's own may go out of scope. Copies of the outer
    // status share this one.
    status.m_inner = std::make_shared<const IoStatus>(inner);
    return status;
}

QString IoStatus::reason(const CauseTexts &texts) const
{
    switch (m_cause) {
    case Cause::None:
        return {};
    case Cause::System:
        return QString::fromLocal8Bit(std::strerror(m_error));
    case Cause::Worded:
        return m_detail;
    default:
        break;
    }
    // The causes left by the switch index the table directly.
    const QString &text = texts[size_t(m_cause)];
    if (!m_inner)
        return m_detail.isEmpty() ? text : text.arg(m_detail);
    const QString why = m_inner->reason(texts);
    // Both texts go in at one time, so a %2 within the detail, such as in a file name, is not
    // taken for a place to fill. CopyNotMade with detail /a/b and inner EACCES reads "The working
    // copy /a/b cannot be made: Permission denied" in an English locale.
    return m_detail.isEmpty() ? text.arg(why) : text.arg(m_detail, why);
}
