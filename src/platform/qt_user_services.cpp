// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt_user_services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "platform/native_path.h"

namespace {

// "All Files (*.*)|*.*" (description, bar, pattern) to Qt's "All Files (*)".
QString qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken in pairs, so a description left without a pattern at the end is dropped:
    // three parts give one filter.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        pattern.replace(QLatin1String("*.*"), QLatin1String("*"));
        QString description = parts[i];
        // Qt reads the patterns from the parentheses, so the description's own are cut off first:
        // "All Files (*.*)" becomes "All Files", and the pattern "*" is then added as " (*)".
        const qsizetype paren = description.indexOf(QLatin1Char('('));
        if (paren >= 0)
            description = description.left(paren).trimmed();
        filters << description + QLatin1String(" (") + pattern + QLatin1Char(')');
    }
    return filters.join(QLatin1String(";;"));
}

// Caption, icon and text of a box. The texts are plain (a file name may look like
// markup), a carriage return breaks the line, and the bytes of a file name that are no
// text show as U+FFFD.
void prepareBox(QMessageBox &box, const QString &text, const QString &caption,
                UserServices::Icon icon)
{
    box.setWindowTitle(caption);
    QString shown = shownText(text);
    // The pairs go first; were single carriage returns replaced before them, each "\r\n" would
    // become two line breaks.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setTextFormat(Qt::PlainText);
    box.setText(shown);
    // Paths and addresses in a message can be selected and copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    switch (icon) {
    case UserServices::Icon::Information: box.setIcon(QMessageBox::Information); break;
    case UserServices::Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case UserServices::Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case UserServices::Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
}

// The standard buttons the box shows take the texts given for them.
void labelButtons(QMessageBox &box, const UserServices::ButtonTexts &texts)
{
    const std::pair<QMessageBox::StandardButton, const QString *> labels[] = {
        {QMessageBox::Ok, &texts.ok},
        {QMessageBox::Yes, &texts.yes},
        {QMessageBox::No, &texts.no},
        {QMessageBox::Cancel, &texts.cancel},
    };
    for (const auto &[which, text] : labels) {
        // The box gives null for a standard button it does not show, so texts for absent buttons
        // are passed over. An empty text leaves the label Qt chose.
        QAbstractButton *button = box.button(which);
        if (button && !text->isEmpty())
            button->setText(*text);
    }
}

} // namespace

// The order of steps matters: the standard buttons must be in the box before labelButtons,
// setEscapeButton and setDefaultButton look them up, since each of these finds a button only once
// it has been added. A defaultAnswer that is not among the buttons therefore has no effect.
void QtUserServices::prepareMessage(QMessageBox &box, const QString &text, const QString &caption,
                                    Icon icon, Buttons buttons, Answer defaultAnswer,
                                    const ButtonTexts &buttonTexts)
{
    prepareBox(box, text, caption, icon);
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Escape, or closing the window, then gives the same answer as pressing No.
        box.setEscapeButton(QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    labelButtons(box, buttonTexts);
    // Without a default of its own the box makes its first button (Yes) the one Enter
    // presses.
    switch (defaultAnswer) {
    case Answer::Ok: box.setDefaultButton(QMessageBox::Ok); break;
    case Answer::Yes: box.setDefaultButton(QMessageBox::Yes); break;
    case Answer::No: box.setDefaultButton(QMessageBox::No); break;
    case Answer::Cancel: box.setDefaultButton(QMessageBox::Cancel); break;
    }
}

// Blocks in the box's own event loop until the user answers. The button texts are those last given
// to setButtonTexts; a later change does not reach a box already open.
UserServices::Answer QtUserServices::message(const QString &text, const QString &caption,
                                             Icon icon, Buttons buttons, Answer defaultAnswer)
{
    QMessageBox box(QApplication::activeWindow());
    prepareMessage(box, text, caption, icon, buttons, defaultAnswer, m_buttonTexts);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: break;
    }
    // Ok arrives here too, as does any result that is not Yes, No or Cancel. The answer then
    // follows from the set of buttons, so that a caller gets only an answer it offered: Cancel for
    // three buttons, No for two, Ok for one.
    if (buttons == Buttons::YesNoCancel)
        return Answer::Cancel;
    return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
}

// Returns the index in buttons of the label pressed, or escapeButton as it was given when no
// listed button was. A caller that passes -1 there must be ready to get -1 back.
int QtUserServices::choose(const QString &text, const QString &caption, Icon icon,
                           const QStringList &buttons, int defaultButton, int escapeButton)
{
    QMessageBox box(QApplication::activeWindow());
    prepareBox(box, text, caption, icon);
    // Filled in the order of buttons, so that an index in one is the same index in the other.
    QList<QPushButton *> shown;
    for (const QString &label : buttons)
        shown << box.addButton(label, QMessageBox::ActionRole);
    // An index outside the list, such as -1, leaves the choice of default button to Qt; the escape
    // button below is treated alike.
    if (defaultButton >= 0 && defaultButton < shown.size())
        box.setDefaultButton(shown[defaultButton]);
    if (escapeButton >= 0 && escapeButton < shown.size())
        box.setEscapeButton(shown[escapeButton]);
    box.exec();
    // The result of exec does not tell custom buttons apart, so the pressed one is looked up by
    // its pointer. With no button clicked the pointer is null, which is not in the list, and
    // indexOf gives -1.
    const qsizetype chosen = shown.indexOf(qobject_cast<QPushButton *>(box.clickedButton()));
    return chosen >= 0 ? int(chosen) : escapeButton;
}

void QtUserServices::beep()
{
    QApplication::beep();
}

// The result is empty when the user cancels the dialog, as it is for saveFileName.
QString QtUserServices::openFileName(const QString &directory)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), directory);
}

QString QtUserServices::saveFileName(const QString &filter, const QString &proposedName)
{
    // The overwrite question is the program's own, asked after the dialog.
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), proposedName,
                                        qtFilter(filter), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

bool QtUserServices::openUrl(const QString &url)
{
    return QDesktopServices::openUrl(QUrl(url));
}
