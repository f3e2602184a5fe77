// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <functional>

#include "core/search/pattern_entry.h"

class UserServices;

// An entry edit of the Find and Replace dialogs. Typed characters pass the key filter of
// the input type: a character the type does not accept is discarded with a beep, unless
// it comes from Backspace. Text that would make the entry longer than the longest pattern,
// or that holds characters the type does not accept (a paste), is refused whole with a
// beep, never cut. "Hex" entries show their letters in lower case.
class PatternEdit : public QLineEdit
{
    Q_OBJECT
public:
    PatternEdit(UserServices &services, QWidget *parent);

    void setInputType(PatternEntry::InputType type);
    PatternEntry::InputType inputType() const { return m_type; }

    // Runs for every character typed into the edit, before the key filter.
    std::function<void()> onCharacterTyped;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    UserServices &m_services;
    PatternEntry::InputType m_type = PatternEntry::InputType::Hex;
    int m_lastKey = 0;
};
