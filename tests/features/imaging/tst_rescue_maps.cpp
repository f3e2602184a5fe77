// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include "app/tform1.h"
#include "features/checksums/checksum_commands.h"
#include "features/checksums/checksum_window.h"
#include "features/search/pattern_edit.h"
#include "features/search/tform2.h"
#include "support/form1_controls.h"
#include "support/gui_helpers.h"
#include "support/app_fixture.h"
#include "support/gui_test_case.h"
#include "support/system_tool.h"

namespace {

using Marks = QList<ByteMark>;

const QByteArray Map = "# Mapfile. Created by hand\n"
                       "# current_pos  current_status  current_pass\n"
                       "0x00003000     ?               1\n"
                       "#      pos        size  status\n"
                       "0x00000000  0x00001000  +\n"
                       "0x00001000  0x00000200  -\n"
                       "0x00001200  0x00001E00  +\n"
                       "0x00003000  0x00000400  ?\n"
                       "0x00003400  0x00000200  /\n"
                       "0x00003600  0x0000CA00  +\n";

} // namespace

// An image opened with its rescue map: the areas the image lacks are marked on the
// document, Next and Previous Bad Area select them, File > Load Map... takes a map of the
// user's choosing, and a map GNU ddrescue wrote reads the same.
class TestRescueMaps : public GuiTestCase
{
    Q_OBJECT
private:
    QAction *action(const char *name) const { return form->findChild<QAction *>(QLatin1String(name)); }
    Marks marks() const { return form->session().marks().marksIn(0, form->session().document()->size()); }
    qint64 selectionStart() { return form->pageView().selectionStartOffset(); }
    qint64 selectionLength() const { return form->viewState().selectionLength; }

private slots:
    void opensWithItsMap()
    {
        app->writeFile(QStringLiteral("disk.img.map"), Map);
        app->openDocument(QStringLiteral("disk.img"), AppFixture::counting(0x10000));
        QCOMPARE(marks(), (Marks{{0x1000, 0x200, MarkKind::Unreadable}, {0x3000, 0x400, MarkKind::Untried},
                                 {0x3400, 0x200, MarkKind::Untried}}));
        QVERIFY(action("nextBadAream")->isEnabled());

        action("nextBadAream")->trigger();
        QCOMPARE(selectionStart(), qint64(0x1000));
        QCOMPARE(selectionLength(), qint64(0x200));
        // The page now shows the bad area, coloured.
        QVERIFY(!form->findChild<QPlainTextEdit *>(QStringLiteral("hextek"))->extraSelections().isEmpty());
        action("nextBadAream")->trigger();
        QCOMPARE(selectionStart(), qint64(0x3000));
        action("nextBadAream")->trigger();
        QCOMPARE(selectionStart(), qint64(0x3400));
        app->services.reset();
        action("nextBadAream")->trigger();
        QCOMPARE(app->services.beeps, 1);
        QCOMPARE(selectionStart(), qint64(0x3400));
        action("previousBadAream")->trigger();
        QCOMPARE(selectionStart(), qint64(0x3000));
        action("previousBadAream")->trigger();
        QCOMPARE(selectionStart(), qint64(0x1000));
        action("previousBadAream")->trigger();
        QCOMPARE(app->services.beeps, 2);

        // The keys, typed in the text pane.
        form->activateWindow();
        QTRY_VERIFY(form->isActiveWindow());
        auto *text = form->findChild<QPlainTextEdit *>(QStringLiteral("teksti"));
        text->setFocus();
        QTest::keyClick(text, Qt::Key_PageDown, Qt::AltModifier);
        QCOMPARE(selectionStart(), qint64(0x3000));
        QTest::keyClick(text, Qt::Key_PageUp, Qt::AltModifier);
        QCOMPARE(selectionStart(), qint64(0x1000));

        // Another document comes without the map.
        app->openDocument(QStringLiteral("other.bin"), QByteArray(0x4000, 'o'));
        QCOMPARE(marks(), Marks{});
        QVERIFY(!action("nextBadAream")->isEnabled());
    }

    void loadMapChosenByTheUser()
    {
        app->openDocument(QStringLiteral("copy.bin"), AppFixture::counting(0x10000));
        QCOMPARE(marks(), Marks{});
        const QString map = app->writeFile(QStringLiteral("elsewhere.map"), Map);
        app->services.openAnswers << map;
        action("loadMapm")->trigger();
        QCOMPARE(marks().size(), 3);
        QVERIFY(app->services.messages.isEmpty());

        const QString notAMap = app->writeFile(QStringLiteral("notes.txt"), "0 +\nthis is no map\n");
        app->services.openAnswers << notAMap;
        action("loadMapm")->trigger();
        QCOMPARE(app->services.messages.size(), 1);
        QCOMPARE(app->services.messages[0].text,
                 notAMap + QStringLiteral(" is not a GNU ddrescue map: line 2 is not one of its lines."));
        QCOMPARE(app->services.messages[0].icon, UserServices::Icon::Error);
        QCOMPARE(marks().size(), 3); // the map shown stays
    }

