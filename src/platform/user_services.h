// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The user-facing services of the operating system: message boxes, the beep, the open
// and save dialogs and opening a web address. The windows use them only through this
// interface, so that tests can script the answers and record what was shown.
class UserServices
{
public:
    enum class Icon { Information, Warning, Error, Question };
    enum class Buttons { Ok, YesNo, YesNoCancel };
    enum class Answer { Ok, Yes, No, Cancel };
    // The texts of a message box's OK, Yes, No and Cancel buttons; an empty one keeps
    // the toolkit's own text.
    struct ButtonTexts
    {
        QString ok;
        QString yes;
        QString no;
        QString cancel;
        bool operator==(const ButtonTexts &) const = default;
    };

    virtual ~UserServices() = default;

    // A modal message box; returns the button the user chose (Cancel or No when the box
    // is closed without a choice, whichever it offers). defaultAnswer is the button Enter
    // presses: on a question whose Yes can destroy data, the safe answer.
    virtual Answer message(const QString &text, const QString &caption, Icon icon,
                           Buttons buttons, Answer defaultAnswer) = 0;
    // A modal message box with buttons of the caller's own texts ("&Recover", ...);
    // returns the index of the button chosen, escapeButton when the box is closed without
    // a choice. defaultButton is the one Enter presses. Services that show nothing (a
    // benchmark's) answer as a box closed without a choice.
    virtual int choose(const QString &text, const QString &caption, Icon icon,
                       const QStringList &buttons, int defaultButton, int escapeButton)
    {
        Q_UNUSED(text);
        Q_UNUSED(caption);
        Q_UNUSED(icon);
        Q_UNUSED(buttons);
        Q_UNUSED(defaultButton);
        return escapeButton;
    }
    // The texts of the standard buttons from now on: those of the interface language
    // where the toolkit has no translation of its own. Services that show nothing ignore
    // them.
    virtual void setButtonTexts(const ButtonTexts &texts) { Q_UNUSED(texts); }
    virtual void beep() = 0;
    // The open dialog; returns the chosen path, empty when cancelled.
    virtual QString openFileName(const QString &directory) = 0;
    // The save dialog with a filter such as "All Files (*.*)|*.*" and a proposed file
    // name; returns the chosen path, empty when cancelled.
    virtual QString saveFileName(const QString &filter, const QString &proposedName) = 0;
    // Opens a web address in the user's browser.
    virtual bool openUrl(const QString &url) = 0;
};
