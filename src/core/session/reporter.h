// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

#include "core/i18n/message_catalogue.h"
#include "platform/io_status.h"

class UserServices;

// The one place where a failure becomes the sentence the user reads: "Cannot <action>
// <path>:" (or "Cannot <action> sector N of <path>:") and the reason on the next line (the
// system's, or the program's own in the user's language), in an error box with the
// program's caption. It also carries the message texts to everyone who words a message:
// each text is looked up in the language in force when the message is built.
class Reporter
{
public:
    enum class Action { Open, Read, Write, Save, SaveCopy };

    Reporter(UserServices &services, const MessageCatalogue &texts) : m_services(services), m_texts(texts) {}

    static QString failureText(const MessageCatalogue &texts, Action action, const QString &path,
                               const IoStatus &status, std::optional<quint64> sector = std::nullopt);
    // A block device that could not be opened, in the same layout, with what its reading
    // needs on a line of its own when access was refused; ownerGroup names who owns the device ("the group "disk" that owns it").
    static QString deviceOpenFailureText(const MessageCatalogue &texts, const QString &path,
                                         const IoStatus &status, const QString &ownerGroup);
    // The sentences of the program's own causes in the language of texts.
    static IoStatus::CauseTexts causeTexts(const MessageCatalogue &texts);

    void failure(Action action, const QString &path, const IoStatus &status,
                 std::optional<quint64> sector = std::nullopt) const;
    // An error box with the program's caption.
    void error(const QString &text) const;
    // After a device scan that went on past sectors it could not read: their list, under
    // caption (nothing when there are none).
    void tellPassedOver(const QString &path, const std::vector<quint64> &sectors, const QString &caption) const;
    // After a scan over bytes that could not be read (a disk image's bad areas): the note
    // that says how many, under caption (nothing when there are none).
    void tellUnread(qint64 bytes, const QString &caption) const;

    UserServices &services() const { return m_services; }
    // The caption of every box the program shows about its documents.
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption) { m_caption = caption; }

    // The message texts in the language in force.
    const MessageCatalogue &texts() const { return m_texts; }
    // One message text by its catalogue key ("Form1.savingText").
    QString text(const char *key) const { return m_texts.text(key); }
    // The sentence a scan ends with when it went through bytes a rescue map says were not
    // read from the disk; empty for none.
    QString unreadNote(qint64 bytes) const
    {
        return bytes > 0 ? text("Form1.unreadGoneThroughText").arg(bytes) : QString();
    }
    // Why status failed, in the language in force.
    QString reason(const IoStatus &status) const { return status.reason(causeTexts(m_texts)); }

private:
    UserServices &m_services;
    const MessageCatalogue &m_texts;
    QString m_caption;
};
