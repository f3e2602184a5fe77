// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSettings>
#include <QTest>
#include <algorithm>
#include <memory>

#include "app/tform1.h"
#include "support/edit_test_support.h"
#include "features/languages/language_switch.h"
#include "features/inspector/data_inspector.h"
#include "support/app_fixture.h"
#include "support/form1_controls.h"
#include "support/gui_helpers.h"
#include "support/gui_test_case.h"
#include "support/loop_device.h"

using namespace EditTest;

// The data inspector beside the panes: shown and hidden from the View menu, remembered,
// following the caret, and writing a typed value at the caret.
class TestDataInspector : public GuiTestCase
{
    Q_OBJECT
private:
    QDockWidget *panel() const { return form->findChild<QDockWidget *>(QStringLiteral("dataInspector")); }
    QLineEdit *row(const char *name) const
    {
        return form->findChild<QLineEdit *>(QStringLiteral("inspector") + QLatin1String(name));
    }
    PaneEdit *pane(const QString &name) const { return form->findChild<PaneEdit *>(name); }
    QString viewFile() const { return app->dir.filePath(QStringLiteral("morvanex-view.ini")); }
    bool recordedShown() const
    {
        return QSettings(viewFile(), QSettings::IniFormat).value(QStringLiteral("view/dataInspector")).toBool();
    }
    void showPanel(bool shown)
    {
        if (panel()->isVisible() != shown)
            QTest::keyClick(form, Qt::Key_I, Qt::ControlModifier);
        QVERIFY(QTest::qWaitFor([&] { return panel()->isVisible() == shown; }));
    }
    // Types text into a row's box and presses Enter.
    void typeInto(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        // Qt Test types ASCII keys only; other characters arrive as if from an input method.
        bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (ascii)
            QTest::keyClicks(box, text);
        else
            box->insert(text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Writes the image, attaches it as a loop device and opens it with the panel shown;
    // false (with the reason in loop.error) where no loop device can be had.
    bool openImage(const QString &image, const QByteArray &bytes, LoopDevice &loop, bool readOnly)
    {
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(image));
        file.close();
        LoopOptions options;
        options.readOnly = readOnly;
        if (!loop.attach(image, options))
            return false;
        showPanel(true);
        form->setModifiedMarker("kurgjo");
        if (!form->openDevice(loop.name))
            qFatal("cannot open %s", qPrintable(loop.name));
        app->services.reset();
        return true;
    }
    QByteArray workingCopy() const { return AppFixture::readFile(path + QStringLiteral(".temp")); }

    QString path;

private slots:
    void init()
    {
        resetView(form, 888, 554);
        path = app->openDocument(QStringLiteral("data.bin"), QByteArray::fromHex("80fe0102030405060708090a0b0c0d0e0f1011"));
        app->services.reset();
        form->activateWindow();
    }

    // Hidden at first, so the window keeps its designed layout; Ctrl+I shows and hides it
    // and the choice is kept in a file of its own, Morvanex.ini untouched. With the panel
    // shown the rows get narrower and the panes still fit the central area.
    void showAndHide()
    {
        QVERIFY(panel());
        QVERIFY(!panel()->isVisible());
        QVERIFY(!QFile::exists(viewFile()));
        const int designedWidth = form->viewState().bytesPerRow;
        showPanel(true);
        QVERIFY(recordedShown());
        QTRY_VERIFY(form->viewState().bytesPerRow < designedWidth);
        auto *central = form->findChild<QWidget *>(QStringLiteral("centralArea"));
        QVERIFY(pane(QStringLiteral("teksti"))->geometry().right() < central->width());
        QVERIFY(!panel()->geometry().intersects(central->geometry()));
        showPanel(false);
        QVERIFY(!recordedShown());
        QTRY_COMPARE(form->viewState().bytesPerRow, designedWidth);
        QCOMPARE(AppFixture::readFile(app->settingsPath()), QByteArray());
    }

    // The rows read the bytes at the caret as it moves by key, click, selection and scroll;
    // past the end a row stays empty.
    void followsTheCaret()
    {
        showPanel(true);
        QCOMPARE(row("UInt8")->text(), QStringLiteral("128"));
        QCOMPARE(row("Int16")->text(), QStringLiteral("-384"));
        PaneEdit *text = pane(QStringLiteral("teksti"));
        text->setFocus();
        keys(text, Qt::Key_Right);
        QCOMPARE(row("Int8")->text(), QStringLiteral("-2"));
        QCOMPARE(row("UInt16")->text(), QStringLiteral("510"));
        clickAt(text, textPos(5, form->viewState().bytesPerRow));
        QCOMPARE(row("UInt8")->text(), QStringLiteral("4"));
        QCOMPARE(row("UInt32")->text(), QString::number(0x07060504));
        // The big-endian switch reads the same bytes the other way round.
        form->findChild<QCheckBox *>(QStringLiteral("inspectorBigEndian"))->setChecked(true);
        QCOMPARE(row("UInt32")->text(), QString::number(0x04050607));
        form->findChild<QCheckBox *>(QStringLiteral("inspectorBigEndian"))->setChecked(false);
        // A selection made backwards reads from its first byte.
        keys(text, Qt::Key_Left, 2, Qt::ShiftModifier);
        QCOMPARE(row("UInt8")->text(), QStringLiteral("2"));
        // The last byte: the wider rows have nothing to read.
        keys(text, Qt::Key_End, 1, Qt::ControlModifier);
        QCOMPARE(row("UInt8")->text(), QStringLiteral("17"));
        QCOMPARE(row("Int16")->text(), QString());
        QCOMPARE(row("Guid")->text(), QString());
        // A match shown by Find: the caret goes to it.
        form->pageView().showSelected(0, 3, 2);
        QCOMPARE(row("UInt8")->text(), QStringLiteral("2"));
    }

    // Enter writes the typed value's bytes at the caret, once; a value that does not fit
    // or does not parse is told and nothing is written.
    void writesTypedValue()
    {
        showPanel(true);
        PaneEdit *text = pane(QStringLiteral("teksti"));
        text->setFocus();
        keys(text, Qt::Key_Right, 2);
        QCOMPARE(row("UInt8")->text(), QStringLiteral("1"));
        const QByteArray before = workingCopy();
        typeInto(row("Int16"), QStringLiteral("-2"));
        QVERIFY(app->services.messages.isEmpty());
        QByteArray expected = before;
        expected.replace(2, 2, QByteArray::fromHex("feff"));
        QCOMPARE(workingCopy(), expected);
        QCOMPARE(form->documentState().modified, QByteArray("undryshu"));
        QCOMPARE(row("Int16")->text(), QStringLiteral("-2"));
        QVERIFY(pane(QStringLiteral("hextek"))->lineText(0).startsWith(QStringLiteral("80 fe fe ff 03")));

        typeInto(row("Int16"), QStringLiteral("70000"));
        QCOMPARE(app->services.messages.size(), 1);
        QCOMPARE(app->services.messages[0].text, QStringLiteral("70000 does not fit in Int16."));
        typeInto(row("Float32"), QStringLiteral("one"));
        QCOMPARE(app->services.messages.size(), 2);
        QCOMPARE(app->services.messages[1].text, QStringLiteral("\"one\" is not a value for Float32."));
        QCOMPARE(workingCopy(), expected);

        // Two bytes before the end there is no room for four.
        text->setFocus();
        keys(text, Qt::Key_End, 1, Qt::ControlModifier);
        keys(text, Qt::Key_Left);
        typeInto(row("UInt32"), QStringLiteral("1"));
        QCOMPARE(app->services.messages.size(), 3);
        QCOMPARE(app->services.messages[2].text, QStringLiteral("UInt32 needs 4 bytes at the caret; only 2 remain."));
        QCOMPARE(workingCopy(), expected);
        typeInto(row("Utf8"), QStringLiteral("\u00e9"));
        expected.replace(expected.size() - 2, 2, QByteArray::fromHex("c3a9"));
        QCOMPARE(workingCopy(), expected);
        QCOMPARE(row("Utf8")->text(), QStringLiteral("U+00E9 \u00e9"));
    }

    // On a device the rows follow the caret's keys in the sector, and a value typed goes
    // into the sector in memory (the device keeps its bytes until Save).
    void deviceCaret()
    {
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("rw.img"));
        QByteArray bytes(512 * 8, '\0');
        for (int i = 0; i < 8; ++i)
            bytes[i] = char(0x10 + i);
        LoopDevice loop;
        if (!openImage(image, bytes, loop, false))
            QSKIP(qPrintable(loop.error));
        QCOMPARE(row("UInt8")->text(), QStringLiteral("16"));
        PaneEdit *text = pane(QStringLiteral("teksti"));
        text->setFocus();
        keys(text, Qt::Key_Right, 3);
        QCOMPARE(row("UInt8")->text(), QStringLiteral("19"));
        QVERIFY(!row("UInt8")->isReadOnly());
        typeInto(row("UInt16"), QStringLiteral("65535"));
        QVERIFY(app->services.messages.isEmpty());
        QCOMPARE(row("UInt16")->text(), QStringLiteral("65535"));
        QVERIFY(pane(QStringLiteral("hextek"))->lineText(0).startsWith(QStringLiteral("10 11 12 ff ff 15")));
        QCOMPARE(AppFixture::readFile(image), bytes);
        form->setModifiedMarker("kurgjo");
        app->openDocument(QStringLiteral("after.bin"), QByteArray(4, '\0'));
    }

