// SPDX-License-Identifier: GPL-3.0-or-later
// The editor in a process of its own, for the tests of how the program ends: the real
// windows with the program's own ending handlers, started on the file the command line
// names. With "edit" after the file, the first byte is overwritten with 0xFF by typing
// "F" twice in the number pane, as the user does. With "steps N" after the file it makes N
// edits, each two digits typed over every second byte from the first on (the Right keys
// between them end each run of typing), and writes "edited K" and a line break after the
// K-th. Once that is done (and the working copy is complete) it writes "ready" and a line
// break on its standard output, and runs until it is ended. With "hold" after the file, the
// working copy holds still once its first piece is copied, and the editor writes "copying"
// and the first 10 characters of the text pane instead. Any question is answered with its
// safe choice.

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "app/app_ending.h"
#include "app/app_windows.h"
#include "core/program/command_line.h"
#include "app/tform1.h"
#include "app/tform8.h"
#include "platform/background_copy.h"
#include "support/form1_controls.h"
#include "support/scripted_user_services.h"

int main(int argc, char *argv[])
{
    // The file's name as the system gave it, as the program's own start takes it.
    const QStringList arguments = CommandLine::decode(argc, argv);
    QApplication application(argc, argv);
    if (arguments.isEmpty()) {
        std::fputs("usage: editor_process FILE [edit | steps N]\n", stderr);
        return 2;
    }
    ScriptedUserServices services;
    AppWindows windows(services, {QApplication::applicationFilePath(), arguments[0]});
    installEndingHandlers(application, *windows.form1);
    // No second's wait for the splash: the tests time how the program ends, not how it starts.
    windows.form8->setDuration(0);
    TForm1 *form = windows.form1.get();
    // The list of recent documents stays out of the user's configuration folder, in the
    // folder the test names and removes (this process is killed, so a folder of its own
    // would stay behind).
    const QString recentFolder = qEnvironmentVariable("EDITOR_PROCESS_RECENT_FOLDER");
    if (recentFolder.isEmpty()) {
        std::fputs("EDITOR_PROCESS_RECENT_FOLDER names no folder\n", stderr);
        return 2;
    }
    form->setRecentFolder(recentFolder);
    const bool steps = arguments.value(1) == QLatin1String("steps");
    const bool edit = arguments.value(1) == QLatin1String("edit") || steps;
    const int stepCount = steps ? arguments.value(2).toInt() : 0;
    const bool hold = arguments.value(1) == QLatin1String("hold");
    if (hold)
        BackgroundCopy::holdAt(1);

    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (!form->startupComplete() || !form->isVisible())
            return;
        if (hold) {
            if (!BackgroundCopy::holding())
                return;
            poll.stop();
            std::printf("copying %s\n", qPrintable(teksti(form)->lineText(0).left(10)));
            std::fflush(stdout);
            return;
        }
        poll.stop();
        if (!form->session().awaitComplete())
            std::fputs("the working copy was not made\n", stderr);
        if (edit) {
            form->activateWindow();
            if (!QTest::qWaitForWindowActive(form))
                std::fputs("the window did not become active\n", stderr);
            PaneEdit *pane = hextek(form);
            QTextCursor cursor(pane->document());
            cursor.setPosition(0);
            const QRect cell = pane->cursorRect(cursor);
            QTest::mouseClick(pane->viewport(), Qt::LeftButton, {},
                              QPoint(cell.left() + 2, cell.center().y()));
            if (!steps) {
                QTest::keyClick(pane, 'F');
                QTest::keyClick(pane, 'F');
            }
            for (int k = 1; k <= stepCount; ++k) {
                QTest::keyClick(pane, 'A');
                QTest::keyClick(pane, char('0' + k % 10));
                QTest::keyClick(pane, Qt::Key_Right); // to the next byte's second digit
                QTest::keyClick(pane, Qt::Key_Right); // to the byte after it
                std::printf("edited %d\n", k);
                std::fflush(stdout);
                QTest::qWait(30); // the parent's kill may come now, between two edits
            }
        }
        std::printf("ready %s\n", form->documentState().modified.constData());
        std::fflush(stdout);
    });
    form->show();
    poll.start();
    return QApplication::exec();
}
