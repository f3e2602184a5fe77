// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include "core/page/layout.h"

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
        QCOMPARE(wide.bytesPerRow, (888 - 18 - 130) / 4 / 9);
        QCOMPARE(wide.livritiLeft + 17, normal.livritiLeft + 17);
    }

    // From the smallest window up, every toolbar control stays whole inside the window,
    // above the headers and clear of the logo, the view boxes and each other. Only the two
    // web links (also in the menus) may be hidden; while they show, the goto box has the
    // width it wants, and it never gets narrower than designed. While a device fills the
    // view boxes' row with its sector controls (and the goto group is disabled), the goto
    // group may be hidden too, but skip-zero stays.
    void toolbarFitsEveryWidth_data()
    {
        const QStringList webLinks = {QStringLiteral("facebookb"), QStringLiteral("donacionb")};
        const QStringList gotoGroup = {QStringLiteral("ngalartposhtb"), QStringLiteral("shkotetek"),
                                       QStringLiteral("ngagjysaposhtb"), QStringLiteral("ngagjysanaltb"),
                                       QStringLiteral("ngaposhtlartb")};
        QTest::addColumn<int>("gotoBoxWidth");
        QTest::addColumn<int>("upperRowTaken");
        QTest::addColumn<QStringList>("mayHide");
        QTest::newRow("designed boxes") << 56 << 176 << webLinks;
        QTest::newRow("room for 16 digits") << 120 << 203 << webLinks;
        QTest::newRow("large font") << 150 << 230 << webLinks;
        QTest::newRow("a device's sector row") << 120 << 704 << webLinks + gotoGroup;
    }
    void toolbarFitsEveryWidth()
    {
        QFETCH(int, gotoBoxWidth);
        QFETCH(int, upperRowTaken);
        QFETCH(QStringList, mayHide);
        const QRect logo(0, 2, 64, 64);
        const QRect taken(0, 0, upperRowTaken, 28);
        for (int width = Layout::MinimumWidth; width <= 1300; ++width) {
            const QString at = QStringLiteral("window width %1").arg(width);
            const QRect toolbarArea(0, 0, width - Layout::FrameWidth, Layout::HeaderTop);
            const QList<ToolbarPlace> places = computeToolbar(width, gotoBoxWidth, upperRowTaken);
            QCOMPARE(places.size(), 18);
            bool webShown = true;
            for (const ToolbarPlace &place : places) {
                const QString what = at + QLatin1Char(' ') + place.name;
                if (!place.shown) {
                    QVERIFY2(mayHide.contains(place.name), qPrintable(what));
                    if (place.name == QLatin1String("facebookb") || place.name == QLatin1String("donacionb"))
                        webShown = false;
                    continue;
                }
                QVERIFY2(toolbarArea.contains(place.rect), qPrintable(what));
                QVERIFY2(!place.rect.intersects(logo) && !place.rect.intersects(taken), qPrintable(what));
                for (const ToolbarPlace &other : places) {
                    QVERIFY2(&other == &place || !other.shown || !other.rect.intersects(place.rect),
                             qPrintable(what + QLatin1String(" and ") + other.name));
                }
            }
            const ToolbarPlace &box = places[11];
            QCOMPARE(box.name, QStringLiteral("shkotetek"));
            QVERIFY2(box.rect.width() >= 56, qPrintable(at));
            if (webShown)
                QVERIFY2(box.rect.width() == gotoBoxWidth, qPrintable(at));
        }
    }

    // A window wide enough keeps the designed row, the buttons after the goto box moved
    // right as far as it is wider than designed; a narrower one first closes the gaps; the
    // smallest moves the goto group up beside the view boxes, narrows the box and hides the
    // web links.
    void toolbarRows_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QRect>("open");
        QTest::addColumn<QRect>("gotoBox");
        QTest::addColumn<QRect>("skipZero");
        QTest::addColumn<bool>("webLinksShown");
        QTest::newRow("wide") << 1000 << QRect(64, 30, 28, 28) << QRect(522, 36, 120, 21)
                              << QRect(702 + 64, 30, 28, 28) << true;
        QTest::newRow("designed window") << 888 << QRect(64, 30, 28, 28) << QRect(510, 36, 120, 21)
                                         << QRect(751, 30, 28, 28) << true;
        QTest::newRow("half") << 600 << QRect(64, 30, 28, 28) << QRect(243, 6, 120, 21)
                              << QRect(400, 30, 28, 28) << true;
        QTest::newRow("smallest") << Layout::MinimumWidth << QRect(64, 30, 28, 28)
                                  << QRect(243, 6, 96, 21) << QRect(400, 30, 28, 28) << false;
    }
    void toolbarRows()
    {
        QFETCH(int, width);
        QFETCH(QRect, open);
        QFETCH(QRect, gotoBox);
        QFETCH(QRect, skipZero);
        QFETCH(bool, webLinksShown);
        const QList<ToolbarPlace> places = computeToolbar(width, 120, 203);
        auto place = [&](const char *name) {
            for (const ToolbarPlace &p : places) {
                if (p.name == QLatin1String(name))
                    return p;
            }
            return ToolbarPlace{};
        };
        QCOMPARE(place("qeleskedarb").rect, open);
        QCOMPARE(place("shkotetek").rect, gotoBox);
        QCOMPARE(place("kalozerob").rect, skipZero);
        QCOMPARE(place("facebookb").shown, webLinksShown);
        QCOMPARE(place("donacionb").shown, webLinksShown);
    }
};

QTEST_APPLESS_MAIN(TestLayout)
#include "tst_layout.moc"
