// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/web/web_links.h"

#include "morvanex_web_addresses.h"
#include "core/i18n/message_catalogue.h"
#include "platform/user_services.h"

namespace WebLinks {

// Holds the web addresses fixed at build time in one table, built on the first call and shared by
// reference afterwards, and opens an address through UserServices.
const Addresses &addresses()
{
    static const Addresses table{
        QStringLiteral(MORVANEX_HOMEPAGE_URL),
        QStringLiteral(MORVANEX_FACEBOOK_URL),
        QStringLiteral(MORVANEX_DONATION_URL),
        {QStringLiteral(MORVANEX_MAKER_NAME), QStringLiteral(MORVANEX_MAKER_FACEBOOK_URL)},
        {MORVANEX_FACEBOOK_PRODUCT_PAGES},
    };
    return table;
}

namespace {

QString failureText(const QString &address, const MessageCatalogue &catalogue, const Texts &texts)
{
    return catalogue.text(texts.noBrowser) + QStringLiteral("\n\n") + address + QStringLiteral("\n\n")
        + catalogue.text(texts.copyAddress);
}

} // namespace

void open(UserServices &services, const QString &address, const MessageCatalogue &catalogue, const Texts &texts)
{
    // The message appears only when openUrl reports failure. failureText puts the address in a
    // paragraph of its own between the two catalogue sentences, so it can be picked out and
    // copied.
    if (!services.openUrl(address))
        services.message(failureText(address, catalogue, texts), QStringLiteral("Morvanex"),
                         UserServices::Icon::Warning, UserServices::Buttons::Ok, UserServices::Answer::Ok);
}

} // namespace WebLinks
