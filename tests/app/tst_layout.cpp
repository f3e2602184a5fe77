/*
 * Checks computeLayout as plain arithmetic: a width, a height and a Base go in, and bytes per row,
 * rows per page and pane positions come out. The two data tables vary width and height separately,
 * while the fixed cases pin one window in full and the effect of a longer offset label. Each test
 * compares plain numbers and leaves nothing behind for the next.
 */
#include <QTest>

#include "app/layout.h"

class TestLayout : public QObject
{
    Q_OBJECT
private slots:
    void widths_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<Base>("base");
        QTest::addColumn<int>("budget");
        QTest::addColumn<int>("bytesPerRow");
        QTest::addColumn<int>("hextekWidth");
        // (888 - 130) / 4 = 189 and 189 / 9 = 21, both rounded down; the cell unit is then 9 * 21
        // - 1 = 188 and the pane 3 * 188 + 7 = 571.
        QTest::newRow("888 Hex") << 888 << Base::Hex << 189 << 21 << 571;
        QTest::newRow("888 Binary") << 888 << Base::Binary << 75 << 8 << 9 * 71 + 11;
        QTest::newRow("888 Decimal") << 888 << Base::Decimal << 151 << 16 << 4 * 143 + 7;
        QTest::newRow("narrowest Hex") << 455 << Base::Hex << 81 << 9 << 3 * 80 + 7;
        QTest::newRow("narrowest Binary") << 455 << Base::Binary << 32 << 3 << 9 * 26 + 11;
        QTest::newRow("very wide stops at 99") << 5000 << Base::Hex << 1217 << 99 << 3 * 890 + 7;
    }
    void widths()
    {
        QFETCH(int, width);
        QFETCH(Base, base);
        QFETCH(int, budget);
        QFETCH(int, bytesPerRow);
        QFETCH(int, hextekWidth);
        const Layout l = computeLayout(width, 554, base);
        QCOMPARE(l.columnBudget, budget);
        QCOMPARE(l.bytesPerRow, bytesPerRow);
        QCOMPARE(l.cellUnit, 9 * bytesPerRow - 1);
        QCOMPARE(l.hextekWidth, hextekWidth);
        QCOMPARE(l.tekstiWidth, width - hextekWidth - 118);
        QCOMPARE(l.tekstiLeft, hextekWidth + 84);
        // Whatever hextekWidth is, this sum comes to width - 35, for example 853 at 888.
        QCOMPARE(l.livritiLeft, hextekWidth + l.tekstiWidth + 83);
    }

    void designedWindow()
    {
        const Layout l = computeLayout(888, 554, Base::Hex);
        QCOMPARE(l.cellUnit, 188);
        QCOMPARE(l.hextekWidth, 571);
        QCOMPARE(l.tekstiWidth, 199);
        QCOMPARE(l.tekstiLeft, 655);
        QCOMPARE(l.livritiLeft, 853);
        QCOMPARE(l.paneHeight, 435);
        QCOMPARE(l.livritiHeight, 435); // as tall as the panes
        QCOMPARE(l.rowsPerPage, 23);
        QCOMPARE(l.pageSize, 21 * 23);
        QCOMPARE(l.offsetWidth, 84);
    }

    void heights_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("rowsPerPage");
        QTest::newRow("554") << 554 << 23;
        QTest::newRow("lowest") << 319 << 9;
        // 1682 / 17 rounds down to 98, less 2 gives 96. One pixel more makes 99, which is expected
        // without the subtraction, so 97 and 98 are skipped.
        QTest::newRow("just below 99 full rows") << 119 + 1682 << 96;
        QTest::newRow("tall stops at 99") << 119 + 1683 << 99;
        QTest::newRow("taller") << 3000 << 99;
    }
    void heights()
    {
        QFETCH(int, height);
        QFETCH(int, rowsPerPage);
        QCOMPARE(computeLayout(888, height, Base::Hex).rowsPerPage, rowsPerPage);
    }

    // A longer offset label widens the offset column and moves the panes right, keeping
    // the total width.
    void longOffsetLabels()
    {
        const Layout normal = computeLayout(888, 554, Base::Hex, 8);
        const Layout wide = computeLayout(888, 554, Base::Hex, 10);
        QCOMPARE(wide.offsetWidth, normal.offsetWidth + 18);
        QCOMPARE(wide.hextekLeft, normal.hextekLeft + 18);
        // Two more digits take 18 pixels: 740 / 4 = 185, and 185 / 9 = 20 bytes instead of 21.
        QCOMPARE(wide.bytesPerRow, (888 - 18 - 130) / 4 / 9);
        QCOMPARE(wide.livritiLeft + 17, normal.livritiLeft + 17);
    }
};

QTEST_APPLESS_MAIN(TestLayout)
#include "tst_layout.moc"
