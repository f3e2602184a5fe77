// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "app/app_windows.h"
#include "support/scripted_user_services.h"

class TForm1;

// The real program for a GUI test: the eight windows with scripted user services,
// started the way the program starts (main window, splash, main window again). Files
// the test writes go to its own temporary folder.
class AppFixture
{
public:
    // extraArguments: the command-line arguments after the program's own path.
    // splashPath: where the splash picture is looked for (default: a missing file in
    // the temporary folder, so the built-in picture shows).
    explicit AppFixture(const QStringList &extraArguments = {}, const QString &splashPath = {});
    ~AppFixture();

    // Shows the main window and waits until the splash has handed over to it.
    bool start();

    TForm1 *form() const;
    // The settings file of the test's windows, in its temporary folder.
    QString settingsPath() const;
    ScriptedUserServices services;
    QTemporaryDir dir;
    std::unique_ptr<AppWindows> windows;

    // A file of the given bytes in the temporary folder; returns its path.
    QString writeFile(const QString &name, const QByteArray &bytes) const;
    // Writes a file of the given bytes in the temporary folder and opens it as the
    // document, the way Open does once the file is chosen; returns its path. The scripted
    // services are reset before and after, so the test starts with nothing recorded or
    // queued. A file that does not open ends the test program.
    QString openDocument(const QString &name, const QByteArray &bytes);
    // The same for a file at any path (written there first).
    QString openDocumentAt(const QString &path, const QByteArray &bytes);
    // The same for a file the test has already written.
    void openExisting(const QString &path);
    // The bytes of the file at path; "<missing>" when it cannot be read, so that a missing
    // file fails the comparison with any expected content, an empty one included.
    static QByteArray readFile(const QString &path);
    // Bytes 0, 1, 2, ... 255, 0, 1, ... of the given length.
    static QByteArray counting(qint64 length);
};
