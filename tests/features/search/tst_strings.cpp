// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include "app/tform1.h"
#include "features/search/strings_panel.h"
#include "support/app_fixture.h"
#include "support/gui_helpers.h"
#include "support/gui_test_case.h"
#include "support/strings_listing.h"
#include "support/system_tool.h"

// Tools > Strings on a copy of one of the machine's programs lists what binutils'
// strings lists, offsets and texts; a row shows its run selected; the selection alone
// can be listed.
class TestStrings : public GuiTestCase
{
    Q_OBJECT
private:
    StringsPanel *panel() const { return form->findChild<StringsPanel *>(QStringLiteral("stringsPanel")); }

    // Cuts each listed run out of the given bytes by the model's offset and length, so the bytes
    // must be exactly what the open document holds.
    QList<QPair<qint64, QByteArray>> rows(const QByteArray &bytes) const
    {
        QList<QPair<qint64, QByteArray>> list;
        for (qint64 r = 0; r < panel()->model().count(); ++r) {
            QByteArray text = bytes.mid(panel()->model().offsetAt(r), panel()->model().lengthAt(r));
            // Lengths count bytes, and UTF-16LE spends two on a character, so the low byte of each
            // pair is kept to match the tool's listing: 57 00 6F 00 becomes "Wo".
            if (panel()->stringsEncoding->currentIndex() == 1) {
                QByteArray low;
                for (qsizetype i = 0; i < text.size(); i += 2)
                    low += text[i];
                text = low;
            }
            list.append({panel()->model().offsetAt(r), text});
        }
        return list;
    }

    // The -a option scans the whole file and -t d prints decimal offsets. A failed run gives an
    // empty list, which the caller's size check turns into a test failure.
    static QList<QPair<qint64, QByteArray>> stringsOf(const QString &file, const QStringList &options)
    {
        const ToolRun run = runSystemTool(QStringLiteral("strings"),
                                          QStringList{QStringLiteral("-a"), QStringLiteral("-t"), QStringLiteral("d")}
                                              + options + QStringList{file});
        return run.succeeded() ? stringsListing(run.out) : StringsListing();
    }

private slots:
    // Qt Test runs this before each data row too, not just once per test function.
    void init()
    {
        resetView(form, 888, 554);
        app->services.reset();
    }

    void listsWhatStringsLists_data()
    {
        // The encoding is the index in the panel's combo box, 0 for ASCII and 1 for UTF-16LE; the
        // minimum goes to both the panel and the tool.
        QTest::addColumn<int>("encoding");
        QTest::addColumn<int>("minimum");
        QTest::newRow("ASCII, 4") << 0 << 4;
        QTest::newRow("ASCII, 10") << 0 << 10;
        QTest::newRow("UTF-16LE, 4") << 1 << 4;
    }
    void listsWhatStringsLists()
    {
        QFETCH(int, encoding);
        QFETCH(int, minimum);
        if (QStandardPaths::findExecutable(QStringLiteral("strings")).isEmpty())
            QSKIP("strings is not installed (Debian package binutils)");
        QFile program(QStringLiteral("/usr/bin/ls"));
        QVERIFY(program.open(QIODevice::ReadOnly));
        // With a few UTF-16LE words of its own (a program holds few), one out of step.
        const QByteArray bytes = program.readAll() + QByteArray("\x01W\0o\0r\0d\0s\0\x02\0", 14)
            + QByteArray("\x05o\0d\0d\0 \0o\0n\0e\0", 15);
        const QString path = app->openDocument(QStringLiteral("ls copy"), bytes);
        // The settings come before the trigger, because the action itself makes the listing that
        // is compared below.
        panel()->stringsMinimum->setValue(minimum);
        panel()->stringsEncoding->setCurrentIndex(encoding);
        panel()->stringsSelection->setChecked(false);
        form->findChild<QAction *>(QStringLiteral("stringsm"))->trigger();
        QVERIFY(panel()->isVisible());
        QStringList options{QStringLiteral("-n"), QString::number(minimum)};
        if (encoding == 1)
            options << QStringLiteral("-el");
        const auto expected = stringsOf(path, options);
        // Keeps two empty lists from passing as equal, and makes the row chosen below at least 1,
        // so never the first.
        QVERIFY(expected.size() >= 2);
        QCOMPARE(rows(bytes), expected);
        QCOMPARE(panel()->windowTitle(), QStringLiteral("Strings: %1").arg(expected.size()));
        // A row shows its run selected.
        const int row = int(expected.size() / 2);
        panel()->list()->setCurrentIndex(panel()->model().index(row, 0));
        QCOMPARE(form->viewState().caretOffset, expected[row].first);
        // The length is compared in bytes, not characters: a five-letter UTF-16LE word selects 10.
        QCOMPARE(form->viewState().selectionLength, panel()->model().lengthAt(row));
        QCOMPARE(panel()->model().data(panel()->model().index(row, 2), Qt::DisplayRole).toString(),
                 QString::fromLatin1(expected[row].second));
    }

    // Only the selection: a run cut by the selection's end is listed up to it.
    void onlyTheSelection()
    {
        app->openDocument(QStringLiteral("words.bin"), QByteArray("\x01hello world\x02second run\x03", 25));
        // Offsets 3 to 18 are selected, which cuts the first run at its start and the second at
        // its end.
        form->pageView().showSelected(0, 3, 16); // "llo world\x02second"
        panel()->stringsMinimum->setValue(4);
        panel()->stringsEncoding->setCurrentIndex(0);
        panel()->stringsSelection->setChecked(true);
        QTest::mouseClick(panel()->stringsRun, Qt::LeftButton);
        QCOMPARE(panel()->model().count(), qint64(2));
        // Offsets count from the start of the document, not of the selection: "llo world" is 9
        // bytes at 3, the separator is at 12, and "second" is 6 bytes at 13.
        QCOMPARE(panel()->model().offsetAt(0), qint64(3));
        QCOMPARE(panel()->model().lengthAt(0), qint64(9));
        QCOMPARE(panel()->model().offsetAt(1), qint64(13));
        QCOMPARE(panel()->model().lengthAt(1), qint64(6));
        // The form outlives a single test, so the box would otherwise stay checked; a failed
        // comparison above returns before this line.
        panel()->stringsSelection->setChecked(false);
    }
};

QTEST_MAIN(TestStrings)
#include "tst_strings.moc"
