// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/search/pattern_edit.h"

#include <QKeyEvent>
#include <QValidator>
#include <algorithm>

#include "platform/user_services.h"

namespace {

// Refuses text the entry may not hold (with the beep) and lower-cases "Hex" letters.
class EntryValidator : public QValidator
{
public:
    EntryValidator(PatternEdit *edit, UserServices &services)
        : QValidator(edit), m_edit(edit), m_services(services)
    {
    }

    State validate(QString &input, int &) const override
    {
        if (m_edit->inputType() == PatternEntry::InputType::Hex)
            input = input.toLower();
        const PatternEntry::InputType type = m_edit->inputType();
        if (PatternEntry::admitsText(type, input))
            return Acceptable;
        if (input.size() > PatternEntry::maxEntryLength(type)
            && std::all_of(input.cbegin(), input.cend(), [type](QChar c) { return PatternEntry::admitsCharacter(type, c); })) {
            const int width = PatternEntry::groupWidth(type);
            m_edit->noteTooLong((input.size() + width - 1) / width);
        }
        m_services.beep();
        return Invalid;
    }

private:
    PatternEdit *m_edit;
    UserServices &m_services;
};

// Keys that the dialog handles (its default and cancel buttons, the focus chain) rather
// than the edit.
bool isDialogKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Tab
        || key == Qt::Key_Backtab;
}

} // namespace

PatternEdit::PatternEdit(UserServices &services, QWidget *parent)
    : QLineEdit(parent), m_services(services)
{
    setValidator(new EntryValidator(this, services));
}

void PatternEdit::setInputType(PatternEntry::InputType type)
{
    m_type = type;
}

void PatternEdit::keyPressEvent(QKeyEvent *event)
{
    m_lastKey = event->key();
    const QString typed = event->text();
    if (typed.isEmpty() || isDialogKey(event->key()) || event->key() == Qt::Key_Delete) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (onCharacterTyped)
        onCharacterTyped();
    if (m_lastKey != Qt::Key_Backspace) {
        for (const QChar c : typed) {
            if (!PatternEntry::admitsCharacter(m_type, c)) {
                m_services.beep();
                event->accept();
                return;
            }
        }
    }
    passOn(event);
}

void PatternEdit::passOn(QKeyEvent *event)
{
    m_tooLong = 0;
    QLineEdit::keyPressEvent(event);
    // Told once the edit has kept its text, not in the middle of its change.
    if (m_tooLong > 0 && onTooLong)
        onTooLong(m_tooLong);
    m_tooLong = 0;
}

void PatternEdit::noteTooLong(qsizetype bytes)
{
    m_tooLong = bytes;
}