    // Over an image with its map, F2, Find, Find All and Checksums say how many of the
    // bytes they went through the map marks unreadable or untried: zeros in the image, not
    // the disk's data.
    void scansSayWhatTheyWentThrough()
    {
        QByteArray bytes(0x10000, 'x');
        bytes.replace(0x1000, 0x200, QByteArray(0x200, '\0')); // unreadable
        bytes.replace(0x3000, 0x600, QByteArray(0x600, '\0')); // untried
        bytes.replace(0x5000, 2, "PK");
        app->writeFile(QStringLiteral("scanned.img.map"), Map);
        app->openDocument(QStringLiteral("scanned.img"), bytes);
        auto note = [](int count) {
            return QStringLiteral("%1 bytes gone through lie in areas the rescue map marks unreadable or not yet "
                                  "read: in the image they are zeros, not the disk's data.").arg(count);
        };
        const int w = form->viewState().bytesPerRow;

        // F2 at the unreadable area's first byte skips it, and says so.
        form->pageView().showSelected(0x1000 / w, 0x1000, 0);
        app->services.reset();
        QTest::mouseClick(kalozerob(form), Qt::LeftButton);
        QCOMPARE(form->viewState().caretOffset, qint64(0x1200));
        QCOMPARE(app->services.messages.size(), 1);
        QCOMPARE(app->services.messages[0].text, note(0x200));
        // From a byte that is not 0, nothing is gone through, nothing said.
        app->services.reset();
        QTest::mouseClick(kalozerob(form), Qt::LeftButton);
        QCOMPARE(app->services.messages.size(), 0);

        // Find from there goes through the untried areas to the match.
        TForm2 *finder = app->windows->form2.get();
        form->activateWindow();
        QTRY_VERIFY(form->isActiveWindow());
        QTest::keyClick(teksti(form), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(finder->isVisible());
        chooseFromList(finder->ndryshimic, QStringLiteral("Hex"));
        finder->hextek->clear();
        QTest::keyClicks(finder->hextek, QStringLiteral("504b"));
        app->services.reset();
        QTest::mouseClick(finder->Button1, Qt::LeftButton);
        QCOMPARE(form->pageView().selectionStartOffset(), qint64(0x5000));
        QCOMPARE(app->services.messages.size(), 1);
        QCOMPARE(app->services.messages[0].text, note(0x600));

        // Find All looks at the whole image.
        if (!finder->isVisible()) {
            QTest::keyClick(teksti(form), Qt::Key_F, Qt::ControlModifier);
            QTRY_VERIFY(finder->isVisible());
        }
        app->services.reset();
        QTest::mouseClick(finder->findAllButton, Qt::LeftButton);
        QCOMPARE(app->services.messages.size(), 1);
        QCOMPARE(app->services.messages[0].text, note(0x800));
        finder->hide();

        // Checksums of the whole image note it beside their values.
        form->pageView().collapseSelection();
        form->findChild<QAction *>(QStringLiteral("checksumsm"))->trigger();
        ChecksumWindow *sums = form->checksums()->window();
        for (QCheckBox *box : sums->algorithmBoxes)
            box->setChecked(box->objectName() == QStringLiteral("algorithm_crc32"));
        sums->computeButton->click();
        QVERIFY(sums->noteLabel->isVisibleTo(sums));
        QCOMPARE(sums->noteLabel->text(), note(0x800));
        sums->hide();
    }

    // ddrescue's own tool writes a map of the sectors listed; it reads as those sectors.
    void readsTheMapDdrescueWrites()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ddrescuelog")).isEmpty())
            QSKIP("ddrescuelog is not installed (package gddrescue)");
        const QString list = app->writeFile(QStringLiteral("bad.txt"), "5\n6\n40\n");
        const QString mapPath = app->dir.filePath(QStringLiteral("made.img.map"));
        const ToolRun made = runSystemTool(QStringLiteral("sh"),
                                           {QStringLiteral("-c"), QStringLiteral("ddrescuelog -b512 -s65536 -c-? - < \"$1\" > \"$2\""),
                                            QStringLiteral("sh"), list, mapPath});
        QVERIFY2(made.succeeded(), made.report().constData());
        app->openDocument(QStringLiteral("made.img"), AppFixture::counting(0x10000));
        QCOMPARE(marks(), (Marks{{0, 5 * 512, MarkKind::Untried}, {5 * 512, 2 * 512, MarkKind::Unreadable},
                                 {7 * 512, 33 * 512, MarkKind::Untried}, {40 * 512, 512, MarkKind::Unreadable},
                                 {41 * 512, 0x10000 - 41 * 512, MarkKind::Untried}}));
    }
};

QTEST_MAIN(TestRescueMaps)
#include "tst_rescue_maps.moc"
