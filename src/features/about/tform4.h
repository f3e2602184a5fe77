// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "core/web/web_links.h"

class QLabel;
class QPushButton;
class MessageCatalogue;
class UserServices;

// The About box: the program's name and version, its pictures, the maker's home page and
// a donation link. Created once and only shown and hidden.
class TForm4 : public QDialog
{
    Q_OBJECT
public:
    // texts: the message texts and the banner's tagline, in the language in force.
    TForm4(UserServices &services, const MessageCatalogue &texts, QWidget *parent = nullptr);

    QLabel *Image1; // the picture at the left
    QLabel *Image2; // the banner at the top right
    QLabel *Label1; // the program's name and version
    QLabel *Label2; // the rights notice
    QLabel *Label3; // the maker's home page
    QLabel *Label4; // the licence
    QPushButton *Button1; // "OK"
    QPushButton *Button2; // "Donate with Paypal."

    void Button1Click();
    void Button2Click();

    // Draws the banner with the tagline of the language in force (again after a language
    // is applied: the picture does not follow the language by itself).
    void drawBanner();

signals:
    // The box was closed or hidden.
    void hidden();

protected:
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Opens address; when no browser starts, says so in the About box's words.
    void openPage(const QString &address);

    UserServices &m_services;
    const MessageCatalogue &m_texts;
};
