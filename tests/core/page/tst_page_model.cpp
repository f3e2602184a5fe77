// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include "core/page/page_model.h"

// Checks the paging arithmetic of PageModel: scroll maximums for files and devices, how many bytes
// a page shows, whether a write touches it, and where caret and page land after a jump. Each slot
// ending in _data fills a table, and Qt Test runs the slot of the matching name once per row.
// Values are streamed in the order of the addColumn calls and fetched by column name. No object is
// created and everything is passed as an argument, so the cases share no state. The metatype
// declaration lets Jump values sit in a table column.
Q_DECLARE_METATYPE(PageModel::Jump)

class TestPageModel : public QObject
{
    Q_OBJECT
private slots:
    // Expects rows minus a page, counting a partly filled last row: 1000 bytes in rows of 16 need
    // 63 rows, and 63 - 20 = 43. Maximized adds one step only when the last row is short, so 1000
    // bytes give 44 while 640 bytes, exactly 40 rows, stay at 20.
    void fileScrollMaximum_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("bytesPerRow");
        QTest::addColumn<int>("rowsPerPage");
        QTest::addColumn<bool>("pageShown");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<qint64>("maximum");
        // 16 bytes a row, 20 rows: a page of 320 bytes.
        QTest::newRow("empty file") << qint64(0) << 16 << 20 << false << false << qint64(0);
        QTest::newRow("no page shown") << qint64(1000) << 16 << 20 << false << false << qint64(0);
        QTest::newRow("exactly a page") << qint64(320) << 16 << 20 << true << false << qint64(0);
        // Byte 321 opens a 21st row, and 21 - 20 leaves one step.
        QTest::newRow("one byte more than a page") << qint64(321) << 16 << 20 << true << false << qint64(1);
        QTest::newRow("multiple of a row") << qint64(640) << 16 << 20 << true << false << qint64(20);
        QTest::newRow("short last row") << qint64(1000) << 16 << 20 << true << false << qint64(43);
        QTest::newRow("short last row, maximized") << qint64(1000) << 16 << 20 << true << true << qint64(44);
        QTest::newRow("full last row, maximized") << qint64(640) << 16 << 20 << true << true << qint64(20);
        // The size does not fit in 32 bits, so narrowing it to int on the way would show here. The
        // LL suffix keeps the shift itself in 64 bits.
        QTest::newRow("beyond 4 GiB") << qint64(5LL << 30) << 16 << 20 << true << false
                                      << qint64((5LL << 30) / 16 - 20);
    }
    void fileScrollMaximum()
    {
        QFETCH(qint64, size);
        QFETCH(int, bytesPerRow);
        QFETCH(int, rowsPerPage);
        QFETCH(bool, pageShown);
        QFETCH(bool, maximized);
        QFETCH(qint64, maximum);
        QCOMPARE(PageModel::fileScrollMaximum(size, bytesPerRow, rowsPerPage, pageShown, maximized),
                 maximum);
    }

    // The maximum right after an open: rows minus a page, counting a short last row.
    void openScrollMaximum_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("maximum");
        QTest::newRow("320") << qint64(320) << qint64(0);
        QTest::newRow("330") << qint64(330) << qint64(1);
        QTest::newRow("1000") << qint64(1000) << qint64(43);
        // Zero rows minus a page would be -20; the maximum is held at 0.
        QTest::newRow("0") << qint64(0) << qint64(0);
    }
    void openScrollMaximum()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, maximum);
        QCOMPARE(PageModel::openScrollMaximum(size, 16, 20), maximum);
    }

    // A sector taller than the page gets one step more than rows minus a page: 512 / 16 = 32 rows,
    // and 32 - 20 + 1 = 13. A sector that fits gives 0, so the maximum goes from 0 straight to 2
    // when the page loses one row.
    void deviceScrollMaximum_data()
    {
        QTest::addColumn<int>("sectorSize");
        QTest::addColumn<int>("bytesPerRow");
        QTest::addColumn<int>("rowsPerPage");
        QTest::addColumn<qint64>("maximum");
        QTest::newRow("512 at 16 x 20: 32 rows") << 512 << 16 << 20 << qint64(13);
        QTest::newRow("sector fits the page") << 512 << 16 << 32 << qint64(0);
        QTest::newRow("one row more than the page") << 512 << 16 << 31 << qint64(2);
        QTest::newRow("two rows more") << 512 << 16 << 30 << qint64(3);
    }
    void deviceScrollMaximum()
    {
        QFETCH(int, sectorSize);
        QFETCH(int, bytesPerRow);
        QFETCH(int, rowsPerPage);
        QFETCH(qint64, maximum);
        QCOMPARE(PageModel::deviceScrollMaximum(sectorSize, bytesPerRow, rowsPerPage), maximum);
    }

    // The arguments are the size, the offset of the page's first byte and the page's capacity. The
    // count is the smaller of the capacity and what is left: 321 - 16 = 305. An offset past the
    // end gives 0, not 100 - 200 = -100.
    void shownCount()
    {
        QCOMPARE(PageModel::shownCount(1000, 0, 320), qint64(320));
        QCOMPARE(PageModel::shownCount(321, 16, 320), qint64(305));
        QCOMPARE(PageModel::shownCount(321, 320, 320), qint64(1));
        QCOMPARE(PageModel::shownCount(0, 0, 320), qint64(0));
        QCOMPARE(PageModel::shownCount(100, 200, 320), qint64(0));
    }

    // The first visible row that keeps a byte in view: the preferred row while the byte's
    // row is among its rows, else the nearest row that shows it. 10 bytes a row, 5 rows a
    // page, scroll maximum 16.
    // Bytes written redraw the page only where they touch the bytes it shows.
    void changeTouchesPage_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<bool>("touches");
        // The page shows the 100 bytes from offset 200.
        QTest::newRow("ends before the page") << qint64(150) << qint64(50) << false;
        // The end of a range is exclusive: 150 + 50 stops at 200 and misses the page, while 150 +
        // 51 covers byte 200.
        QTest::newRow("ends on the page's first byte") << qint64(150) << qint64(51) << true;
        QTest::newRow("inside") << qint64(250) << qint64(1) << true;
        QTest::newRow("the page's last byte") << qint64(299) << qint64(1) << true;
        QTest::newRow("after the page") << qint64(300) << qint64(10) << false;
        QTest::newRow("spans the page") << qint64(0) << qint64(1000) << true;
        // The offset lies inside the page, but no byte changes, so position alone must not count
        // as a touch.
        QTest::newRow("nothing written") << qint64(250) << qint64(0) << false;
    }
    void changeTouchesPage()
    {
        QFETCH(qint64, offset);
        QFETCH(qint64, length);
        QFETCH(bool, touches);
        QCOMPARE(PageModel::changeTouchesPage(offset, length, 200, 100), touches);
        QVERIFY(!PageModel::changeTouchesPage(offset, length, 200, 0)); // a page that shows nothing
    }

    // A page from row 3 shows rows 3 to 7, bytes 30 to 79. Byte 12 is on row 1, above it, so the
    // page starts there. Byte 95 is on row 9, below it, so the page moves just far enough to make
    // that its last row: 9 - 5 + 1 = 5.
    void rowShowing_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("preferred");
        QTest::addColumn<qint64>("row");
        QTest::newRow("on the page") << qint64(55) << qint64(3) << qint64(3);
        QTest::newRow("on the last row") << qint64(79) << qint64(3) << qint64(3);
        QTest::newRow("above") << qint64(12) << qint64(3) << qint64(1);
        QTest::newRow("below") << qint64(95) << qint64(3) << qint64(5);
        QTest::newRow("near the end") << qint64(202) << qint64(3) << qint64(16);
        // Rows -2 to 2 would include the row of byte 0, so the preferred row has to be limited to
        // 0 as well.
        QTest::newRow("preferred beyond the ends") << qint64(0) << qint64(-2) << qint64(0);
    }
    void rowShowing()
    {
        QFETCH(qint64, offset);
        QFETCH(qint64, preferred);
        QFETCH(qint64, row);
        QCOMPARE(PageModel::rowShowing(offset, preferred, 10, 5, 16), row);
    }

    // Page keys and the ends of the document, in a document of 203 bytes in rows of 10, a
    // page of 5 rows (scroll maximum 16).
    void jumps_data()
    {
        QTest::addColumn<PageModel::Jump>("kind");
        QTest::addColumn<qint64>("caret");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<bool>("extending");
        QTest::addColumn<qint64>("newCaret");
        QTest::addColumn<qint64>("newPosition");
        using J = PageModel::Jump;
        // Caret and page both move by five rows of ten bytes: 23 + 50 = 73 and 0 + 5 = 5.
        QTest::newRow("page down") << J::PageDown << qint64(23) << qint64(0) << false << qint64(73) << qint64(5);
        // 183 + 50 = 233 is past the end, so the caret stops at 203, one after the last byte; 14 +
        // 5 = 19 is held at 16.
        QTest::newRow("page down to after the last byte") << J::PageDown << qint64(183) << qint64(14) << false
                                                          << qint64(203) << qint64(16);
        // Row 20 is the last one, so the caret keeps its place instead of going on to 203.
        QTest::newRow("page down on the last row") << J::PageDown << qint64(201) << qint64(16) << false
                                                   << qint64(201) << qint64(16);
        // The caret moves from its own row, not from the visible ones, and lands on row 7. A page
        // from 10 + 5 = 15 would not show that row, so the page goes back to start at 7.
        QTest::newRow("page down, caret scrolled away") << J::PageDown << qint64(23) << qint64(10) << false
                                                        << qint64(73) << qint64(7);
        QTest::newRow("page up") << J::PageUp << qint64(73) << qint64(5) << false << qint64(23) << qint64(0);
        // Byte 27 is in column 7 of row 2. With fewer than five rows above it, the caret goes to
        // row 0 and keeps its column.
        QTest::newRow("page up to the first row") << J::PageUp << qint64(27) << qint64(2) << false
                                                  << qint64(7) << qint64(0);
        QTest::newRow("first byte") << J::DocumentStart << qint64(150) << qint64(12) << false << qint64(0) << qint64(0);
        QTest::newRow("last byte") << J::DocumentEnd << qint64(15) << qint64(0) << false << qint64(202) << qint64(16);
        // Extending ends at 203, one past the last byte, where the plain jump stops on byte 202.
        // Both are on row 20, hence the same position.
        QTest::newRow("last byte, extending") << J::DocumentEnd << qint64(15) << qint64(0) << true
                                              << qint64(203) << qint64(16);
    }
    void jumps()
    {
        QFETCH(PageModel::Jump, kind);
        QFETCH(qint64, caret);
        QFETCH(qint64, position);
        QFETCH(bool, extending);
        QFETCH(qint64, newCaret);
        QFETCH(qint64, newPosition);
        // The fixed arguments depend on each other: 203 bytes in rows of 10 need 21 rows, and 21 -
        // 5 gives the scroll maximum 16. Changing one means changing the others and the table.
        const PageModel::Move move = PageModel::jump(kind, caret, position, 10, 5, 203, 16, extending);
        QCOMPARE(move.caret, newCaret);
        QCOMPARE(move.position, newPosition);
    }
};

QTEST_APPLESS_MAIN(TestPageModel)
#include "tst_page_model.moc"
