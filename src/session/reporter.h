#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "platform/io_status.h"

class UserServices;

// The one place where a failure becomes the sentence the user reads: "Cannot <action>
// <path>:" (or "Cannot <action> sector N of <path>:") and the system's reason on the next
// line, in an error box with the program's caption.
class Reporter
{
public:
    enum class Action { Open, Read, Write, Save, SaveCopy };

    explicit Reporter(UserServices &services) : m_services(services) {}

    static QString failureText(Action action, const QString &path, const IoStatus &status,
                               std::optional<quint64> sector = std::nullopt);
    // A block device that could not be opened, with what its reading needs when access
    // was refused; ownerGroup names who owns the device ("the group "disk" that owns it").
    static QString deviceOpenFailureText(const QString &path, const IoStatus &status,
                                         const QString &ownerGroup);

    void failure(Action action, const QString &path, const IoStatus &status,
                 std::optional<quint64> sector = std::nullopt) const;
    // An error box with the program's caption.
    void error(const QString &text) const;

    UserServices &services() const { return m_services; }
    // The caption of every box the program shows about its documents.
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption) { m_caption = caption; }

private:
    UserServices &m_services;
    QString m_caption;
};
