// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class AppFixture;
class TForm1;

// The base of a GUI test class that keeps one running program for all its tests. Its
// initTestCase starts the program through the splash and, unless the class asks
// otherwise, waits until the main window is the active window (for keys and focus); its
// cleanupTestCase ends the program. Qt Test runs these inherited slots for every class
// derived from it; a class's own init and cleanup stay its own.
class GuiTestCase : public QObject
{
    Q_OBJECT
protected:
    enum class Activation { WaitUntilActive, None };
    explicit GuiTestCase(Activation activation = Activation::WaitUntilActive);
    ~GuiTestCase() override;

    // Runs at the end of initTestCase, once the main window shows: a class's own set-up
    // of the running program.
    virtual void started() {}

    AppFixture *app = nullptr;
    TForm1 *form = nullptr;

private slots:
    void initTestCase();
    void cleanupTestCase();

private:
    const Activation m_activation;
};
