// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window's controls as a test reaches them: found by their objectNames, the way
// any other window would find them. A control that is missing ends the test program.

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "core/i18n/catalogue.h"
#include "view/image_button.h"
#include "view/pane_edit.h"
#include "view/row_scroll_bar.h"
#include "app/tform1.h"

// Looks up the controls of a live TForm1 by type and objectName, so a test reads and drives the
// same objects the program uses. The one-line functions differ only in the type and the name they
// pass to child(), which searches the form's whole object tree and hands back a pointer the form
// still owns. Nothing is cached: each call searches afresh, and a pointer must not be used after
// its form is destroyed. languageItem() goes another way, taking the name from the language
// catalogue and returning null where child() would end the program.
template <typename T>
T *child(const TForm1 *form, const char *name)
{
    // findChild goes down through children of children and needs both the name and the type to
    // fit, a derived class included. A const form still gives a non-const pointer, so a test can
    // click or type through it.
    T *found = form->findChild<T *>(QLatin1String(name));
    // Null also comes back for a control that exists under this name but has another type, so the
    // message below can mean a changed class as well as a changed name.
    if (!found)
        qFatal("the main window has no %s", name);
    return found;
}

// QWidget fits a widget of whatever class, so this lookup rests on the name alone.
inline QWidget *centralArea(const TForm1 *form) { return child<QWidget>(form, "centralArea"); }
inline QComboBox *ndryshimic(const TForm1 *form) { return child<QComboBox>(form, "ndryshimic"); }
inline QComboBox *dhetshja(const TForm1 *form) { return child<QComboBox>(form, "dhetshja"); }
inline PaneEdit *RichEdit2(const TForm1 *form) { return child<PaneEdit>(form, "RichEdit2"); }
inline PaneEdit *hexnalt(const TForm1 *form) { return child<PaneEdit>(form, "hexnalt"); }
inline PaneEdit *teknalt(const TForm1 *form) { return child<PaneEdit>(form, "teknalt"); }
inline PaneEdit *anashtek(const TForm1 *form) { return child<PaneEdit>(form, "anashtek"); }
inline PaneEdit *hextek(const TForm1 *form) { return child<PaneEdit>(form, "hextek"); }
inline PaneEdit *teksti(const TForm1 *form) { return child<PaneEdit>(form, "teksti"); }
inline RowScrollBar *livriti(const TForm1 *form) { return child<RowScrollBar>(form, "livriti"); }
// The function name is shorter here: the objectName that has to match is StatusBar1Panel0.
inline QLabel *statusPanel0(const TForm1 *form) { return child<QLabel>(form, "StatusBar1Panel0"); }
inline QLineEdit *shkotetek(const TForm1 *form) { return child<QLineEdit>(form, "shkotetek"); }
inline QLabel *perfunibutonib(const TForm1 *form) { return child<QLabel>(form, "perfunibutonib"); }
inline QLabel *perfunib2(const TForm1 *form) { return child<QLabel>(form, "perfunib2"); }
inline ImageButton *qeleskedarb(const TForm1 *form) { return child<ImageButton>(form, "qeleskedarb"); }
inline ImageButton *majemenb(const TForm1 *form) { return child<ImageButton>(form, "majemenb"); }
inline ImageButton *majemensib(const TForm1 *form) { return child<ImageButton>(form, "majemensib"); }
inline ImageButton *kopjob(const TForm1 *form) { return child<ImageButton>(form, "kopjob"); }
inline ImageButton *ngjitezavencob(const TForm1 *form) { return child<ImageButton>(form, "ngjitezavencob"); }
inline ImageButton *kalozerob(const TForm1 *form) { return child<ImageButton>(form, "kalozerob"); }
// An action is no widget but is still a QObject, so it is found while it sits below the form in
// the object tree, whether or not a menu showing it is open.
inline QAction *qelem(const TForm1 *form) { return child<QAction>(form, "qelem"); }
inline QAction *majemenm(const TForm1 *form) { return child<QAction>(form, "majemenm"); }
inline QAction *majemensim(const TForm1 *form) { return child<QAction>(form, "majemensim"); }
inline QAction *mshelem(const TForm1 *form) { return child<QAction>(form, "mshelem"); }
inline QAction *shkotem(const TForm1 *form) { return child<QAction>(form, "shkotem"); }
inline QAction *shkoteposhtm(const TForm1 *form) { return child<QAction>(form, "shkoteposhtm"); }
inline QAction *shkotenaltm(const TForm1 *form) { return child<QAction>(form, "shkotenaltm"); }
inline QAction *shkotenaltprejfunim(const TForm1 *form) { return child<QAction>(form, "shkotenaltprejfunim"); }
inline QAction *kalojzerotm(const TForm1 *form) { return child<QAction>(form, "kalojzerotm"); }
inline QMenu *PopupMenu1(const TForm1 *form) { return child<QMenu>(form, "PopupMenu1"); }
inline QAction *kopjopm(const TForm1 *form) { return child<QAction>(form, "kopjopm"); }
inline QAction *ngjitepm(const TForm1 *form) { return child<QAction>(form, "ngjitepm"); }
// A timer is found running or stopped, since the search looks at parentage and not at activity.
inline QTimer *Timer1(const TForm1 *form) { return child<QTimer>(form, "Timer1"); }
inline QTimer *Timer2(const TForm1 *form) { return child<QTimer>(form, "Timer2"); }
inline QTimer *Timer3(const TForm1 *form) { return child<QTimer>(form, "Timer3"); }
inline ImageButton *qelediskunb(const TForm1 *form) { return child<ImageButton>(form, "qelediskunb"); }
inline ImageButton *lypzavencob(const TForm1 *form) { return child<ImageButton>(form, "lypzavencob"); }
inline ImageButton *ngalartposhtb(const TForm1 *form) { return child<ImageButton>(form, "ngalartposhtb"); }
inline ImageButton *ngagjysaposhtb(const TForm1 *form) { return child<ImageButton>(form, "ngagjysaposhtb"); }
inline ImageButton *ngagjysanaltb(const TForm1 *form) { return child<ImageButton>(form, "ngagjysanaltb"); }
inline ImageButton *ngaposhtlartb(const TForm1 *form) { return child<ImageButton>(form, "ngaposhtlartb"); }
inline ImageButton *sectorfillimb(const TForm1 *form) { return child<ImageButton>(form, "sectorfillimb"); }
inline ImageButton *sectormasb(const TForm1 *form) { return child<ImageButton>(form, "sectormasb"); }
inline ImageButton *sectorparab(const TForm1 *form) { return child<ImageButton>(form, "sectorparab"); }
inline ImageButton *sectorfunb(const TForm1 *form) { return child<ImageButton>(form, "sectorfunb"); }
inline QLabel *Label1(const TForm1 *form) { return child<QLabel>(form, "Label1"); }
inline QLabel *Label2(const TForm1 *form) { return child<QLabel>(form, "Label2"); }
inline QLabel *Label3(const TForm1 *form) { return child<QLabel>(form, "Label3"); }
inline QLineEdit *Edit2(const TForm1 *form) { return child<QLineEdit>(form, "Edit2"); }
inline QPushButton *shkotesektorib(const TForm1 *form) { return child<QPushButton>(form, "shkotesektorib"); }
inline QAction *zavencom(const TForm1 *form) { return child<QAction>(form, "zavencom"); }
inline QAction *undom(const TForm1 *form) { return child<QAction>(form, "undom"); }
inline QAction *redom(const TForm1 *form) { return child<QAction>(form, "redom"); }

// The Language menu's item of the language whose code (as the settings file holds it) is
// code; null for a code that is no language's.
inline QAction *languageItem(const TForm1 *form, const QString &code)
{
    const int index = languageIndex(code.toLatin1());
    // This has to come before the cast below: -1 as a size_t would be a huge index far past the
    // end of the table.
    if (index < 0)
        return nullptr;
    // Plain findChild and not child(): a known language whose item is not in the form gives null
    // too, so null alone does not tell an unknown code from an absent item.
    return form->findChild<QAction *>(QString::fromLatin1(languages()[size_t(index)].menuItem));
}
