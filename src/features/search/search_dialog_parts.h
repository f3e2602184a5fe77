// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <Qt>

class PatternEdit;
class UserServices;
class QCheckBox;
class QComboBox;
class QDialog;
class QEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QRadioButton;
class QTimer;
class QWidget;

// The controls the Find and Replace dialogs share, each made at its place with its name
// as objectName, and the rules both apply to them.
namespace SearchDialogParts {

// Caption, fixed client size, the dialog font; modeless.
void setUpDialog(QDialog *dialog, const QString &caption, QSize clientSize);

QGroupBox *frame(QWidget *parent, const char *name, const char *title, QRect at);
QLabel *label(QWidget *parent, const char *name, const char *text, QRect at, Qt::Alignment alignment);
// The input type list: "Text String", "Hex", "Decimal", "Octal", "Binary"; "Hex" chosen.
QComboBox *typeCombo(QWidget *parent, QRect at);
PatternEdit *entryEdit(QWidget *parent, UserServices &services, const char *name, QRect at);
// An echo edit: disabled, so the user neither types nor focuses it.
QLineEdit *echoEdit(QWidget *parent, const char *name, QRect at);
// Checked at start.
QCheckBox *checkBox(QWidget *parent, const char *name, const char *text, QRect at);
QRadioButton *radioButton(QWidget *parent, const char *name, const char *text, QRect at);
QPushButton *button(QWidget *parent, const char *name, const char *text, QRect at);
// The 1 ms timers of the device search, stopped.
QTimer *deviceTimer(QObject *parent, const char *name);
// The frames are drawn behind the controls they hold.
void putBehind(const QList<QGroupBox *> &frames);

// The input type chosen in the list goes to the entry edits.
void applyType(const QComboBox *types, const QList<PatternEdit *> &entries);

// A key press that types a character (the type list takes none).
bool isTypedCharacter(const QEvent *event);

} // namespace SearchDialogParts
