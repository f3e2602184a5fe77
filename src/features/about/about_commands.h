#pragma once

#include <QObject>

#include "core/web/web_links.h"

class QMenu;
class QWidget;
class TForm4;
class UserServices;

// The About command and the maker's web pages: F9 shows the About box beside the main
// window; the logo, the Facebook and donation pictures and the Facebook menu open pages in
// the browser.
class AboutCommands : public QObject
{
    Q_OBJECT
public:
    AboutCommands(UserServices &services, QWidget *mainWindow, QObject *parent = nullptr);

    // The About box that F9 shows; placed beside the main window at once.
    void setAboutBox(TForm4 *about);
    TForm4 *aboutBox() const { return m_about; }
    // Fills the Facebook menu with the maker's pages.
    void fillFacebookMenu(QMenu *menu);

    void showAbout();
    void openHomePage();
    void openProgramFacebook();
    void openDonationPage();

    // The message when no browser starts, which the language routines change.
    WebLinks::Texts webTexts;

private:
    UserServices &m_services;
    QWidget *m_main;
    TForm4 *m_about = nullptr;
};
