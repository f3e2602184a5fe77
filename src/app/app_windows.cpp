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

AppWindows::AppWindows(UserServices &services, const QStringList &arguments)
    : form1(std::make_unique<TForm1>(services, arguments))
    , form2(std::make_unique<TForm2>(*form1))
    , form3(std::make_unique<TForm3>(*form1))
    , form4(std::make_unique<TForm4>(services))
    , form5(std::make_unique<TForm5>())
    , form6(std::make_unique<TForm6>())
    , form7(std::make_unique<TForm7>())
    , form8(std::make_unique<TForm8>())
{
    form1->setAuxiliaryWindows(form6.get(), form8.get());
    form1->setAboutBox(form4.get());
    form1->setSearchWindows(form2.get(), form3.get());
    QObject::connect(form1.get(), &TForm1::paneInput, form3.get(), &TForm3::mainPaneInput);
    form1->setDriveDialog(form5.get());
    QObject::connect(form8.get(), &TForm8::finished, form1.get(), &TForm1::splashFinished);
    form1->addAuxiliaryWindow(form7.get());
    LanguageSwitch::MessageTable messages = {
        {QStringLiteral("Form1.saveChangesText"), &form1->saveChangesText},
        {QStringLiteral("Form1.replaceExistingText"), &form1->replaceExistingText},
        {QStringLiteral("Form1.searchingText"), &form1->searchingText},
        {QStringLiteral("Form2.cannotFindText"), &form2->cannotFindText},
        {QStringLiteral("Form2.findCaptionText"), &form2->findCaptionText},
        {QStringLiteral("Form2.searchingText"), &form2->searchingText},
        {QStringLiteral("Form3.cannotFindText"), &form3->cannotFindText},
        {QStringLiteral("Form3.findCaptionText"), &form3->findCaptionText},
        {QStringLiteral("Form3.saveChangesText"), &form3->saveChangesText},
        {QStringLiteral("Form3.searchingText"), &form3->searchingText},
        {QStringLiteral("Form3.replaceCaptionText"), &form3->replaceCaptionText},
        {QStringLiteral("Form3.replacedCountText"), &form3->replacedCountText},
        {QStringLiteral("Form2.sectorOfText"), &form2->sectorOfText},
        {QStringLiteral("Form3.sectorOfText"), &form3->sectorOfText},
        {QStringLiteral("Form5.gigabytesText"), &form5->texts.gigabytes},
        {QStringLiteral("Form5.noAccessMarkText"), &form5->texts.noAccessMark},
        {QStringLiteral("Form5.bytesText"), &form5->texts.bytes},
        {QStringLiteral("Form5.removableText"), &form5->texts.removable},
        {QStringLiteral("Form5.readOnlyText"), &form5->texts.readOnly},
        {QStringLiteral("Form5.noAccessText"), &form5->texts.noAccess},
        {QStringLiteral("Form1.inspectorInvalidText"), &form1->dataInspector()->invalidText},
        {QStringLiteral("Form1.inspectorOutOfRangeText"), &form1->dataInspector()->outOfRangeText},
        {QStringLiteral("Form1.inspectorNotValueText"), &form1->dataInspector()->notValueText},
        {QStringLiteral("Form1.inspectorDoesNotFitText"), &form1->dataInspector()->doesNotFitText},
        {QStringLiteral("Form1.inspectorPastEndText"), &form1->dataInspector()->pastEndText},
        {QStringLiteral("Form4.noBrowserText"), &form4->webTexts.noBrowser},
        {QStringLiteral("Form4.copyAddressText"), &form4->webTexts.copyAddress},
        {QStringLiteral("Form4.taglineText"), &form4->taglineText},
        {QStringLiteral("Form8.taglineText"), &form8->taglineText},
    };
    form1->addMessageTexts(messages);
    languages = std::make_unique<LanguageSwitch>(
        QList<QWidget *>{form1.get(), form2.get(), form3.get(), form4.get(), form5.get(), form6.get()}, form7.get(), messages, services);
    form1->setLanguageSwitch(languages.get());
    QObject::connect(languages.get(), &LanguageSwitch::languageApplied, form1.get(), &TForm1::fitToLanguage);
    QObject::connect(languages.get(), &LanguageSwitch::languageApplied, form4.get(), &TForm4::drawBanner);
}

// The secondary windows go first; the main window, which the others refer to, last.
AppWindows::~AppWindows()
{
    form1->setLanguageSwitch(nullptr);
    languages.reset();
    form8.reset();
    form7.reset();
    form6.reset();
    form5.reset();
    form4.reset();
    form3.reset();
    form2.reset();
    form1.reset();
}
