// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/languages/tform7.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>

#include "view/window_placement.h"
#include "core/i18n/catalogue.h"
#include "core/i18n/locale_choice.h"

namespace {

// Builds a small fixed-size dialog whose list takes its entries from row 2 of the catalogue, one
// per known language, and starts at the name chosen for the system locale. OK sends out the chosen
// name, then hides the dialog. LanguageSwitch::applyPickerName() finds the language again by
// comparing that name with the same catalogue row, so the row constants in both places must stay
// equal. The dialog applies no language itself.
constexpr int PickerNameRow = 2;

} // namespace

TForm7::TForm7(QWidget *parent)
    : QDialog(parent)
    , RadioGroup1(new QGroupBox(this))
    , gjuhac(new QComboBox(this))
    , Button1(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("Morvanex   (Select Language)"));
    // With CustomizeWindowHint the default title bar buttons are dropped, and WindowTitleHint
    // brings back the title alone.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(244, 57);

    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(8, 2, 150, 49);

    gjuhac->setObjectName(QStringLiteral("gjuhac"));
    gjuhac->setGeometry(16, 16, 134, 24);
    gjuhac->setMaxVisibleItems(16);
    gjuhac->setAccessibleName(QStringLiteral("Language"));
    const Catalogue &catalogue = Catalogue::builtIn();
    for (const Language &language : languages())
        gjuhac->addItem(catalogue.text(PickerNameRow, QString::fromLatin1(language.code)));
    gjuhac->setCurrentText(pickerNameForLocale(QLocale::system()));
    gjuhac->installEventFilter(this);

    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(166, 16, 70, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TForm7::Button1Click);
}

void TForm7::Button1Click()
{
    // Sent before hide(), so a directly connected receiver has applied the language by the time
    // visibilityChanged(false) goes out.
    emit languageChosen(gjuhac->currentText());
    hide();
}

void TForm7::showBeside(QWidget *owner)
{
    // Window modality needs an owner to block; without one the picker is shown non-modal.
    setWindowModality(owner ? Qt::WindowModal : Qt::NonModal);
    showBesideOwner(this, owner, QPoint(300, 300));
    activateWindow();
    gjuhac->setFocus(Qt::ActiveWindowFocusReason);
}

bool TForm7::eventFilter(QObject *watched, QEvent *event)
{
    // A typed character would pick a language by its first letter; the list alone does.
    if (watched == gjuhac && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Arrows carry no text and Enter carries a control character, so both still reach the list
        // and the dialog.
        if (!key->text().isEmpty() && key->text().at(0).isPrint())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm7::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    emit visibilityChanged(true);
}

void TForm7::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    emit visibilityChanged(false);
}

void TForm7::reject()
{
    // Escape leaves the picker as a Cancel would: hidden, the language as it was.
    hide();
}
