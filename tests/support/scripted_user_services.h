// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/user_services.h"

// User services for GUI tests: every message box is recorded with its text, caption,
// icon and buttons and answered from a queue; dialogs answer from queues of paths; beeps
// and opened addresses are recorded. An unexpected message box (no answer queued) is
// answered with the "safe" choice (Cancel, No, Ok, or a choice's escape button) and still
// recorded. A choice is answered by the text of the button to press. Texts are recorded
// as the user reads them: the bytes of a file name that are no text as U+FFFD.
class ScriptedUserServices : public UserServices
{
public:
    struct Message {
        QString text;
        QString caption;
        Icon icon;
        Buttons buttons;
        QStringList buttonTexts; // the caller's own buttons of a choice, in order
        int defaultButton = -1;  // of a choice: the button Enter presses
        Answer defaultAnswer = Answer::Ok; // of a message box: the button Enter presses
    };

    Answer message(const QString &text, const QString &caption, Icon icon,
                   Buttons buttons, Answer defaultAnswer) override;
    int choose(const QString &text, const QString &caption, Icon icon,
               const QStringList &buttons, int defaultButton, int escapeButton) override;
    void setButtonTexts(const ButtonTexts &texts) override { standardButtonTexts = texts; }
    void beep() override { ++beeps; }
    QString openFileName(const QString &directory) override;
    QString saveFileName(const QString &filter, const QString &proposedName) override;
    bool openUrl(const QString &url) override;

    // Forgets everything recorded and every queued answer (the button texts stay: they
    // are the program's state, not a record).
    void reset();

    QList<Message> messages;
    std::function<void(const Message &)> onMessage; // runs as each message box shows
    QList<Answer> answers;         // answers for the next message boxes, in order
    // The texts of the messages shown so far, in order.
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const Message &m : messages)
            texts << m.text;
        return texts;
    }
    QStringList choices;           // the buttons (by text) for the next choices, in order
    QStringList openAnswers;       // paths for the next open dialogs ("" = cancel)
    QStringList saveAnswers;       // paths for the next save dialogs ("" = cancel)
    QStringList saveFilters;       // the filter each save dialog was shown with
    QStringList saveProposals;     // the proposed name each save dialog was shown with
    QStringList openFolders;       // the folder each open dialog started in
    int openDialogs = 0;
    int saveDialogs = 0;
    int beeps = 0;
    QStringList openedUrls;
    bool urlsOpen = true;          // false: opening an address fails, as with no browser
    ButtonTexts standardButtonTexts; // what the standard buttons say, as last set
};
