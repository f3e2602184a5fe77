// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/app_ending.h"

#include <QApplication>
#include <QSessionManager>

#include "app/tform1.h"
#include "platform/termination_signals.h"

// Both connections name the form as their context, so Qt drops them when the form is destroyed and
// the captured reference is not used afterwards.
void installEndingHandlers(QApplication &application, TForm1 &form)
{
    auto *termination = new TerminationSignals(&application);
    // The shell's convention for a program that a signal ended: 128 + the signal.
    QObject::connect(termination, &TerminationSignals::received, &form,
                     [&form](int signalNumber) { form.endWithoutQuestion(128 + signalNumber); });
#ifndef QT_NO_SESSIONMANAGER
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &form,
                     [&form](QSessionManager &manager) {
                         // A refused logout is cancelled. The release follows on both paths, so
                         // the permission to ask the user goes back to the session manager
                         // whatever the answer was.
                         if (!form.endOfSession(manager.allowsInteraction()))
                             manager.cancel();
                         manager.release();
                     });
#endif
}
