#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "platform/io_status.h"
#include "core/session/message_texts.h"

class UserServices;

// The failure sentences in the language chosen: %1 the path (or "sector N of path"),
// in the order of Action.
struct FailureTexts {
    QString failed[5] = {QStringLiteral("Cannot open %1:"), QStringLiteral("Cannot read %1:"),
                         QStringLiteral("Cannot write %1:"), QStringLiteral("Cannot save %1:"),
                         QStringLiteral("Cannot save a copy to %1:")};
    QString sectorOf = QStringLiteral("sector %1 of %2"); // %1 the sector, %2 the path
    // The reasons of the program's own, by cause; the system's reasons are its own.
    IoStatus::CauseTexts causes = IoStatus::englishCauseTexts();
    QString deviceNeedsAccess = QStringLiteral("Reading %1 needs access to it, for example as a member of %2.");
    QString noMemoryToCopy = QStringLiteral("Not enough memory to copy %1 bytes.");
    // The goto box's text that is no offset: %1 the text; in hexadecimal, in decimal.
    QString unreadableOffset[2] = {QStringLiteral("\"%1\" is not a valid hexadecimal offset."),
                                   QStringLiteral("\"%1\" is not a valid decimal offset.")};

    // Hands each text to the language routines under its catalogue name.
    void addTo(MessageTexts &table);
};

// The one place where a failure becomes the sentence the user reads: "Cannot <action>
// <path>:" (or "Cannot <action> sector N of <path>:") and the reason on the next line (the
// system's, or the program's own in the user's language), in an error box with the
// program's caption.
class Reporter
{
public:
    enum class Action { Open, Read, Write, Save, SaveCopy };

    using Texts = FailureTexts;

    explicit Reporter(UserServices &services) : m_services(services) {}

    static QString failureText(Action action, const QString &path, const IoStatus &status,
                               std::optional<quint64> sector = std::nullopt, const Texts &texts = {});
    // A block device that could not be opened, in the same layout, with what its reading
    // needs on a line of its own when access was refused; ownerGroup names who owns the device ("the group "disk" that owns it").
    static QString deviceOpenFailureText(const QString &path, const IoStatus &status,
                                         const QString &ownerGroup, const Texts &texts = {});

    void failure(Action action, const QString &path, const IoStatus &status,
                 std::optional<quint64> sector = std::nullopt) const;
    // An error box with the program's caption.
    void error(const QString &text) const;

    UserServices &services() const { return m_services; }
    // The caption of every box the program shows about its documents.
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption) { m_caption = caption; }

    Texts texts;

private:
    UserServices &m_services;
    QString m_caption;
};
