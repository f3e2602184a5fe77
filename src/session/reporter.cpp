#include "session/reporter.h"

#include <cerrno>

#include "platform/user_services.h"

QString Reporter::failureText(Action action, const QString &path, const IoStatus &status,
                              std::optional<quint64> sector)
{
    static const char *const verbs[] = {"open", "read", "write", "save", "save a copy to"};
    QString what = QLatin1String(verbs[int(action)]) + QLatin1Char(' ');
    if (sector)
        what += QStringLiteral("sector ") + QString::number(*sector) + QStringLiteral(" of ");
    return QStringLiteral("Cannot ") + what + path + QStringLiteral(":\n") + status.reason();
}

QString Reporter::deviceOpenFailureText(const QString &path, const IoStatus &status,
                                        const QString &ownerGroup)
{
    QString text = QStringLiteral("Cannot open ") + path + QStringLiteral(": ") + status.reason() + QLatin1Char('.');
    if (status.error() == EACCES || status.error() == EPERM)
        text += QStringLiteral("\rReading ") + path + QStringLiteral(" needs access to it, for example as a member of ")
            + ownerGroup + QLatin1Char('.');
    return text;
}

void Reporter::failure(Action action, const QString &path, const IoStatus &status,
                       std::optional<quint64> sector) const
{
    error(failureText(action, path, status, sector));
}

void Reporter::error(const QString &text) const
{
    m_services.message(text, m_caption, UserServices::Icon::Error, UserServices::Buttons::Ok,
                       UserServices::Answer::Ok);
}
