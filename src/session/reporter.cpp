/*
 * Turns a failed file or device operation into the text the user reads and shows it in a message
 * box. The static methods build strings from templates they are given; failure() passes such a
 * string to error(), which hands it to the user services with the caption. FailureTexts::addTo
 * ties message keys to the fields that hold such templates.
 */
#include "session/reporter.h"

#include <cerrno>

#include "platform/user_services.h"

QString Reporter::failureText(Action action, const QString &path, const IoStatus &status,
                              std::optional<quint64> sector, const Texts &texts)
{
    const QString what = sector ? texts.sectorOf.arg(QString::number(*sector), path) : path;
    // The reason is appended after arg() has run, so a % in it is not taken for a placeholder.
    return texts.failed[int(action)].arg(what) + QStringLiteral("\n") + status.reason();
}

QString Reporter::deviceOpenFailureText(const QString &path, const IoStatus &status,
                                        const QString &ownerGroup, const Texts &texts)
{
    QString text = texts.deviceNotOpened.arg(path, status.reason());
    if (status.error() == EACCES || status.error() == EPERM)
        text += QStringLiteral("\r") + texts.deviceNeedsAccess.arg(path, ownerGroup);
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
    // failureText picks failed[] by int(action), so these indexes must follow the order of Action:
    // failed[2] is Write, failed[4] SaveCopy.
    addMessageTexts(table, "Form1", {
        {"cannotOpenText", &failed[0]},           {"cannotReadText", &failed[1]},
        {"cannotWriteText", &failed[2]},          {"cannotSaveText", &failed[3]},
        {"cannotSaveCopyText", &failed[4]},       {"failedSectorOfText", &sectorOf},
        {"deviceNotOpenedText", &deviceNotOpened}, {"deviceNeedsAccessText", &deviceNeedsAccess},
        {"noMemoryToCopyText", &noMemoryToCopy},   {"unreadableHexOffsetText", &unreadableOffset[0]},
        {"unreadableDecOffsetText", &unreadableOffset[1]},
    });
}
