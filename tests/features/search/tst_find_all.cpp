// SPDX-License-Identifier: GPL-3.0-or-later
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QAction>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <functional>
#include <memory>

#include "app/tform1.h"
#include "core/search/search_engine.h"
#include "features/search/pattern_edit.h"
#include "features/search/results_panel.h"
#include "features/search/tform2.h"
#include "support/cancel_on_show.h"
#include "support/app_fixture.h"
#include "support/file_helpers.h"
#include "support/form1_controls.h"
#include "support/gui_helpers.h"
#include "support/gui_test_case.h"
#include "support/loop_device.h"
#include "view/pane_edit.h"
#include "view/tform6.h"

namespace {

// Every offset of pattern in bytes, overlapping ones included, found one offset at a
// time; "??" in the hex stands for any byte.
QList<qint64> plainScan(const QByteArray &bytes, const QString &hex)
{
    QList<int> given; // -1 for a wildcard
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2)
        given << (hex.mid(i, 2) == QLatin1String("??") ? -1 : hex.mid(i, 2).toInt(nullptr, 16));
    QList<qint64> hits;
    for (qint64 i = 0; i + given.size() <= bytes.size(); ++i) {
        bool all = true;
        for (qsizetype k = 0; k < given.size() && all; ++k)
            all = given[k] < 0 || uchar(bytes[i + k]) == given[k];
        if (all)
            hits << i;
    }
    return hits;
}

QList<qint64> rowsOf(ResultsPanel *panel)
{
    QList<qint64> rows;
    for (qint64 r = 0; r < panel->model().count(); ++r)
        rows << panel->model().offsetAt(r);
    return rows;
}

} // namespace

// Find All through the Find window on real files and a real loop device: the panel lists
// exactly the offsets a plain scan finds, a row shows its match, the list is exported, and
// Cancel or a failed read keeps what was found.
class TestFindAll : public GuiTestCase
{
    Q_OBJECT
private:
    static constexpr int W = 21;
    QString path;
    std::unique_ptr<LoopDevice> loop;

    TForm2 *finder() const { return app->windows->form2.get(); }
    ResultsPanel *panel() const { return form->findChild<ResultsPanel *>(QStringLiteral("findAllPanel")); }

    void findAll(const QString &hex)
    {
        mainKey(form, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(finder()->isVisible());
        chooseFromList(finder()->ndryshimic, QStringLiteral("Hex"));
        finder()->hextek->clear();
        QTest::keyClicks(finder()->hextek, hex);
        QVERIFY(finder()->findAllButton->isEnabled());
        QTest::mouseClick(finder()->findAllButton, Qt::LeftButton);
    }

    // Random bytes with the pattern planted at the ends of the scan's chunks and reads and
    // at random places.
    static QByteArray plantedDocument(qint64 size, const QByteArray &planted, quint32 seed)
    {
        QRandomGenerator random(seed);
        QByteArray bytes(size, '\0');
        for (char &c : bytes)
            c = char(random.bounded(0, 256));
        QList<qint64> at{0, SearchEngine::ReadLength - 1, SearchEngine::FileChunkLength - 2, size - planted.size()};
        for (int i = 0; i < 300; ++i)
            at << random.bounded(qint64(0), size - planted.size());
        for (const qint64 i : at) {
            if (i >= 0 && i + planted.size() <= size)
                std::memcpy(bytes.data() + i, planted.constData(), size_t(planted.size()));
        }
        return bytes;
    }


private slots:
    void init()
    {
        finder()->hide();
        finder()->progressDelay = 500;
        form->setModifiedMarker(QByteArray());
        resetView(form, 888, 554);
        app->services.reset();
    }

    void listsEveryOccurrence_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QByteArray>("planted");
        QTest::newRow("zip headers") << "504b0304" << QByteArray("PK\x03\x04");
        QTest::newRow("wildcards") << "4d5a????5045" << QByteArray("MZ\x90\x00PE", 6);
        QTest::newRow("overlapping") << "e7e7" << QByteArray("\xe7\xe7\xe7");
    }
    void listsEveryOccurrence()
    {
        QFETCH(QString, hex);
        QFETCH(QByteArray, planted);
        const QByteArray bytes = plantedDocument(SearchEngine::FileChunkLength + 70000, planted, 11);
        path = app->openDocument(QStringLiteral("all.bin"), bytes);
        findAll(hex);
        const QList<qint64> expected = plainScan(bytes, hex);
        QVERIFY(expected.size() > 300);
        QVERIFY(panel()->isVisible());
        QCOMPARE(rowsOf(panel()), expected);
        QCOMPARE(panel()->windowTitle(), QStringLiteral("Find All: %1").arg(expected.size()));
        QVERIFY(app->services.messages.isEmpty());

        // A row shows its match selected; the page marks the hits.
        const int row = int(expected.size() / 2);
        panel()->list()->setCurrentIndex(panel()->model().index(row, 0));
        QCOMPARE(form->viewState().caretOffset, expected[row]);
        QCOMPARE(form->viewState().selectionLength, qint64(hex.size() / 2));
        QCOMPARE(panel()->model().data(panel()->model().index(row, 0), Qt::DisplayRole).toString(),
                 QStringLiteral("%1").arg(expected[row], 8, 16, QLatin1Char('0')));
        const QList<ByteMark> marks = form->session().marks().marksIn(expected[row], 1);
        QVERIFY(marks.contains(ByteMark{expected[row], 1, MarkKind::Hit}));
        // Enter goes there: the panes take the keyboard.
        panel()->list()->setFocus();
        QTest::keyClick(panel()->list(), Qt::Key_Return);
        QCOMPARE(form->viewState().caretOffset, expected[row]);
        QVERIFY(form->focusWidget() == teksti(form) || form->focusWidget() == hextek(form));
    }