    // A language's words for the rows' values and the messages.
    void followsTheLanguage()
    {
        showPanel(true);
        app->openDocument(QStringLiteral("bad.bin"), QByteArray::fromHex("ff"));
        QCOMPARE(row("Utf8")->text(), QStringLiteral("invalid"));
        app->windows->languages->applyLanguage("Ger");
        QTRY_COMPARE(row("Utf8")->text(), QStringLiteral("ung\u00fcltig"));
        QCOMPARE(panel()->windowTitle(), QStringLiteral("Dateninspektor"));
        typeInto(row("Int8"), QStringLiteral("300"));
        QCOMPARE(app->services.messages.size(), 1);
        QCOMPARE(app->services.messages[0].text, QStringLiteral("300 passt nicht in Int8."));
        app->windows->languages->applyLanguage("Eng");
        QTRY_COMPARE(row("Utf8")->text(), QStringLiteral("invalid"));
    }

    // A read-only device shows its bytes and takes no value.
    void readOnlyDevice()
    {
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("ro.img"));
        QByteArray bytes(512 * 8, '\0');
        bytes[0] = char(0x2a);
        LoopDevice loop;
        if (!openImage(image, bytes, loop, true))
            QSKIP(qPrintable(loop.error));
        QCOMPARE(row("UInt8")->text(), QStringLiteral("42"));
        QVERIFY(row("UInt8")->isReadOnly());
        typeInto(row("UInt8"), QStringLiteral("7"));
        QCOMPARE(AppFixture::readFile(image), bytes);
        QCOMPARE(form->documentState().modified == "undryshu", false);
        form->setModifiedMarker("kurgjo");
        app->openDocument(QStringLiteral("after.bin"), QByteArray(4, '\0'));
    }
};

QTEST_MAIN(TestDataInspector)
#include "tst_data_inspector.moc"
