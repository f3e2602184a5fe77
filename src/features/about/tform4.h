#pragma once

#include <QDialog>

#include "core/web/web_links.h"

class QLabel;
class QPushButton;
class UserServices;

// The About box: the program's name and version, its pictures, the maker's home page and
// a donation link. Created once and only shown and hidden.
class TForm4 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm4(UserServices &services, QWidget *parent = nullptr);

    QLabel *Image1; // the picture at the left
    QLabel *Image2; // the banner at the top right
    QLabel *Label1; // the program's name and version
    QLabel *Label2; // the rights notice
    QLabel *Label3; // the maker's home page
    QPushButton *Button1; // "OK"
    QPushButton *Button2; // "Donate with Paypal."

    void Button1Click();
    void Button2Click();

    // The message when no browser starts, which the language routines change.
    WebLinks::Texts webTexts;
    // The line under the name on the banner, which the language routines change.
    QString taglineText = QStringLiteral("raw byte editor");
    // Draws the banner with the tagline of the language chosen.
    void drawBanner();

signals:
    // The box was closed or hidden.
    void hidden();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    UserServices &m_services;
};
