// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

class MessageCatalogue;
class UserServices;

// The maker's web pages that the program opens in the user's browser. The addresses are
// build settings (MORVANEX_*_URL and MORVANEX_FACEBOOK_PRODUCTS in the CMake cache).
namespace WebLinks {

struct Page {
    QString caption;
    QString address;
};

struct Addresses {
    QString home;            // the logo
    QString programFacebook; // the Facebook toolbar picture
    QString donation;        // the donation picture and menu item, the About box's button
    Page makerFacebook;      // the first item of the Facebook menu
    QList<Page> products;    // the further items of the Facebook menu, one per product
};

// The one table of addresses.
const Addresses &addresses();

// The catalogue keys of the message when no browser can be started: the sentence before
// the address and the one after it.
struct Texts {
    const char *noBrowser;
    const char *copyAddress;
};

// Opens address in the user's browser. When no browser can be started, a message gives
// the address, so that the user can copy it, in the language in force in catalogue.
void open(UserServices &services, const QString &address, const MessageCatalogue &catalogue, const Texts &texts);

} // namespace WebLinks
