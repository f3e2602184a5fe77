// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/i18n/message_catalogue.h"
#include "core/session/reporter.h"
#include "platform/io_status.h"

// Why status failed, in the words the program uses before a language is applied: English.
inline QString englishReason(const IoStatus &status)
{
    static const MessageCatalogue english;
    return status.reason(Reporter::causeTexts(english));
}
