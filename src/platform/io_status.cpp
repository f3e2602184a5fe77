// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/io_status.h"

#include <cerrno>
#include <cstring>

// Builds failure values and turns them into sentences. The factories never yield an ok status:
// error 0 becomes EIO and Cause::None becomes Worded. A failure may carry the one that led to it,
// and reason works down that chain, fitting each inner sentence into the outer one.
IoStatus IoStatus::fromErrno(int error)
{
    IoStatus status;
    status.m_cause = Cause::System;
    status.m_error = error == 0 ? EIO : error; // a failure must never read as success
    return status;
}

IoStatus IoStatus::failure(Cause cause, const QString &detail)
{
    if (cause == Cause::System)
        return fromErrno(EIO); // a system failure without its number
    IoStatus status;
    status.m_cause = cause == Cause::None ? Cause::Worded : cause; // never success
    status.m_detail = detail;
    return status;
}

IoStatus IoStatus::failure(Cause cause, const QString &detail, const IoStatus &inner)
{
    IoStatus status = failure(cause, detail);
    status.m_inner = std::make_shared<const IoStatus>(inner);
    return status;
}

QString IoStatus::reason(const CauseTexts &texts) const
{
    switch (m_cause) {
    case Cause::None:
        return {};
    case Cause::System:
        return QString::fromLocal8Bit(std::strerror(m_error));
    case Cause::Worded:
        return m_detail;
    default:
        break;
    }
    const QString &text = texts[size_t(m_cause)];
    if (!m_inner)
        return m_detail.isEmpty() ? text : text.arg(m_detail);
    const QString why = m_inner->reason(texts);
    // Both arguments go in with one call, so a "%1" or "%2" inside the detail, a path for example,
    // is not taken for a placeholder.
    return m_detail.isEmpty() ? text.arg(why) : text.arg(m_detail, why);
}