    // Export writes offset, length and the bytes of every hit.
    void exportsCsv()
    {
        path = app->openDocument(QStringLiteral("export.bin"), QByteArray("-PK\x03\x04--PK\x03\x04", 12));
        findAll(QStringLiteral("504b03??"));
        QCOMPARE(rowsOf(panel()), (QList<qint64>{1, 7}));
        const QString csv = app->dir.filePath(QStringLiteral("hits.csv"));
        app->services.saveAnswers << csv;
        QVERIFY(panel()->exportButton()->isEnabled());
        QTest::mouseClick(panel()->exportButton(), Qt::LeftButton);
        QCOMPARE(AppFixture::readFile(csv), QByteArray("offset,length,hex\n1,4,504b0304\n7,4,504b0304\n"));
        QVERIFY(app->services.messages.isEmpty());
    }

    // The panel speaks the language put in force at once: its title and its headings.
    void followsTheLanguage()
    {
        path = app->openDocument(QStringLiteral("language.bin"), QByteArray("-PK\x03\x04--PK\x03\x04", 12));
        findAll(QStringLiteral("504b03??"));
        QCOMPARE(panel()->windowTitle(), QStringLiteral("Find All: 2"));
        form->findChild<QAction *>(QStringLiteral("German1"))->trigger();
        QCOMPARE(panel()->windowTitle(), QStringLiteral("Alle suchen: 2"));
        QCOMPARE(panel()->model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Position"));
        form->findChild<QAction *>(QStringLiteral("English1"))->trigger();
        QCOMPARE(panel()->windowTitle(), QStringLiteral("Find All: 2"));
    }

    // Cancel keeps the hits of the chunks done, in order, and the title says the list is
    // incomplete.
    void cancelKeepsThePartialList()
    {
        QByteArray bytes(3 * SearchEngine::FileChunkLength, 'x');
        for (qint64 i = 10; i < bytes.size(); i += 1000)
            bytes[i] = 'A';
        path = app->openDocument(QStringLiteral("long.bin"), bytes);
        finder()->progressDelay = 0;
        QVERIFY(cancelledOnceShown(app->windows->form6.get(), [this] { findAll(QStringLiteral("41")); }));
        const QList<qint64> rows = rowsOf(panel());
        const QList<qint64> all = plainScan(bytes, QStringLiteral("41"));
        QVERIFY(!rows.isEmpty());
        QVERIFY(rows.size() < all.size());
        QCOMPARE(rows, all.mid(0, rows.size()));
        QCOMPARE(panel()->windowTitle(), QStringLiteral("Find All: %1 (incomplete)").arg(rows.size()));
        QVERIFY(app->services.messages.isEmpty());
    }

    // A read that fails ends the scan with the reporter's sentence.
    void readFailureIsReported()
    {
        path = app->openDocument(QStringLiteral("broken.bin"), QByteArray("AAAA"));
        const QString copy = path + QStringLiteral(".temp");
        QVERIFY(reopenAs(descriptorOpenOn(copy), copy, O_WRONLY));
        findAll(QStringLiteral("41"));
        QVERIFY(reopenAs(descriptorOpenOn(copy), copy, O_RDWR));
        QCOMPARE(app->services.messages.size(), 1);
        QVERIFY2(app->services.messages.first().text.startsWith(QStringLiteral("Cannot read ")),
                 qPrintable(app->services.messages.first().text));
        QCOMPARE(panel()->windowTitle(), QStringLiteral("Find All: 0 (incomplete)"));
    }

    // On a device every sector is searched, a hit across two sectors included; a row shows
    // its sector with the hit selected.
    void device()
    {
        constexpr qint64 Sector = 512;
        const qint64 sectors = 40000; // more than one chunk of the scan
        QList<QPair<qint64, QByteArray>> placed{{5 * Sector + 100, QByteArray("PK\x03\x04")},
                                                {9 * Sector + 510, QByteArray("PK\x03\x04")},
                                                {39999 * Sector + 508, QByteArray("PK\x03\x04")},
                                                {SearchEngine::FileChunkLength - 1, QByteArray("PK\x03\x04")}};
        const QString image = app->dir.filePath(QStringLiteral("device.img"));
        QVERIFY(writeSparseImage(image, sectors * Sector, placed));
        loop = std::make_unique<LoopDevice>();
        if (!loop->attach(image))
            QSKIP(qPrintable(loop->error));
        QVERIFY(form->openDevice(loop->name));
        findAll(QStringLiteral("504b0304"));
        QList<qint64> expected;
        for (const auto &p : placed)
            expected << p.first;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(rowsOf(panel()), expected);
        const int row = int(expected.indexOf(9 * Sector + 510));
        panel()->list()->setCurrentIndex(panel()->model().index(row, 0));
        QCOMPARE(Edit2(form)->text(), QStringLiteral("9"));
        QCOMPARE(form->viewState().caretOffset, qint64(510));
        QCOMPARE(form->viewState().selectionLength, qint64(2)); // the part in the sector
        // Another document takes the device's place (then it is detached): the list goes.
        app->services.reset();
        app->services.answers = {UserServices::Answer::No};
        app->services.openAnswers = {app->writeFile(QStringLiteral("plain.bin"), "plain")};
        QTest::mouseClick(qeleskedarb(form), Qt::LeftButton);
        loop.reset();
        QCOMPARE(panel()->model().count(), qint64(0));
    }
};

QTEST_MAIN(TestFindAll)
#include "tst_find_all.moc"
