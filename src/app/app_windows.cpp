// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/app_windows.h"

#include "app/tform1.h"
#include "app/tform8.h"
#include "features/about/tform4.h"
#include "features/languages/language_switch.h"
#include "features/languages/tform7.h"
#include "features/inspector/data_inspector.h"
#include "features/devices/tform5.h"
#include "view/tform6.h"
#include "features/search/tform2.h"
#include "features/search/tform3.h"
#include "features/help/help_window.h"

// form1 has to be built first: form2 and form3 take a reference to it, and form4 and form5 take
// its message texts.
AppWindows::AppWindows(UserServices &services, const QStringList &arguments)
    : form1(std::make_unique<TForm1>(services, arguments))
    , form2(std::make_unique<TForm2>(*form1))
    , form3(std::make_unique<TForm3>(*form1))
    , form4(std::make_unique<TForm4>(services, form1->messageTexts()))
    , form5(std::make_unique<TForm5>(form1->messageTexts()))
    , form6(std::make_unique<TForm6>())
    , form7(std::make_unique<TForm7>())
    , form8(std::make_unique<TForm8>())
    , help(std::make_unique<HelpWindow>())
{
    form1->setHelpWindow(help.get());
    form1->setAuxiliaryWindows(form6.get(), form8.get());
    form1->setAboutBox(form4.get());
    form1->setSearchWindows(form2.get(), form3.get());
    // Input in the main window's panes reaches form3 through the form's own signal, so neither
    // class needs to call the other.
    QObject::connect(form1.get(), &TForm1::paneInput, form3.get(), &TForm3::mainPaneInput);
    form1->setDriveDialog(form5.get());
    QObject::connect(form8.get(), &TForm8::finished, form1.get(), &TForm1::splashFinished);
    form1->addAuxiliaryWindow(form7.get());
    // Built last because it takes plain pointers to the windows, all of which must exist by now.
    languages = std::make_unique<LanguageSwitch>(
        QList<QWidget *>{form1.get(), form2.get(), form3.get(), form4.get(), form5.get(), form6.get(), help.get()}, form7.get(), form1->messageTexts(), services);
    form1->setLanguageSwitch(languages.get());
    // Qt calls slots in the order of connection, so the main window refits before form4 draws its
    // banner.
    QObject::connect(languages.get(), &LanguageSwitch::languageApplied, form1.get(), &TForm1::fitToLanguage);
    QObject::connect(languages.get(), &LanguageSwitch::languageApplied, form4.get(), &TForm4::drawBanner);
}

// The secondary windows go first; the main window, which the others refer to, last.
AppWindows::~AppWindows()
{
    // The form's pointer is cleared before the object behind it goes, here and for the help window
    // below. form2 and form3 hold references to form1, so it outlives them.
    form1->setLanguageSwitch(nullptr);
    languages.reset();
    form1->setHelpWindow(nullptr);
    help.reset();
    form8.reset();
    form7.reset();
    form6.reset();
    form5.reset();
    form4.reset();
    form3.reset();
    form2.reset();
    form1.reset();
}
