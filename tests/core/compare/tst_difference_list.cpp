// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include "core/compare/difference_list.h"

using Ranges = QList<QPair<qint64, qint64>>;
// Tests DifferenceList with small lists written as offset and length pairs. The helpers build a
// list from such pairs and turn it back into pairs, so each test can state the whole expected
// content. The cases cover joining on append, the search for the next and previous range from a
// position, and the replacement of a span. The last range can be appended so that it never joins,
// which is how the bytes past a shorter end are modelled.
Q_DECLARE_METATYPE(Ranges)

namespace {

// Appends in the order given, so ranges should be ascending. With lastStandsAlone the final one is
// appended with Join::Never and keeps its own entry even when it touches the one before.
DifferenceList listOf(const Ranges &ranges, bool lastStandsAlone = false)
{
    DifferenceList list;
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        const bool alone = lastStandsAlone && i == ranges.size() - 1;
        list.append(ranges[i].first, ranges[i].second,
                    alone ? DifferenceList::Join::Never : DifferenceList::Join::Adjacent);
    }
    return list;
}

Ranges rangesOf(const DifferenceList &list)
{
    Ranges out;
    for (const DifferenceRange &r : list.ranges())
        out << qMakePair(r.offset, r.length);
    return out;
}

} // namespace

// The list of differing runs: runs that touch join, Next and Previous wrap, and an edit's
// span compared again replaces what the list held there.
class TestDifferenceList : public QObject
{
    Q_OBJECT
private slots:
    void appendJoinsTouchingRuns()
    {
        // The first run ends at 2, where the second starts, so they become 0 with length 5. Byte 5
        // is equal, and that one-byte gap keeps the run at 6 apart.
        QCOMPARE(rangesOf(listOf({{0, 2}, {2, 3}, {6, 1}})), (Ranges{{0, 5}, {6, 1}}));
        // The bytes past the shorter end stand alone even where they touch the last run.
        QCOMPARE(rangesOf(listOf({{0, 2}, {2, 3}}, true)), (Ranges{{0, 2}, {2, 3}}));
    }

    void nextAndPrevious_data()
    {
        // The expected values are indexes into the list, not offsets. Next is the first range
        // starting at or after the position, and previous is the last one starting before it; each
        // wraps at its end.
        QTest::addColumn<qint64>("at");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("previous");
        // Ranges at 10+5, 20+1, 30+2.
        QTest::newRow("before all") << qint64(0) << 0 << 2;
        // A range starting exactly here counts as next, not as previous, so previous wraps to
        // index 2.
        QTest::newRow("on a range's first byte") << qint64(10) << 0 << 2;
        // Only starts matter: from 12, inside 10 to 14, previous is that same range and next is
        // the one at 20.
        QTest::newRow("inside a range") << qint64(12) << 1 << 0;
        QTest::newRow("between") << qint64(16) << 1 << 0;
        QTest::newRow("on the last") << qint64(30) << 2 << 1;
        QTest::newRow("after all") << qint64(40) << 0 << 2;
    }
    void nextAndPrevious()
    {
        QFETCH(qint64, at);
        QFETCH(int, next);
        QFETCH(int, previous);
        const DifferenceList list = listOf({{10, 5}, {20, 1}, {30, 2}});
        QCOMPARE(list.next(at), std::optional<qsizetype>(next));
        QCOMPARE(list.previous(at), std::optional<qsizetype>(previous));
        // With no ranges there is nothing to wrap to, so the answer is empty rather than index 0.
        QCOMPARE(DifferenceList().next(at), std::nullopt);
    }

    void replaceSpan_data()
    {
        QTest::addColumn<Ranges>("before");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<Ranges>("runs");
        QTest::addColumn<Ranges>("after");
        const Ranges three{{10, 5}, {20, 1}, {30, 2}};
        QTest::newRow("a range made equal") << three << qint64(20) << qint64(1) << Ranges{} << Ranges{{10, 5}, {30, 2}};
        // The span covers 11 and 12 of a range over 10 to 14, so byte 10 and bytes 13 to 14 remain
        // as two ranges.
        QTest::newRow("part of a range made equal")
            << three << qint64(11) << qint64(2) << Ranges{} << Ranges{{10, 1}, {13, 2}, {20, 1}, {30, 2}};
        QTest::newRow("a new run between") << three << qint64(24) << qint64(3) << Ranges{{25, 1}}
                                           << Ranges{{10, 5}, {20, 1}, {25, 1}, {30, 2}};
        // The run fills 15 to 19 and touches both sides, so 5 + 5 + 1 bytes become one range of 11
        // from offset 10.
        QTest::newRow("a run that joins both neighbours")
            << three << qint64(15) << qint64(5) << Ranges{{15, 5}} << Ranges{{10, 11}, {30, 2}};
        QTest::newRow("everything equal") << three << qint64(0) << qint64(100) << Ranges{} << Ranges{};
        // The span is 12 to 30. It trims the first range to 10 and 11, removes the one at 20, and
        // leaves only byte 31 of the last. The new run at 14 joins nothing, as 12 and 13 are now
        // equal.
        QTest::newRow("a span over several") << three << qint64(12) << qint64(19) << Ranges{{14, 2}}
                                             << Ranges{{10, 2}, {14, 2}, {31, 1}};
    }
    void replaceSpan()
    {
        QFETCH(Ranges, before);
        QFETCH(qint64, offset);
        QFETCH(qint64, length);
        QFETCH(Ranges, runs);
        QFETCH(Ranges, after);
        DifferenceList list = listOf(before);
        std::vector<DifferenceRange> found;
        for (const auto &[o, n] : runs)
            found.push_back({o, n});
        list.replaceSpan(offset, length, found);
        QCOMPARE(rangesOf(list), after);
    }

    // A span that ends where the bytes past the shorter end begin leaves them alone.
    void replaceSpanKeepsTheTailApart()
    {
        DifferenceList list = listOf({{10, 5}, {20, 4}}, true);
        // The new run ends at 20, where the last range begins. An ordinary neighbour would join
        // into 18 with length 6; this one must stay 20 with length 4.
        list.replaceSpan(18, 2, {{18, 2}});
        QCOMPARE(rangesOf(list), (Ranges{{10, 5}, {18, 2}, {20, 4}}));
    }
};

QTEST_GUILESS_MAIN(TestDifferenceList)
#include "tst_difference_list.moc"
