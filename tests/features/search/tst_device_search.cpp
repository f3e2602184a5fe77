// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "core/i18n/catalogue.h"
#include "view/image_button.h"
#include "view/pane_edit.h"
#include "app/tform1.h"
#include "view/tform6.h"
#include "features/search/pattern_edit.h"
#include "features/search/tform2.h"
#include "features/search/tform3.h"
#include "support/app_fixture.h"
#include "support/form1_controls.h"
#include "support/gui_helpers.h"
#include "support/gui_test_case.h"
#include "support/loop_device.h"

namespace {

constexpr int Sector = 512;
constexpr int W = 21; // bytes a row at 888 x 554 in Hex

// "sector:index", as a row of the table writes a place on the device.
struct Place {
    qint64 sector = -1;
    qint64 index = 0;
};

Place place(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    return {parts.value(0).toLongLong(), parts.value(1).toLongLong()};
}

// The built-in catalogue with the English text of one target changed, so that a test can
// tell whose text a message uses where two windows say the same words.
Catalogue catalogueWith(const QByteArray &target, const QByteArray &english)
{
    QFile file(QStringLiteral(":/i18n/catalogue.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the built-in catalogue cannot be read");
    QList<QByteArray> lines = file.readAll().split('\n');
    for (QByteArray &line : lines) {
        QList<QByteArray> cells = line.split('\t');
        if (cells.size() > 2 && cells[1] == target) {
            cells[2] = '"' + english + '"';
            line = cells.join('\t');
        }
    }
    QString error;
    const Catalogue edited = Catalogue::parse(lines.join('\n'), &error);
    if (!error.isEmpty())
        qFatal("the edited catalogue is damaged: %s", qPrintable(error));
    return edited;
}

} // namespace

// Find and Replace on a real loop device: the sector on screen first, then the rest of the
// device slice by slice with the progress window, in both directions, without wrapping.
class TestDeviceSearch : public GuiTestCase
{
    Q_OBJECT
private:
    std::unique_ptr<LoopDevice> loop;
    QString image;

    TForm2 *finder() const { return app->windows->form2.get(); }
    TForm3 *replacer() const { return app->windows->form3.get(); }
    TForm6 *progress() const { return app->windows->form6.get(); }

    // A sparse device of `sectors` sectors holding bytes at the given places
    // ("sector:index=hex", separated by commas), opened and shown at sector 0.
    bool openDevice(qint64 sectors, const QString &placements)
    {
        QList<QPair<qint64, QByteArray>> bytes;
        for (const QString &item : placements.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList parts = item.split(QLatin1Char('='));
            const Place at = place(parts[0]);
            bytes.append({at.sector * Sector + at.index, QByteArray::fromHex(parts[1].toLatin1())});
        }
        image = app->dir.filePath(QStringLiteral("device.img"));
        if (!writeSparseImage(image, sectors * Sector, bytes))
            qFatal("cannot write %s", qPrintable(image));
        loop = std::make_unique<LoopDevice>();
        return loop->attach(image) && form->openDevice(loop->name);
    }

    // The sector on screen and the caret on index in it.
    void putCaret(const Place &at)
    {
        Edit2(form)->setText(QString::number(at.sector));
        QTest::mouseClick(shkotesektorib(form), Qt::LeftButton);
        QCOMPARE(Edit2(form)->text(), QString::number(at.sector));
        teksti(form)->setFocus();
        teksti(form)->setCaret(textPos(int(at.index), W));
    }

