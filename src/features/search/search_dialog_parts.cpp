// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/search/search_dialog_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "features/search/pattern_edit.h"
#include "core/search/pattern_entry.h"

namespace SearchDialogParts {

namespace {

// Hands the widget back with its own type, so that a builder below can create, name and place it
// in one expression. The parent given at creation owns it.
template<typename W>
W *place(W *widget, const char *name, QRect at)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(at);
    return widget;
}

} // namespace

void setUpDialog(QDialog *dialog, const QString &caption, QSize clientSize)
{
    dialog->setWindowTitle(caption);
    // Replaces the whole set of flags, which leaves a title and a close button but none to
    // minimise or maximise. Qt hides a visible window when its flags change, so this belongs
    // before the first show.
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog->setModal(false);
    // The controls stand at fixed rectangles with no layout to move them, so the size is fixed
    // too.
    dialog->setFixedSize(clientSize);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    // Children without a font of their own inherit this one.
    dialog->setFont(font);
}

QGroupBox *frame(QWidget *parent, const char *name, const char *title, QRect at)
{
    return place(new QGroupBox(QString::fromLatin1(title), parent), name, at);
}

QLabel *label(QWidget *parent, const char *name, const char *text, QRect at, Qt::Alignment alignment)
{
    QLabel *l = place(new QLabel(QString::fromLatin1(text), parent), name, at);
    l->setAlignment(alignment | Qt::AlignVCenter);
    return l;
}

QComboBox *typeCombo(QWidget *parent, QRect at)
{
    auto *combo = place(new QComboBox(parent), "ndryshimic", at);
    // The order of these names matters: applyType goes by the position chosen.
    combo->addItems(PatternEntry::typeNames());
    combo->setCurrentText(QStringLiteral("Hex"));
    return combo;
}

PatternEdit *entryEdit(QWidget *parent, UserServices &services, const char *name, QRect at)
{
    return place(new PatternEdit(services, parent), name, at);
}

QLineEdit *echoEdit(QWidget *parent, const char *name, QRect at)
{
    auto *edit = place(new QLineEdit(parent), name, at);
    edit->setReadOnly(true);
    // Read-only alone would still take the focus; disabled, the field only shows what the code
    // puts in it.
    edit->setEnabled(false);
    return edit;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const char *text, QRect at)
{
    auto *box = place(new QCheckBox(QString::fromLatin1(text), parent), name, at);
    // Starts ticked, so a dialog that wants it off must clear it.
    box->setChecked(true);
    return box;
}

QRadioButton *radioButton(QWidget *parent, const char *name, const char *text, QRect at)
{
    return place(new QRadioButton(QString::fromLatin1(text), parent), name, at);
}

QPushButton *button(QWidget *parent, const char *name, const char *text, QRect at)
{
    auto *b = place(new QPushButton(QString::fromLatin1(text), parent), name, at);
    // In a QDialog, push buttons are auto-default unless told otherwise, and Enter could then
    // press whichever has the focus.
    b->setAutoDefault(false);
    return b;
}

QTimer *deviceTimer(QObject *parent, const char *name)
{
    // Only made here: the caller connects and starts it.
    auto *timer = new QTimer(parent);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(0); // one slice whenever the window has no input waiting
    return timer;
}

void putBehind(const QList<QGroupBox *> &frames)
{
    // Among widgets of one parent a later one lies on top, so a frame made after its controls
    // would cover them and take their clicks.
    for (QGroupBox *f : frames)
        f->lower();
}

void applyType(const QComboBox *types, const QList<PatternEdit *> &entries)
{
    // By position: the list's texts are those of the interface language.
    const PatternEntry::InputType type = PatternEntry::typeAt(types->currentIndex());
    for (PatternEdit *entry : entries)
        entry->setInputType(type);
}

bool isTypedCharacter(const QEvent *event)
{
    // The type is tested first, as only then is the cast below valid.
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    const QString text = key->text();
    // Backspace, Enter and Escape carry control characters and arrow keys no text, so none of them
    // counts as typing.
    return !text.isEmpty() && text.at(0).isPrint();
}

} // namespace SearchDialogParts
