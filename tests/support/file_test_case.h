// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The base of the files feature's GUI tests: a folder of each test's own, the scripted
// user services with the texts of the messages shown, and an edit of the document as the
// editing commands make it. A test class makes and removes `dir` in its own init and
// cleanup.

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/tform1.h"
#include "core/session/editor_session.h"
#include "support/app_fixture.h"
#include "support/gui_test_case.h"

class FileTestCase : public GuiTestCase
{
    Q_OBJECT
protected:
    // Closing the main window, as the tests of closing do, must not end the run.
    FileTestCase() : GuiTestCase(Activation::None) { QApplication::setQuitOnLastWindowClosed(false); }

    std::unique_ptr<QTemporaryDir> dir;

    ScriptedUserServices &services() { return app->services; }
    QString path(const QString &name) const { return dir->filePath(name); }
    QStringList texts() const { return app->services.messageTexts(); }

    // An edit of the document, as the editing commands make it.
    void edit(qint64 offset, const QByteArray &bytes)
    {
        QVERIFY(form->session().write(offset, bytes.constData(), bytes.size()).ok());
        form->setModifiedMarker("undryshu");
    }
};
