// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include "core/web/web_links.h"

class QMenu;
class QWidget;
class TForm4;
class MessageCatalogue;
class UserServices;

// The About command and the maker's web pages: F9 shows the About box beside the main
// window; the logo, the Facebook and donation pictures and the Facebook menu open pages in
// the browser.
class AboutCommands : public QObject
{
    Q_OBJECT
public:
    // texts: the message texts, in the language in force.
    AboutCommands(UserServices &services, const MessageCatalogue &texts, QWidget *mainWindow,
                  QObject *parent = nullptr);

    // The About box that F9 shows; placed beside the main window at once.
    void setAboutBox(TForm4 *about);
    // Fills the Facebook menu with the maker's pages.
    void fillFacebookMenu(QMenu *menu);

    void showAbout();
    void openHomePage();
    void openProgramFacebook();
    void openDonationPage();

private:
    // Opens address; when no browser starts, says so in the main window's words.
    void openPage(const QString &address);

    UserServices &m_services;
    const MessageCatalogue &m_texts;
    QWidget *m_main;
    TForm4 *m_about = nullptr;
};
