// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <functional>

#include "core/search/pattern_entry.h"

class UserServices;

// An entry edit of the Find and Replace dialogs. Typed characters pass the key filter of
// the input type: a character the type does not accept is discarded with a beep, unless
// it comes from Backspace. Text that holds characters the type does not accept (a paste)
// is refused whole with a beep; text that would make the entry longer than the longest
// pattern is refused whole too, never cut, and the dialog says why (onTooLong). "Hex" entries show their letters in lower case.
class PatternEdit : public QLineEdit
{
    Q_OBJECT
public:
    PatternEdit(UserServices &services, QWidget *parent);

    void setInputType(PatternEntry::InputType type);
    PatternEntry::InputType inputType() const { return m_type; }

    // Runs for every character typed into the edit, before the key filter.
    std::function<void()> onCharacterTyped;
    // Runs, once the edit has refused it (with the beep), for typed or pasted text that
    // would make a pattern of more bytes than a pattern holds (bytes: how many it would
    // have made); the dialog says so.
    std::function<void(qsizetype bytes)> onTooLong;
    // The edit's check found text of that many bytes too long.
    void noteTooLong(qsizetype bytes);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The edit's own handling of a typed key (a paste among them), then the word about
    // text refused as too long.
    void passOn(QKeyEvent *event);
    UserServices &m_services;
    PatternEntry::InputType m_type = PatternEntry::InputType::Hex;
    int m_lastKey = 0;
    qsizetype m_tooLong = 0; // noted during the key being handled
};
