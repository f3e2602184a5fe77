// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include "core/i18n/qt_translations.h"
#include "core/i18n/settings_file.h"

class MessageCatalogue;
class QWidget;
class UserServices;
class TForm7;

// The language routines: each relabels the windows (the main window's menus and labels,
// the Find and Replace dialogs, the About box, the drive list, the progress window, the
// picker) from one column of the catalogue, puts the language in force for the message
// texts (every message is worded from them when it is built), loads Qt's own translation
// of its standard buttons and dialogs (or, where Qt has none, gives the message boxes'
// buttons the catalogue's texts), records the language in the settings file and shows its
// name in the picker. Also runs the Language menu, the picker's OK and
// the settings file at start.
class LanguageSwitch : public QObject
{
    Q_OBJECT
public:
    // windows: the windows relabelled, the main window first (its Language menu runs the
    // routines; the picker stands beside it). picker: the language picker. messages: the
    // message texts the windows word their messages with. services: the message boxes
    // whose buttons speak the language.
    LanguageSwitch(const QList<QWidget *> &windows, TForm7 *picker, MessageCatalogue &messages,
                   UserServices &services);

    // Where the language is recorded (the running program's by default).
    void setSettingsFile(const SettingsFile &settings) { m_settings = settings; }
    const SettingsFile &settingsFile() const { return m_settings; }

    // Start-up: applies the recorded language; shows the picker when none is recorded.
    void readLanguageCode();
    // Shows the picker beside the main window.
    void showPicker();

    // The text of a catalogue target in the language the settings file records (English
    // when it records none): what a window shown before the language is applied says.
    QString recordedText(const QString &target) const;

    // Runs the routine of the language with this settings code; an unknown code runs none.
    void applyLanguage(const QByteArray &code);
    // Runs the routine of the language with this picker name; an unknown name runs none.
    void applyPickerName(const QString &pickerName);

    void applyDardan();
    void applyAlban();
    void applyChinese();
    void applyDutch();
    void applyEnglish();
    void applyFrench();
    void applyGerman();
    void applyHindi();
    void applyItalian();
    void applyKorean();
    void applyPolish();
    void applyPortuguese();
    void applyRussian();
    void applySpanish();
    void applyThai();
    void applyTurkish();

signals:
    // A language's texts are in place: the windows fit their controls to them.
    void languageApplied();

private:
    using Routine = void (LanguageSwitch::*)();
    // The routines in the order of languages().
    static const Routine Routines[16];
    void run(Routine routine);

    void applyColumn(const char *code);
    void setControlText(QWidget *window, const QString &name, const QString &text);

    QWidget *m_main;
    TForm7 *m_form7;
    MessageCatalogue &m_messages;
    QHash<QString, QWidget *> m_windows; // by object name
    SettingsFile m_settings;
    UserServices &m_services;
    QtTranslations m_qtTranslations;
};
