// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/languages/language_switch.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QTimer>
#include <QLabel>
#include <QMenu>

#include "core/i18n/catalogue.h"
#include "core/i18n/message_catalogue.h"
#include "features/languages/tform7.h"
#include "platform/user_services.h"

namespace {

constexpr int PickerNameRow = 2;

// A label grows to its text the way an auto-sized label does: a right-aligned one to the
// left, keeping its right edge, any other to the right.
void fitLabel(QLabel *label)
{
    const int needed = label->fontMetrics().horizontalAdvance(label->text())
        + label->contentsMargins().left() + label->contentsMargins().right();
    if (needed <= label->width())
        return;
    QRect geometry = label->geometry();
    if (label->alignment() & Qt::AlignRight)
        geometry.setLeft(geometry.right() + 1 - needed);
    else
        geometry.setWidth(needed);
    label->setGeometry(geometry);
}

} // namespace

const LanguageSwitch::Routine LanguageSwitch::Routines[16] = {
    &LanguageSwitch::applyAlban,   &LanguageSwitch::applyChinese,    &LanguageSwitch::applyDardan,
    &LanguageSwitch::applyDutch,   &LanguageSwitch::applyEnglish,    &LanguageSwitch::applyFrench,
    &LanguageSwitch::applyGerman,  &LanguageSwitch::applyHindi,      &LanguageSwitch::applyItalian,
    &LanguageSwitch::applyKorean,  &LanguageSwitch::applyPolish,     &LanguageSwitch::applyPortuguese,
    &LanguageSwitch::applyRussian, &LanguageSwitch::applySpanish,    &LanguageSwitch::applyThai,
    &LanguageSwitch::applyTurkish,
};

LanguageSwitch::LanguageSwitch(const QList<QWidget *> &windows, TForm7 *picker, MessageCatalogue &messages,
                               UserServices &services)
    : m_main(windows.value(0))
    , m_form7(picker)
    , m_messages(messages)
    , m_settings(SettingsFile::forApplication())
    , m_services(services)
{
    for (QWidget *window : windows)
        m_windows.insert(window->objectName(), window);
    m_windows.insert(picker->objectName(), picker);

    const auto &table = languages();
    for (size_t i = 0; i < table.size(); ++i) {
        auto *item = m_main->findChild<QAction *>(QString::fromLatin1(table[i].menuItem));
        if (!item)
            continue;
        // The menu shows a check mark at the language in use.
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, Routines[i]);
    }
    connect(picker, &TForm7::languageChosen, this, &LanguageSwitch::applyPickerName);
}

void LanguageSwitch::readLanguageCode()
{
    const std::optional<QByteArray> code = m_settings.readLanguageCode();
    if (!code) {
        // Once the main window is on its way to the screen, so that the window manager
        // stacks the picker above it.
        QTimer::singleShot(0, this, &LanguageSwitch::showPicker);
        return;
    }
    applyLanguage(*code);
}

void LanguageSwitch::showPicker()
{
    m_form7->showBeside(m_main);
}

QString LanguageSwitch::recordedText(const QString &target) const
{
    const std::optional<QByteArray> recorded = m_settings.readLanguageCode();
    const int index = recorded ? languageIndex(*recorded) : -1;
    const QString code = QString::fromLatin1(index >= 0 ? languages()[size_t(index)].code : "Eng");
    for (const auto &[name, text] : Catalogue::builtIn().column(code)) {
        if (name == target)
            return text;
    }
    return QString();
}

void LanguageSwitch::applyLanguage(const QByteArray &code)
{
    const int index = languageIndex(code);
    if (index >= 0)
        run(Routines[index]);
}

void LanguageSwitch::applyPickerName(const QString &pickerName)
{
    const Catalogue &catalogue = Catalogue::builtIn();
    const auto &table = languages();
    for (size_t i = 0; i < table.size(); ++i) {
        if (catalogue.text(PickerNameRow, QString::fromLatin1(table[i].code)) == pickerName) {
            run(Routines[i]);
            return;
        }
    }
}

void LanguageSwitch::run(Routine routine)
{
    (this->*routine)();
}

