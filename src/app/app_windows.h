// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <memory>

class UserServices;
class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm6;
class TForm7;
class TForm8;
class LanguageSwitch;
class HelpWindow;

// The program's eight windows, created once at start-up in their order (the main window
// first) and destroyed at exit.
class AppWindows
{
public:
    AppWindows(UserServices &services, const QStringList &arguments);
    ~AppWindows();

    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm3> form3;
    std::unique_ptr<TForm4> form4;
    std::unique_ptr<TForm5> form5;
    std::unique_ptr<TForm6> form6;
    std::unique_ptr<TForm7> form7;
    std::unique_ptr<TForm8> form8;
    // Help (F1): the README.
    std::unique_ptr<HelpWindow> help;
    // The language routines over the windows above.
    std::unique_ptr<LanguageSwitch> languages;
};
