#pragma once

#include <QString>

// The user-facing services of the operating system: message boxes, the beep, the open
// and save dialogs and opening a web address. The windows use them only through this
// interface, so that tests can script the answers and record what was shown.
class UserServices
{
public:
    enum class Icon { Information, Warning, Error, Question };
    enum class Buttons { Ok, YesNo, YesNoCancel };
    enum class Answer { Ok, Yes, No, Cancel };

    virtual ~UserServices() = default;

    // A modal message box; returns the button the user chose (Cancel or No when the box
    // is closed without a choice, whichever it offers).
    virtual Answer message(const QString &text, const QString &caption, Icon icon,
                           Buttons buttons) = 0;
    virtual void beep() = 0;
    // The open dialog; returns the chosen path, empty when cancelled.
    virtual QString openFileName(const QString &directory) = 0;
    // The save dialog with a filter such as "All Files (*.*)|*.*" and a proposed file
    // name; returns the chosen path, empty when cancelled.
    virtual QString saveFileName(const QString &filter, const QString &proposedName) = 0;
    // Opens a web address in the user's browser.
    virtual bool openUrl(const QString &url) = 0;
};
