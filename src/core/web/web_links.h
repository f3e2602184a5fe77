#pragma once

#include <QList>
#include <QString>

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

// The message when no browser can be started, in the language chosen: the sentence before
// the address and the one after it.
struct Texts {
    QString noBrowser = QStringLiteral("No web browser could be started to open this page:");
    QString copyAddress = QStringLiteral("Copy the address into a browser to visit it.");
};

// Opens address in the user's browser. When no browser can be started, a message gives
// the address, so that the user can copy it.
void open(UserServices &services, const QString &address, const Texts &texts);

} // namespace WebLinks
