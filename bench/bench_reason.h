// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/i18n/message_catalogue.h"
#include "core/session/reporter.h"
#include "platform/io_status.h"

// Why status failed, in English, for a benchmark's own diagnostics.
inline QString reasonOf(const IoStatus &status)
{
    static const MessageCatalogue english;
    return status.reason(Reporter::causeTexts(english));
}
