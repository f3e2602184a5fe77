/*
 * Checks the scroll range and visible byte count that PageModel works out from plain numbers, with
 * no window or file involved. Qt Test runs each slot ending in _data first, then calls the slot of
 * the same name once per row, where QFETCH picks up that row's values by column name. Sizes are in
 * bytes and scroll maximums in rows.
 */
#include <QTest>

#include "app/page_model.h"

class TestPageModel : public QObject
{
    Q_OBJECT
private slots:
    void fileScrollMaximum_data()
    {
        // The type given here must match both the value streamed into each row and the later
        // QFETCH, hence the explicit qint64(...) around the literals.
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("bytesPerRow");
        QTest::addColumn<int>("rowsPerPage");
        QTest::addColumn<bool>("pageShown");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<qint64>("maximum");
        // 16 bytes a row, 20 rows: a page of 320 bytes.
        QTest::newRow("empty file") << qint64(0) << 16 << 20 << false << false << qint64(0);
        // 1000 bytes would need scrolling, but without a page shown the maximum stays 0.
        QTest::newRow("no page shown") << qint64(1000) << 16 << 20 << false << false << qint64(0);
        QTest::newRow("exactly a page") << qint64(320) << 16 << 20 << true << false << qint64(0);
        QTest::newRow("one byte more than a page") << qint64(321) << 16 << 20 << true << false << qint64(1);
        QTest::newRow("multiple of a row") << qint64(640) << 16 << 20 << true << false << qint64(20);
        QTest::newRow("short last row") << qint64(1000) << 16 << 20 << true << false << qint64(43);
        // 1000 bytes make 62 full rows and one of 8 bytes: 63 - 20 = 43, and maximized adds one.
        // The next row shows that a full last row gets no such extra.
        QTest::newRow("short last row, maximized") << qint64(1000) << 16 << 20 << true << true << qint64(44);
        QTest::newRow("full last row, maximized") << qint64(640) << 16 << 20 << true << true << qint64(20);
        // The LL suffix keeps the shift out of 32-bit int, which 5 GiB overflows.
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
        // No rows minus a page of 20 would be negative; the maximum stops at 0.
        QTest::newRow("0") << qint64(0) << qint64(0);
    }
    void openScrollMaximum()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, maximum);
        QCOMPARE(PageModel::openScrollMaximum(size, 16, 20), maximum);
    }

    void deviceScrollMaximum_data()
    {
        QTest::addColumn<int>("sectorSize");
        QTest::addColumn<int>("bytesPerRow");
        QTest::addColumn<int>("rowsPerPage");
        QTest::addColumn<qint64>("maximum");
        // 32 - 20 = 12 rows lie beyond the page, and the maximum is one more. Once the sector
        // fits, it drops straight to 0, so 1 never occurs in these rows.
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

    void shownCount()
    {
        QCOMPARE(PageModel::shownCount(1000, 0, 320), qint64(320));
        // What remains after the offset, 321 - 16 = 305, is less than the page of 320.
        QCOMPARE(PageModel::shownCount(321, 16, 320), qint64(305));
        QCOMPARE(PageModel::shownCount(321, 320, 320), qint64(1));
        QCOMPARE(PageModel::shownCount(0, 0, 320), qint64(0));
        // An offset past the end gives 0, not -100.
        QCOMPARE(PageModel::shownCount(100, 200, 320), qint64(0));
    }
};

// No application object is created, which suffices for static calls on numbers.
QTEST_APPLESS_MAIN(TestPageModel)
#include "tst_page_model.moc"