    void findWithDialog(const QString &hex, bool up)
    {
        mainKey(form, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(finder()->isVisible());
        finder()->hextek->setText(hex);
        (up ? finder()->nalt : finder()->posht)->setChecked(true);
        QTest::keyClick(finder()->hextek, Qt::Key_Return);
    }

    // The occurrence at index of the sector is on screen and selected (only its bytes in
    // the sector).
    void verifySelected(const Place &at, int length)
    {
        QCOMPARE(Edit2(form)->text(), QString::number(at.sector));
        QCOMPARE(form->viewState().caretOffset, at.index);
        QCOMPARE(form->viewState().selectionLength, std::min<qint64>(length, Sector - at.index));
        const qint64 row = form->position();
        QVERIFY(at.index >= row * W && at.index < (row + form->viewState().rowsPerPage) * W);
        QCOMPARE(teksti(form)->selStart(), textPos(int(at.index - row * W), W));
        QVERIFY(teksti(form)->selLength() > 0);
        // A device's status bar stays empty, whatever shows the match.
        QCOMPARE(form->statusPanelText(), QString());
    }

private slots:
    void init()
    {
        resetView(form, 888, 554);
        app->services.reset();
        form->setProgressInterval(0);
        progress()->setWindowTitle(QString());
    }

    void cleanup()
    {
        // The device closes before it is detached: a plain file becomes the document and
        // unsaved edits are dropped.
        finder()->hide();
        replacer()->anulobClick();
        app->services.reset();
        app->services.answers = {UserServices::Answer::No};
        app->services.openAnswers = {app->writeFile(QStringLiteral("plain.bin"), "plain")};
        QTest::mouseClick(qeleskedarb(form), Qt::LeftButton);
        loop.reset();
    }

    void find_data()
    {
        QTest::addColumn<qint64>("sectors");
        QTest::addColumn<QString>("placements");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("found"); // "" when not found
        QTest::addColumn<QStringList>("captions"); // the first and last of the progress window
        const QString pattern = QStringLiteral("=c0ffee");
        auto row = [&](const char *name, qint64 sectors, const char *at, const char *start, bool up,
                       const char *found, const QStringList &captions = {}) {
            QTest::newRow(name) << sectors << (QString::fromLatin1(at) + pattern) << QString::fromLatin1(start)
                                << up << QString::fromLatin1(found) << captions;
        };
        row("after the caret in the sector", 40, "0:100", "0:10", false, "0:100");
        row("20,000 sectors on", 30000, "20001:7", "1:0", false, "20001:7",
            {QStringLiteral("Searching...   2"), QStringLiteral("Searching...   sector 19334 of 29999")});
        row("across the sector's end", 40, "0:510", "0:0", false, "0:510");
        row("across a slice's end", 30000, "9666:510", "0:0", false, "9666:510",
            {QStringLiteral("Searching...   1"), QStringLiteral("Searching...   1")});
        row("in the last sector", 30000, "29999:509", "0:0", false, "29999:509",
            {QStringLiteral("Searching...   1"), QStringLiteral("Searching...   sector 28999 of 29999")});
        row("none after the last sector", 40, "0:5", "39:100", false, "",
            {QStringLiteral("Searching...   40"), QStringLiteral("Searching...   40")});
        row("up: at byte 0 of sector 0", 40, "0:0", "0:50", true, "0:0");
        row("up: none before the caret in sector 0", 40, "0:100", "0:50", true, "",
            {QStringLiteral("Searching...   0"), QStringLiteral("Searching...   0")});
        row("up: across slices", 30000, "3:9", "25000:0", true, "3:9",
            {QStringLiteral("Searching...   24999"), QStringLiteral("Searching...   sector 5667 of 29999")});
        row("up: across a slice's end", 30000, "15333:510", "25000:0", true, "15333:510",
            {QStringLiteral("Searching...   24999"), QStringLiteral("Searching...   sector 15333 of 29999")});
    }
    void find()
    {
        QFETCH(qint64, sectors);
        QFETCH(QString, placements);
        QFETCH(QString, start);
        QFETCH(bool, up);
        QFETCH(QString, found);
        QFETCH(QStringList, captions);
        if (!openDevice(sectors, placements))
            QSKIP(qPrintable(loop->error));
        putCaret(place(start));
        QStringList shown;
        connect(progress(), &QWidget::windowTitleChanged, this, [&shown](const QString &t) { shown << t; });

        findWithDialog(QStringLiteral("c0ffee"), up);
        QTRY_VERIFY_WITH_TIMEOUT(!finder()->Timer1->isActive() && !finder()->Timer2->isActive(), 30000);
        disconnect(progress(), &QWidget::windowTitleChanged, this, nullptr);
        QVERIFY(!progress()->isVisible());
        if (captions.isEmpty()) {
            QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1Char('|'))));
        } else {
            QVERIFY(!shown.isEmpty());
            QCOMPARE(shown.first(), captions.first());
            QCOMPARE(shown.last(), captions.last());
        }
        if (found.isEmpty()) {
            QCOMPARE(app->services.messages.size(), 1);
            QCOMPARE(app->services.messages[0].text, QStringLiteral("Cannot find: ") + finder()->teksti->text());
            QCOMPARE(Edit2(form)->text(), start.section(QLatin1Char(':'), 0, 0));
            return;
        }
        QVERIFY2(app->services.messages.isEmpty(), qPrintable(app->services.messages.value(0).text));
        QVERIFY(!finder()->isVisible());
        verifySelected(place(found), 3);
    }

    // F3 goes on from the match, across the device; the dialog need not be open.
    void findNextAcrossTheDevice()
    {
        if (!openDevice(30000, QStringLiteral("0:40=c0ffee,12000:3=c0ffee")))
            QSKIP(qPrintable(loop->error));
        putCaret({0, 0});
        findWithDialog(QStringLiteral("c0ffee"), false);
        verifySelected({0, 40}, 3);
        mainKey(form, Qt::Key_F3);
        QTRY_COMPARE(Edit2(form)->text(), QStringLiteral("12000"));
        verifySelected({12000, 3}, 3);
        mainKey(form, Qt::Key_F3, Qt::ShiftModifier);
        QTRY_COMPARE(Edit2(form)->text(), QStringLiteral("0"));
        verifySelected({0, 40}, 3);
    }

    // The search reads the device: a byte typed and not saved is not seen.
    void unsavedBytesAreNotSearched()
    {
        if (!openDevice(40, QStringLiteral("0:0=53")))
            QSKIP(qPrintable(loop->error));
        hextek(form)->setFocus();
        hextek(form)->setCaret(0);
        QTest::keyClicks(hextek(form), QStringLiteral("41"));
        QCOMPARE(teksti(form)->lineText(0).left(1), QStringLiteral("A"));
        app->services.answers = {UserServices::Answer::No}; // the save question of Ctrl+F
        teksti(form)->setCaret(textPos(5, W));
        findWithDialog(QStringLiteral("41"), true);
        QTRY_COMPARE(app->services.messages.size(), 2); // after the one slice before sector 0
        QCOMPARE(app->services.messages[0].text, QStringLiteral("Save changes to ") + loop->name + QStringLiteral(" ?"));
        QCOMPARE(app->services.messages[1].text, QStringLiteral("Cannot find: A"));
        // The dialog went when the search went on before sector 0.
        QVERIFY(!finder()->isVisible());
        findWithDialog(QStringLiteral("53"), true);
        verifySelected({0, 0}, 1);
        QCOMPARE(teksti(form)->lineText(0).left(1), QStringLiteral("A")); // the edit stays on screen
        QCOMPARE(AppFixture::readFile(image).left(1), QByteArray("S"));
    }

    // Replace on a device changes the sector in memory only; the next Find asks to save
    // first, and Cancel there leaves everything as it is.
    void replaceInTheSector()
    {
        if (!openDevice(30000, QStringLiteral("20000:100=c0ffee")))
            QSKIP(qPrintable(loop->error));
        putCaret({0, 0});
        mainKey(form, Qt::Key_H, Qt::ControlModifier);
        QTRY_VERIFY(replacer()->isVisible());
        replacer()->hextek1->setText(QStringLiteral("c0ffee"));
        replacer()->hextek2->setText(QStringLiteral("414243"));
        QTest::mouseClick(replacer()->lypparab, Qt::LeftButton);
        QVERIFY(replacer()->isVisible()); // stays open during the slices
        QVERIFY(!replacer()->zavencob->isEnabled());
        QTRY_COMPARE(Edit2(form)->text(), QStringLiteral("20000"));
        verifySelected({20000, 100}, 3);
        QVERIFY(replacer()->zavencob->isEnabled());
        QTest::mouseClick(replacer()->zavencob, Qt::LeftButton);
        const auto shownAt100 = [this] {
            return teksti(form)->lineText(int(100 / W - form->position())).mid(100 % W, 3);
        };
        QCOMPARE(shownAt100(), QStringLiteral("ABC"));
        QCOMPARE(AppFixture::readFile(image).mid(20000 * Sector + 100, 3), QByteArray::fromHex("c0ffee"));

        app->services.answers = {UserServices::Answer::Cancel};
        QTest::mouseClick(replacer()->lypparab, Qt::LeftButton);
        QCOMPARE(app->services.messages.size(), 1);
        QCOMPARE(app->services.messages[0].text, QStringLiteral("Save changes to ") + loop->name + QStringLiteral(" ?"));
        QVERIFY(!replacer()->Timer1->isActive());
        QCOMPARE(shownAt100(), QStringLiteral("ABC"));

        // The question is the Replace window's own text (here made to differ from the main
        // window's, whose words it shares in every language).
        static const Catalogue edited = catalogueWith("Form3.saveChangesText", "Replace asks about ");
        form->messageTexts().setCatalogue(edited);
        app->services.answers = {UserServices::Answer::Cancel};
        QTest::mouseClick(replacer()->lypparab, Qt::LeftButton);
        form->messageTexts().setCatalogue(Catalogue::builtIn());
        QCOMPARE(app->services.messages.size(), 2);
        QCOMPARE(app->services.messages[1].text, QStringLiteral("Replace asks about ") + loop->name + QStringLiteral(" ?"));
    }

    // Cancel in the progress window stops a search of either dialog within a slice and
    // leaves the view as it was; Replace stays disabled.
    void cancel_data()
    {
        QTest::addColumn<bool>("replaceDialog");
        QTest::newRow("Find") << false;
        QTest::newRow("Replace") << true;
    }
    void cancel()
    {
        QFETCH(bool, replaceDialog);
        const qint64 sectors = (qint64(2) << 30) / Sector;
        if (!openDevice(sectors, QStringLiteral("%1:500=c0ffee").arg(sectors - 1)))
            QSKIP(qPrintable(loop->error));
        putCaret({0, 7});
        QTimer *timer = nullptr;
        if (replaceDialog) {
            mainKey(form, Qt::Key_H, Qt::ControlModifier);
            QTRY_VERIFY(replacer()->isVisible());
            replacer()->hextek1->setText(QStringLiteral("c0ffee"));
            replacer()->hextek2->setText(QStringLiteral("000000"));
            replacer()->posht->setChecked(true);
            QTest::mouseClick(replacer()->lypparab, Qt::LeftButton);
            timer = replacer()->Timer1;
        } else {
            findWithDialog(QStringLiteral("c0ffee"), false);
            timer = finder()->Timer1;
        }
        QVERIFY(timer->isActive());
        QTRY_VERIFY(progress()->position() > 0);
        QTest::mouseClick(progress()->Button1, Qt::LeftButton);
        QVERIFY(!timer->isActive());
        QVERIFY(!progress()->isVisible());
        QCOMPARE(Edit2(form)->text(), QStringLiteral("0"));
        QCOMPARE(teksti(form)->selStart(), textPos(7, W));
        QVERIFY(!replacer()->zavencob->isEnabled());
        QVERIFY(app->services.messages.isEmpty());
    }
};

QTEST_MAIN(TestDeviceSearch)
#include "tst_device_search.moc"
