// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/scripted_user_services.h"

#include "platform/native_path.h"

// Replaces user dialogs with a script: message(), choose() and the two file name calls record the
// request, then take the front of their own queue, or fall back when it is empty. The queues are
// separate, so a choose() call does not use up an answer meant for message().
UserServices::Answer ScriptedUserServices::message(const QString &text, const QString &caption,
                                                   Icon icon, Buttons buttons, Answer defaultAnswer)
{
    messages.append({shownText(text), caption, icon, buttons, {}, -1, defaultAnswer});
    // The callback runs before the queue is read, so it can still queue the answer to this very
    // box.
    if (onMessage)
        onMessage(messages.last());
    if (!answers.isEmpty())
        return answers.takeFirst();
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return Answer::No;
    case Buttons::YesNoCancel: return Answer::Cancel;
    }
    return Answer::Cancel;
}

int ScriptedUserServices::choose(const QString &text, const QString &caption, Icon icon,
                                 const QStringList &buttons, int defaultButton,
                                 int escapeButton)
{
    // Buttons::Ok only fills the field here; the buttons a choice really offers are in
    // buttonTexts.
    messages.append({shownText(text), caption, icon, Buttons::Ok, buttons, defaultButton});
    if (onMessage)
        onMessage(messages.last());
    if (choices.isEmpty())
        return escapeButton;
    const QString wanted = choices.takeFirst();
    // The text must match a button exactly, case included.
    const qsizetype index = buttons.indexOf(wanted);
    if (index < 0)
        qFatal("the box offers no button %s", qPrintable(wanted));
    return int(index);
}

QString ScriptedUserServices::openFileName(const QString &directory)
{
    ++openDialogs;
    openFolders << directory;
    return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
}

QString ScriptedUserServices::saveFileName(const QString &filter, const QString &proposedName)
{
    ++saveDialogs;
    saveFilters << filter;
    saveProposals << proposedName;
    return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
}

bool ScriptedUserServices::openUrl(const QString &url)
{
    openedUrls << url;
    return urlsOpen;
}

void ScriptedUserServices::reset()
{
    // onMessage is left in place, so a callback set earlier still runs after a reset.
    messages.clear();
    answers.clear();
    choices.clear();
    openAnswers.clear();
    saveAnswers.clear();
    saveFilters.clear();
    saveProposals.clear();
    openFolders.clear();
    openDialogs = 0;
    saveDialogs = 0;
    beeps = 0;
    openedUrls.clear();
    urlsOpen = true;
}
