// SPDX-License-Identifier: GPL-3.0-or-later
// The editor in a process of its own, for the tests of how the program ends: the real
// windows with the program's own ending handlers, started on the file the command line
// names. With "edit" after the file, the first byte is overwritten with 0xFF by typing
// "F" twice in the number pane, as the user does. With "steps N" after the file it makes N
// edits, each two digits typed over every second byte from the first on (the Right keys
// between them end each run of typing), and writes "edited K" and a line break after the
// K-th. With "undo-cut" after the file, the first byte is typed over as with "edit", every
// byte after it is written with its case turned (one step of several pieces), and Edit >
// Undo is chosen; once it has written one piece the editor writes "cut" and a line break
// and waits to be killed. With "random SEED STOP" after the file, it makes ten random
// changes (typing, Replace All, Undo, Redo, Save), writing "state" and the SHA-1 of the
// bytes after each, and stops at the STOP-th write to the history or the document (see
// StopPoint), writing "stopped" and waiting to be killed. Once that is done (and the working copy is complete) it writes "ready" and a line
// break on its standard output, and runs until it is ended. With "hold" after the file, the
// working copy holds still once its first piece is copied, and the editor writes "copying"
// and the first 10 characters of the text pane instead. Any question is answered with its
// safe choice.

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

#include "app/app_ending.h"
#include "app/app_windows.h"
#include "core/program/command_line.h"
#include "app/tform1.h"
#include "app/tform8.h"
#include "core/session/editor_session.h"
#include "core/search/search_engine.h"
#include "core/session/stop_point.h"
#include "platform/background_copy.h"
#include "support/form1_controls.h"
#include "support/scripted_user_services.h"

namespace {

QByteArray hashOf(const EditorSession &session)
{
    QByteArray bytes(session.size(), '\0');
    if (!session.document()->read(0, bytes.data(), bytes.size()).ok())
        std::fputs("the working copy cannot be read\n", stderr);
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

void makeRandomChanges(TForm1 &form, quint32 seed, long stopAt)
{
    EditorSession &session = form.session();
    QRandomGenerator random(seed);
    StopPoint::arm(stopAt, [] {
        std::printf("stopped\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    });
    const char letters[] = "abcd-";
    for (int k = 0; k < 10; ++k) {
        switch (random.bounded(5)) {
        case 0: { // a run of typing
            const qint64 at = random.bounded(int(session.size() - 8));
            const int count = 1 + random.bounded(6);
            for (int i = 0; i < count; ++i)
                session.typeByte(at + i, letters[random.bounded(5)]);
            session.endStep();
            break;
        }
        case 1: { // Replace All
            static const char *const patterns[] = {"ab", "cd", "a-", "db"};
            static const char *const replacements[] = {"ba", "dc", "-a", "bd"};
            const int which = random.bounded(4);
            const SearchPattern pattern{patterns[which], 2, true};
            const EditStep step(session);
            const SearchEngine::ChunkWriter write = [&session](qint64 offset, const char *data, qint64 length) {
                return session.write(offset, data, length);
            };
            SearchEngine::replaceAll(session.document()->scanReader(), write, session.size(), pattern,
                                     QByteArray(replacements[which]));
            break;
        }
        case 2:
            form.findChild<QAction *>(QStringLiteral("undom"))->trigger();
            break;
        case 3:
            form.findChild<QAction *>(QStringLiteral("redom"))->trigger();
            break;
        default:
            form.majemenbClick();
            break;
        }
        std::printf("state %s\n", hashOf(session).constData());
        std::fflush(stdout);
    }
    std::printf("ready\n");
    std::fflush(stdout);
}

} // namespace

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
    const bool undoCut = arguments.value(1) == QLatin1String("undo-cut");
    const bool randomRun = arguments.value(1) == QLatin1String("random");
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
        if (randomRun) {
            makeRandomChanges(*form, arguments.value(2).toUInt(), arguments.value(3).toLong());
            return;
        }
        if (undoCut) {
            EditorSession &session = form->session();
            QByteArray turned(session.size() - 1, '\0');
            if (!session.document()->read(1, turned.data(), turned.size()).ok())
                std::fputs("the working copy cannot be read\n", stderr);
            for (char &c : turned)
                c = char(c ^ 0x20);
            session.typeByte(0, '!');
            {
                const EditStep step(session);
                if (!session.write(1, turned).ok())
                    std::fputs("the bytes were not written\n", stderr);
            }
            // The Undo's mark in the log, then its first piece.
            StopPoint::arm(2, [] {
                std::printf("cut\n");
                std::fflush(stdout);
                for (;;)
                    ::pause();
            });
            form->findChild<QAction *>(QStringLiteral("undom"))->trigger();
            std::fputs("the undo was not stopped\n", stderr);
            return;
        }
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