void LanguageSwitch::applyDardan() { applyColumn("Dar"); }
void LanguageSwitch::applyAlban() { applyColumn("Alb"); }
void LanguageSwitch::applyChinese() { applyColumn("Chi"); }
void LanguageSwitch::applyDutch() { applyColumn("Dut"); }
void LanguageSwitch::applyEnglish() { applyColumn("Eng"); }
void LanguageSwitch::applyFrench() { applyColumn("Fra"); }
void LanguageSwitch::applyGerman() { applyColumn("Ger"); }
void LanguageSwitch::applyHindi() { applyColumn("Hin"); }
void LanguageSwitch::applyItalian() { applyColumn("Ita"); }
void LanguageSwitch::applyKorean() { applyColumn("Kor"); }
void LanguageSwitch::applyPolish() { applyColumn("Pol"); }
void LanguageSwitch::applyPortuguese() { applyColumn("Por"); }
void LanguageSwitch::applyRussian() { applyColumn("Rus"); }
void LanguageSwitch::applySpanish() { applyColumn("Spa"); }
void LanguageSwitch::applyThai() { applyColumn("Tha"); }
void LanguageSwitch::applyTurkish() { applyColumn("Tur"); }

void LanguageSwitch::applyColumn(const char *code)
{
    for (const Language &language : languages()) {
        if (auto *item = m_main->findChild<QAction *>(QString::fromLatin1(language.menuItem)))
            item->setChecked(qstrcmp(language.code, code) == 0);
    }
    // From now on every message is worded in the language.
    m_messages.setLanguage(QString::fromLatin1(code));
    for (const auto &[target, text] : Catalogue::builtIn().column(QString::fromLatin1(code))) {
        if (target == QLatin1String("settings")) {
            // A language that cannot be recorded is still applied; the next start asks again.
            m_settings.writeLanguageCode(text.toLatin1());
            continue;
        }
        const qsizetype dot = target.indexOf(QLatin1Char('.'));
        const QString windowName = target.left(dot);
        const QString name = target.mid(dot + 1);
        if (name.endsWith(QLatin1String("Text")))
            continue; // a message text, looked up when its message is built
        QWidget *window = m_windows.value(windowName);
        if (!window)
            continue;
        if (name == QLatin1String("windowTitle"))
            window->setWindowTitle(text);
        else
            setControlText(window, name, text);
    }

    // Qt's buttons and dialogs in the language; where Qt has no translation, the message
    // boxes' buttons at least say the catalogue's words.
    UserServices::ButtonTexts buttons;
    if (!m_qtTranslations.load(QString::fromLatin1(code))) {
        buttons = {m_messages.text("services.okText"), m_messages.text("services.yesText"),
                   m_messages.text("services.noText"), m_messages.text("services.cancelText")};
    }
    m_services.setButtonTexts(buttons);
    emit languageApplied();
}

void LanguageSwitch::setControlText(QWidget *window, const QString &name, const QString &text)
{
    // "name[i]": an item of a list. The list keeps its choice, by position.
    const qsizetype bracket = name.indexOf(QLatin1Char('['));
    if (bracket > 0 && name.endsWith(QLatin1Char(']'))) {
        bool isNumber = false;
        const int item = name.mid(bracket + 1, name.size() - bracket - 2).toInt(&isNumber);
        auto *list = window->findChild<QComboBox *>(name.left(bracket));
        if (list && isNumber && item >= 0 && item < list->count())
            list->setItemText(item, text);
        return;
    }
    // "name.toolTip": the tooltip of a control.
    if (name.endsWith(QLatin1String(".toolTip"))) {
        if (auto *control = window->findChild<QWidget *>(name.chopped(8)))
            control->setToolTip(text);
        return;
    }
    // "name.accessibleName": what a screen reader calls a control that shows no words of
    // its own.
    if (name.endsWith(QLatin1String(".accessibleName"))) {
        if (auto *control = window->findChild<QWidget *>(name.chopped(15)))
            control->setAccessibleName(text);
        return;
    }
    QObject *target = window->findChild<QObject *>(name);
    if (auto *action = qobject_cast<QAction *>(target))
        action->setText(text);
    else if (auto *menu = qobject_cast<QMenu *>(target))
        menu->setTitle(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(target))
        button->setText(text);
    else if (auto *frame = qobject_cast<QGroupBox *>(target))
        frame->setTitle(text);
    else if (auto *combo = qobject_cast<QComboBox *>(target))
        combo->setCurrentText(text);
    else if (auto *label = qobject_cast<QLabel *>(target)) {
        label->setText(text);
        fitLabel(label);
    }
}
