// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the program's windows offscreen into PNG files, so that the pictures in the
// README show the program as it is built: the main window with a file open, the Find
// dialog and the About box. With --languages it renders instead the main window, the Find
// and Replace dialogs, the progress window, the language picker, the About box, the drive
// list and the message boxes that searching, Replace All and a question about unsaved
// changes raise, in each of the sixteen interface languages, as <code>-<window>.png, to
// look over every translation at once.
// Usage: morvanex_screenshots [--languages] OUTPUT_FOLDER
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>
#include <cstdio>
#include <functional>

#include "app/app_windows.h"
#include "app/tform1.h"
#include "app/tform8.h"
#include "features/about/tform4.h"
#include "core/i18n/catalogue.h"
#include "features/languages/language_switch.h"
#include "core/i18n/settings_file.h"
#include "features/languages/tform7.h"
#include "core/document/sector_rules.h"
#include "features/devices/tform5.h"
#include "view/tform6.h"
#include "platform/qt_user_services.h"
#include "features/search/pattern_edit.h"
#include "features/search/tform2.h"
#include "features/search/tform3.h"

namespace {

bool save(QWidget *window, const QDir &folder, const QString &name);

// No window may wait for an answer while the pictures are taken: every question is
// answered with its safe choice and printed, so that a surprise shows in the output.
// While a picture name is set, each message box is also drawn as the user would see it
// and saved as <name>-<n>.png.
class SilentUserServices : public UserServices
{
public:
    Answer message(const QString &text, const QString &caption, Icon icon, Buttons buttons,
                   Answer defaultAnswer) override
    {
        if (pictureName.isEmpty()) {
            std::fprintf(stderr, "message \"%s\": %s\n", qPrintable(caption), qPrintable(text));
        } else {
            QMessageBox box;
            QtUserServices::prepareMessage(box, text, caption, icon, buttons, defaultAnswer, m_buttonTexts);
            box.show();
            pictureSaved = save(&box, pictureFolder, pictureName + QStringLiteral("-%1.png").arg(++pictures))
                && pictureSaved;
        }
        return buttons == Buttons::Ok ? Answer::Ok
             : buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
    void setButtonTexts(const ButtonTexts &texts) override { m_buttonTexts = texts; }
    void beep() override {}
    QString openFileName(const QString &) override { return QString(); }
    QString saveFileName(const QString &, const QString &) override { return QString(); }
    bool openUrl(const QString &) override { return true; }

    QDir pictureFolder;
    QString pictureName;
    int pictures = 0;
    bool pictureSaved = true;

private:
    ButtonTexts m_buttonTexts;
};

// A small file that looks like what the program is used on: a PNG header, some text, a
// run of zero bytes and a table of counting bytes.
QByteArray sampleBytes()
{
    QByteArray bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\xe0\0\0\x01\x2c\x08\x06\0\0\0", 29);
    bytes += "Morvanex shows every byte as a number and as a character. ";
    bytes += "Nothing is inserted or deleted: typing overwrites. ";
    bytes += QByteArray(96, '\0');
    for (int i = 0; i < 512; ++i)
        bytes += char((i * 7) & 0xff);
    return bytes;
}

bool waitFor(const std::function<bool()> &condition, int milliseconds = 10000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

bool save(QWidget *window, const QDir &folder, const QString &name)
{
    QCoreApplication::processEvents();
    const QString path = folder.filePath(name);
    if (!window->grab().save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// Shows window (when it is not shown yet), saves its picture and hides it again.
bool saveShown(QWidget *window, const QDir &folder, const QString &name)
{
    window->show();
    waitFor([window] { return window->isVisible(); });
    const bool saved = save(window, folder, name);
    window->hide();
    return saved;
}

// The message boxes a search, Replace All and the question about unsaved changes raise,
// as the user meets them.
void raiseMessages(AppWindows &windows)
{
    TForm1 *form1 = windows.form1.get();
    TForm2 *find = windows.form2.get();
    form1->findChild<QAction *>(QStringLiteral("lypm"))->trigger();
    find->ndryshimic->setCurrentIndex(1); // Hex
    find->hextek->setText(QStringLiteral("ffff"));
    find->Button1Click();
    find->hide();

    TForm3 *replace = windows.form3.get();
    form1->findChild<QAction *>(QStringLiteral("zavencom"))->trigger();
    replace->ndryshimic->setCurrentIndex(1);
    replace->hextek1->setText(QStringLiteral("4d6f72"));
    replace->hextek2->setText(QStringLiteral("4d6f72"));
    replace->zavencojtanabClick();
    replace->hide();

    // The bytes replaced were the same; Open Drive asks about them all the same, and
    // the answer Cancel leaves the document as it was.
    form1->findChild<QAction *>(QStringLiteral("qelediskunm"))->trigger();
    windows.form5->hide();
    form1->setModifiedMarker(QByteArray("kurgjo"));
}

// Every window with text in it, in every language, the language chosen from the menu as
// the user chooses it.
bool saveLanguages(AppWindows &windows, SilentUserServices &services, const QDir &folder)
{
    TForm1 *form1 = windows.form1.get();
    bool saved = true;
    for (const Language &language : languages()) {
        const QString code = QString::fromLatin1(language.code);
        form1->findChild<QAction *>(QString::fromLatin1(language.menuItem))->trigger();
        saved = save(form1, folder, code + QStringLiteral("-main.png")) && saved;
        saved = saveShown(windows.form2.get(), folder, code + QStringLiteral("-find.png")) && saved;
        saved = saveShown(windows.form3.get(), folder, code + QStringLiteral("-replace.png")) && saved;
        TForm6 *progress = windows.form6.get();
        progress->setMaximum(29999);
        progress->setPosition(19333);
        progress->setWindowTitle(SectorRules::progressCaption(windows.form1->messageTexts().text("Form3.searchingText"),
                                                              19333, 29999,
                                                              windows.form1->messageTexts().text("Form3.sectorOfText")));
        saved = saveShown(progress, folder, code + QStringLiteral("-progress.png")) && saved;
        saved = saveShown(windows.form7.get(), folder, code + QStringLiteral("-picker.png")) && saved;
        saved = saveShown(windows.form4.get(), folder, code + QStringLiteral("-about.png")) && saved;
        saved = saveShown(windows.form5.get(), folder, code + QStringLiteral("-drives.png")) && saved;

        services.pictureFolder = folder;
        services.pictureName = code + QStringLiteral("-message");
        services.pictures = 0;
        raiseMessages(windows);
        services.pictureName.clear();
    }
    form1->findChild<QAction *>(QString::fromLatin1(languages()[0].menuItem))->trigger();
    return saved && services.pictureSaved;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const bool everyLanguage = argc == 3 && qstrcmp(argv[1], "--languages") == 0;
    if (argc != 2 && !everyLanguage) {
        std::fprintf(stderr, "Usage: morvanex_screenshots [--languages] OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[argc - 1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot make %s\n", argv[argc - 1]);
        return 1;
    }

    QTemporaryDir work;
    const QString sample = work.filePath(QStringLiteral("example.bin"));
    QFile file(sample);
    if (!file.open(QIODevice::WriteOnly) || file.write(sampleBytes()) != sampleBytes().size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(sample));
        return 1;
    }
    file.close();

    SilentUserServices services;
    AppWindows windows(services, {QCoreApplication::applicationFilePath(), sample});
    // The pictures start in English whatever the user chose, and choosing the languages
    // changes none of the user's settings.
    const SettingsFile settings(work.path(), work.path());
    settings.writeLanguageCode(QByteArrayLiteral("Eng"));
    windows.languages->setSettingsFile(settings);
    TForm1 *form1 = windows.form1.get();
    form1->setViewSettingsFolder(work.path());
    windows.form8->setImagePath(work.filePath(QStringLiteral("no-splash-picture")));
    form1->show();
    if (!waitFor([form1] { return form1->startupComplete() && form1->isVisible(); })) {
        std::fprintf(stderr, "the main window did not start\n");
        return 1;
    }
    if (everyLanguage)
        return saveLanguages(windows, services, folder) ? 0 : 1;
    bool saved = save(form1, folder, QStringLiteral("main-window.png"));

    // The Find dialog as its command shows it, with a pattern typed.
    form1->findChild<QAction *>(QStringLiteral("lypm"))->trigger();
    windows.form2->hextek->setText(QStringLiteral("6279746573"));
    QWidget *find = windows.form2.get();
    if (!find->isVisible())
        find->show();
    waitFor([find] { return find->isVisible(); });
    saved = save(find, folder, QStringLiteral("find-dialog.png")) && saved;
    find->hide();

    // The About box as F9 shows it.
    form1->findChild<QAction *>(QStringLiteral("izotim"))->trigger();
    QWidget *about = windows.form4.get();
    waitFor([about] { return about->isVisible(); });
    saved = save(about, folder, QStringLiteral("about-box.png")) && saved;
    about->hide();

    // The main window with View > Data Inspector shown, the caret a few bytes in.
    QAction *inspector = form1->findChild<QAction *>(QStringLiteral("dataInspectorm"));
    inspector->trigger();
    form1->pageView().showSelected(0, 4, 0);
    QWidget *panel = form1->findChild<QWidget *>(QStringLiteral("dataInspector"));
    waitFor([panel] { return panel->isVisible(); });
    QCoreApplication::processEvents();
    saved = save(form1, folder, QStringLiteral("data-inspector.png")) && saved;
    inspector->trigger();
    return saved ? 0 : 1;
}
