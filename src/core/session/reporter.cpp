#include "core/session/reporter.h"

#include <cerrno>

#include "platform/user_services.h"

QString Reporter::failureText(Action action, const QString &path, const IoStatus &status,
                              std::optional<quint64> sector, const Texts &texts)
{
    const QString what = sector ? texts.sectorOf.arg(QString::number(*sector), path) : path;
    return texts.failed[int(action)].arg(what) + QStringLiteral("\n") + status.reason(texts.causes);
}

QString Reporter::deviceOpenFailureText(const QString &path, const IoStatus &status,
                                        const QString &ownerGroup, const Texts &texts)
{
    QString text = failureText(Action::Open, path, status, std::nullopt, texts);
    if (status.error() == EACCES || status.error() == EPERM)
        text += QStringLiteral("\n") + texts.deviceNeedsAccess.arg(path, ownerGroup);
    return text;
}

void Reporter::failure(Action action, const QString &path, const IoStatus &status,
                       std::optional<quint64> sector) const
{
    error(failureText(action, path, status, sector, texts));
}

void Reporter::error(const QString &text) const
{
    m_services.message(text, m_caption, UserServices::Icon::Error, UserServices::Buttons::Ok,
                       UserServices::Answer::Ok);
}

void FailureTexts::addTo(MessageTexts &table)
{
    addMessageTexts(table, "Form1", {
        {"cannotOpenText", &failed[0]},           {"cannotReadText", &failed[1]},
        {"cannotWriteText", &failed[2]},          {"cannotSaveText", &failed[3]},
        {"cannotSaveCopyText", &failed[4]},       {"failedSectorOfText", &sectorOf},
        {"deviceNeedsAccessText", &deviceNeedsAccess},
        {"noMemoryToCopyText", &noMemoryToCopy},   {"unreadableHexOffsetText", &unreadableOffset[0]},
        {"unreadableDecOffsetText", &unreadableOffset[1]},
    });
    using Cause = IoStatus::Cause;
    const std::pair<Cause, const char *> causeNames[] = {
        {Cause::Cancelled, "cancelledText"},
        {Cause::NotOrdinaryFile, "notOrdinaryFileText"},
        {Cause::HeldByMorvanex, "heldByMorvanexText"},
        {Cause::HeldByAnotherProgram, "heldByAnotherProgramText"},
        {Cause::FileBecameShorter, "fileBecameShorterText"},
        {Cause::CopyIncomplete, "copyIncompleteText"},
        {Cause::IsWorkingCopy, "isWorkingCopyText"},
        {Cause::NoCacheCopy, "noCacheCopyText"},
        {Cause::CopyNameTooLong, "copyNameTooLongText"},
        {Cause::CopyNotMade, "copyNotMadeText"},
        {Cause::StoppedAfterBackup, "stoppedAfterBackupText"},
        {Cause::DeviceEndedEarly, "deviceEndedEarlyText"},
        {Cause::DeviceEndedBeforeSector, "deviceEndedBeforeSectorText"},
        {Cause::NoSectorInMemory, "noSectorInMemoryText"},
        {Cause::DocumentEndsEarly, "documentEndsEarlyText"},
        {Cause::NoDocument, "noDocumentText"},
        {Cause::NothingToUndo, "nothingToUndoText"},
        {Cause::NothingToRedo, "nothingToRedoText"},
        {Cause::HistoryNotWritten, "historyNotWrittenText"},
        {Cause::HistoryDiffers, "historyDiffersText"},
        {Cause::KernelReadOnly, "kernelMarksReadOnlyText"},
        {Cause::SectorsTooSmall, "sectorsTooSmallText"},
        {Cause::NoWholeSector, "noWholeSectorText"},
    };
    for (const auto &[cause, name] : causeNames)
        addMessageTexts(table, "Form1", {{name, &causes[size_t(cause)]}});
}
