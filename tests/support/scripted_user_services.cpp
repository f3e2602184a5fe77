#include "support/scripted_user_services.h"

UserServices::Answer ScriptedUserServices::message(const QString &text, const QString &caption,
                                                   Icon icon, Buttons buttons)
{
    messages.append({text, caption, icon, buttons});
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

QString ScriptedUserServices::openFileName(const QString &)
{
    ++openDialogs;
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
    return true;
}

void ScriptedUserServices::reset()
{
    messages.clear();
    answers.clear();
    openAnswers.clear();
    saveAnswers.clear();
    saveFilters.clear();
    saveProposals.clear();
    openDialogs = 0;
    saveDialogs = 0;
    beeps = 0;
    openedUrls.clear();
}
