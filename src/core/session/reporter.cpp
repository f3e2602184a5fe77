// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/session/reporter.h"

#include <cerrno>

#include "core/document/slice_scan.h"
#include "platform/user_services.h"

namespace {

// The sentence of "Cannot <action> %1:", in the order of Action.
const char *const FailedKeys[] = {"Form1.cannotOpenText", "Form1.cannotReadText", "Form1.cannotWriteText",
                                  "Form1.cannotSaveText", "Form1.cannotSaveCopyText"};

} // namespace

// Builds two lines: the "Cannot ..." sentence, then the reason. FailedKeys is indexed by the
// number of action, so a new Action needs its key at the same position in that table. With a
// sector the sentence names "sector N of path", without one the path alone.
QString Reporter::failureText(const MessageCatalogue &texts, Action action, const QString &path,
                              const IoStatus &status, std::optional<quint64> sector)
{
    // %1 the sector, %2 the path
    const QString what = sector ? texts.text("Form1.failedSectorOfText").arg(QString::number(*sector), path) : path;
    // The reason is joined on after arg() has run, so a percent sign in it is not taken for a
    // place marker.
    return texts.text(FailedKeys[int(action)]).arg(what) + QStringLiteral("\n") + status.reason(causeTexts(texts));
}

// Adds a third line to the text of failureText() when the system refused access, naming the path
// and the owner of the device.
QString Reporter::deviceOpenFailureText(const MessageCatalogue &texts, const QString &path,
                                        const IoStatus &status, const QString &ownerGroup)
{
    QString text = failureText(texts, Action::Open, path, status);
    // Both codes mean a refusal, which the right access would cure. For other errors, such as a
    // missing device, that advice would mislead.
    if (status.error() == EACCES || status.error() == EPERM)
        text += QStringLiteral("\n") + texts.text("Form1.deviceNeedsAccessText").arg(path, ownerGroup);
    return text;
}

// Looks the sentences up anew on each call, so the result follows the language texts has at that
// moment and should not be kept across a change of language.
IoStatus::CauseTexts Reporter::causeTexts(const MessageCatalogue &texts)
{
    using Cause = IoStatus::Cause;
    // Being static, the table holds catalogue keys and not sentences, which would freeze the
    // language of the first call.
    static const std::pair<Cause, const char *> keys[] = {
        {Cause::Cancelled, "Form1.cancelledText"},
        {Cause::NotOrdinaryFile, "Form1.notOrdinaryFileText"},
        {Cause::FileKeptChanging, "Form1.fileKeptChangingText"},
        {Cause::OwnedByAnotherUser, "Form1.ownedByAnotherUserText"},
        {Cause::WritableByOthers, "Form1.writableByOthersText"},
        {Cause::WorkingCopyRemoved, "Form1.workingCopyRemovedText"},
        {Cause::JournalRemoved, "Form1.journalRemovedText"},
        {Cause::HeldByMorvanex, "Form1.heldByMorvanexText"},
        {Cause::HeldByAnotherProgram, "Form1.heldByAnotherProgramText"},
        {Cause::FileBecameShorter, "Form1.fileBecameShorterText"},
        {Cause::CopyIncomplete, "Form1.copyIncompleteText"},
        {Cause::IsWorkingCopy, "Form1.isWorkingCopyText"},
        {Cause::NoCacheCopy, "Form1.noCacheCopyText"},
        {Cause::CopyNameTooLong, "Form1.copyNameTooLongText"},
        {Cause::CopyNotMade, "Form1.copyNotMadeText"},
        {Cause::StoppedAfterBackup, "Form1.stoppedAfterBackupText"},
        {Cause::DeviceEndedEarly, "Form1.deviceEndedEarlyText"},
        {Cause::DeviceEndedBeforeSector, "Form1.deviceEndedBeforeSectorText"},
        {Cause::NoSectorInMemory, "Form1.noSectorInMemoryText"},
        {Cause::DocumentEndsEarly, "Form1.documentEndsEarlyText"},
        {Cause::NoDocument, "Form1.noDocumentText"},
        {Cause::NothingToUndo, "Form1.nothingToUndoText"},
        {Cause::NothingToRedo, "Form1.nothingToRedoText"},
        {Cause::HistoryNotWritten, "Form1.historyNotWrittenText"},
        {Cause::HistoryDiffers, "Form1.historyDiffersText"},
        {Cause::KernelReadOnly, "Form1.kernelMarksReadOnlyText"},
        {Cause::SectorsTooSmall, "Form1.sectorsTooSmallText"},
        {Cause::NoWholeSector, "Form1.noWholeSectorText"},
    };
    // Cancelled is the first of the program's own causes and Count stands after the last, so a
    // cause added to the enum stops the build until a row is added here.
    static_assert(std::size(keys) == size_t(Cause::Count) - size_t(Cause::Cancelled),
                  "every cause of the program's own has its sentence");
    // The cause's own number is the index. The entries below Cancelled are not set here, as they
    // have no sentence in this table.
    IoStatus::CauseTexts causes;
    for (const auto &[cause, key] : keys)
        causes[size_t(cause)] = texts.text(key);
    return causes;
}

void Reporter::failure(Action action, const QString &path, const IoStatus &status,
                       std::optional<quint64> sector) const
{
    // A cancel is no failure: the user chose it, or was told already why the command stopped.
    if (status.cause() == IoStatus::Cause::Cancelled)
        return;
    // The text is built only now, so it is in the language in force when the box appears.
    error(failureText(m_texts, action, path, status, sector));
}

void Reporter::error(const QString &text) const
{
    // The caption is empty until setCaption() has been called.
    m_services.message(text, m_caption, UserServices::Icon::Error, UserServices::Buttons::Ok,
                       UserServices::Answer::Ok);
}

void Reporter::tellUnread(qint64 bytes, const QString &caption) const
{
    // The note is empty for zero or a negative count, and then no box appears.
    const QString note = unreadNote(bytes);
    if (!note.isEmpty())
        m_services.message(note, caption, UserServices::Icon::Information, UserServices::Buttons::Ok,
                           UserServices::Answer::Ok);
}

void Reporter::tellPassedOver(const QString &path, const std::vector<quint64> &sectors, const QString &caption) const
{
    if (sectors.empty())
        return;
    m_services.message(text("Form6.passedOverText").arg(path).arg(sectors.size()).arg(SliceScan::sectorList(sectors)),
                       caption, UserServices::Icon::Information, UserServices::Buttons::Ok, UserServices::Answer::Ok);
}
