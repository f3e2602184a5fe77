// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/user_services.h"

class QMessageBox;

// The user services on Qt: QMessageBox, QApplication::beep, QFileDialog, QDesktopServices.
class QtUserServices : public UserServices
{
public:
    // Sets up box as message() shows it: caption, icon, text, the buttons (with the
    // texts given, where given) and the default and escape buttons.
    static void prepareMessage(QMessageBox &box, const QString &text, const QString &caption,
                               Icon icon, Buttons buttons, Answer defaultAnswer,
                               const ButtonTexts &buttonTexts);

    Answer message(const QString &text, const QString &caption, Icon icon,
                   Buttons buttons, Answer defaultAnswer) override;
    int choose(const QString &text, const QString &caption, Icon icon,
               const QStringList &buttons, int defaultButton, int escapeButton) override;
    void setButtonTexts(const ButtonTexts &texts) override { m_buttonTexts = texts; }
    void beep() override;
    QString openFileName(const QString &directory) override;
    QString saveFileName(const QString &filter, const QString &proposedName) override;
    bool openUrl(const QString &url) override;

private:
    ButtonTexts m_buttonTexts;
};
