// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/gui_test_case.h"

#include <QTest>

#include "app/tform1.h"
#include "support/app_fixture.h"

// Keeps one program alive from initTestCase() to cleanupTestCase(); a failed check on the way up
// returns before started() runs.
GuiTestCase::GuiTestCase(Activation activation)
    : m_activation(activation)
{
}

GuiTestCase::~GuiTestCase()
{
    // Null after cleanupTestCase(), so the program is not deleted twice.
    delete app;
}

void GuiTestCase::initTestCase()
{
    app = new AppFixture;
    QVERIFY(app->start());
    form = app->form();
    if (m_activation == Activation::WaitUntilActive) {
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
    }
    started();
}

void GuiTestCase::cleanupTestCase()
{
    delete app;
    app = nullptr;
    form = nullptr;
}
