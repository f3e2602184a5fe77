/*
 * Puts one language's texts into the application's windows. A choice arrives as a menu action, a
 * name from the picker or the code read from the settings; the last two are first turned into an
 * index of languages(), and every path ends in one of the Routines, which hands its column code to
 * applyColumn. That method walks the column's target and text pairs, records the language, sets
 * titles and control texts through the windows registered by object name, and gathers message
 * texts that it gives to the forms at the end.
 */
#include "i18n/language_switch.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>

#include "app/tform1.h"
#include "i18n/catalogue.h"
#include "i18n/tform7.h"
#include "io/tform6.h"
#include "search/tform2.h"
#include "search/tform3.h"

namespace {

// The catalogue row whose text, in a language's column, must equal the name the picker sends.
constexpr int PickerNameRow = 2;

// A label grows to its text the way an auto-sized label does: a right-aligned one to the
// left, keeping its right edge, any other to the right.
void fitLabel(QLabel *label)
{
    // Only growth is handled: a label widened for a long text keeps that width when a shorter one
    // follows.
    const int needed = label->fontMetrics().horizontalAdvance(label->text())
        + label->contentsMargins().left() + label->contentsMargins().right();
    if (needed <= label->width())
        return;
    QRect geometry = label->geometry();
    // QRect::right() is left + width - 1, hence the + 1. A label at left 100 and 50 wide has right
    // 149; needing 80 it gets left 70, and the right edge stays at 149.
    if (label->alignment() & Qt::AlignRight)
        geometry.setLeft(geometry.right() + 1 - needed);
    else
        geometry.setWidth(needed);
    label->setGeometry(geometry);
}

} // namespace

// Shares its index with languages(): entry i there supplies the menu item and code for routine i
// here. A language added there needs its routine at the same position, because the loops run to
// the size of that table and index this array unchecked.
const LanguageSwitch::Routine LanguageSwitch::Routines[16] = {
    &LanguageSwitch::applyAlban,   &LanguageSwitch::applyChinese,    &LanguageSwitch::applyDardan,
    &LanguageSwitch::applyDutch,   &LanguageSwitch::applyEnglish,    &LanguageSwitch::applyFrench,
    &LanguageSwitch::applyGerman,  &LanguageSwitch::applyHindi,      &LanguageSwitch::applyItalian,
    &LanguageSwitch::applyKorean,  &LanguageSwitch::applyPolish,     &LanguageSwitch::applyPortuguese,
    &LanguageSwitch::applyRussian, &LanguageSwitch::applySpanish,    &LanguageSwitch::applyThai,
    &LanguageSwitch::applyTurkish,
};

LanguageSwitch::LanguageSwitch(TForm1 *form1, TForm2 *form2, TForm3 *form3, TForm6 *form6,
                               TForm7 *form7)
    : m_form1(form1)
    , m_form2(form2)
    , m_form3(form3)
    , m_form7(form7)
    , m_settings(SettingsFile::forApplication())
{
    // The object names are the keys that applyColumn looks up, so the forms must have theirs
    // before this constructor runs.
    for (QWidget *window : std::initializer_list<QWidget *>{form1, form2, form3, form6, form7})
        m_windows.insert(window->objectName(), window);

    const auto &table = languages();
    for (size_t i = 0; i < table.size(); ++i) {
        // A language without a menu action in the main form can still be applied by its code or
        // picker name.
        auto *item = form1->findChild<QAction *>(QString::fromLatin1(table[i].menuItem));
        if (item)
            connect(item, &QAction::triggered, this, Routines[i]);
    }
    connect(form7, &TForm7::languageChosen, this, &LanguageSwitch::applyPickerName);
    connect(form7, &TForm7::visibilityChanged, this,
            [this](bool visible) { m_form1->setAuxWindowOpen(visible); });
}

void LanguageSwitch::readLanguageCode()
{
    // No recorded code brings up the picker. A recorded code that languageIndex does not find
    // changes nothing and shows no picker.
    const std::optional<QByteArray> code = m_settings.readLanguageCode();
    if (!code) {
        showPicker();
        return;
    }
    applyLanguage(*code);
}

void LanguageSwitch::showPicker()
{
    m_form1->setAuxWindowOpen(true);
    m_form7->showBeside(m_form1);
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
        // Each language's own column is asked for its picker name; the first match wins, and a
        // name that matches none leaves the texts as they are.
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

// These wrappers give each language a routine without parameters, which a menu action can be
// connected to directly.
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
    QHash<QString, QString> messages;
    for (const auto &[target, text] : Catalogue::builtIn().column(QString::fromLatin1(code))) {
        // This target has no window part, so it is handled before the split at the dot; its text
        // is the code to record.
        if (target == QLatin1String("settings")) {
            // A language that cannot be recorded is still applied; the next start asks again.
            m_settings.writeLanguageCode(text.toLatin1());
            continue;
        }
        // "Form1.searchingText" splits into the window "Form1" and the name "searchingText".
        const qsizetype dot = target.indexOf(QLatin1Char('.'));
        const QString windowName = target.left(dot);
        const QString name = target.mid(dot + 1);
        // The suffix decides: a control whose name ended in "Text" would be taken for a message
        // and never be set. The full target stays the key, since several forms use the same
        // message name.
        if (name.endsWith(QLatin1String("Text"))) {
            messages.insert(target, text);
            continue;
        }
        QWidget *window = m_windows.value(windowName);
        if (!window)
            continue;
        if (name == QLatin1String("windowTitle"))
            window->setWindowTitle(text);
        else
            setControlText(window, name, text);
    }

    // Each window gets its message texts in one go.
    auto message = [&messages](const char *target) {
        // A target missing from the column gives an empty string, which replaces the previous
        // language's message.
        return messages.value(QString::fromLatin1(target));
    };
    m_form1->saveChangesText = message("Form1.saveChangesText");
    m_form1->replaceExistingText = message("Form1.replaceExistingText");
    m_form1->searchingText = message("Form1.searchingText");
    m_form2->cannotFindText = message("Form2.cannotFindText");
    m_form2->findCaptionText = message("Form2.findCaptionText");
    m_form2->searchingText = message("Form2.searchingText");
    m_form3->cannotFindText = message("Form3.cannotFindText");
    m_form3->findCaptionText = message("Form3.findCaptionText");
    m_form3->saveChangesText = message("Form3.saveChangesText");
    m_form3->searchingText = message("Form3.searchingText");
    m_form3->replaceCaptionText = message("Form3.replaceCaptionText");
    m_form3->replacedCountText = message("Form3.replacedCountText");
}

void LanguageSwitch::setControlText(QWidget *window, const QString &name, const QString &text)
{
    // The search covers nested children; when nothing has the name, every cast below gives null
    // and the text is dropped. A combo box that is not editable changes only if one of its entries
    // matches the text.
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
        // The text must be set first, because fitLabel measures what the label holds.
        label->setText(text);
        fitLabel(label);
    }
}
