// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>
#include <climits>
#include <limits>

#include "core/document/progress_scale.h"

// Checks how a 64-bit position and maximum are fitted into the int range of a progress bar. Maxima
// up to INT_MAX pass through unchanged, larger ones become the fixed ScaledRange with the position
// scaled in proportion, and a position beyond the maximum counts as the maximum.
class TestProgressScale : public QObject
{
    Q_OBJECT
private slots:
    void scale_data()
    {
        QTest::addColumn<quint64>("maximum");
        QTest::addColumn<quint64>("position");
        QTest::addColumn<int>("barMaximum");
        QTest::addColumn<int>("barValue");
        const quint64 intMax = quint64(INT_MAX);
        const int scaled = ProgressScale::ScaledRange;
        const quint64 top = std::numeric_limits<quint64>::max();
        QTest::newRow("empty") << quint64(0) << quint64(0) << 0 << 0;
        QTest::newRow("sectors as they are") << quint64(1000) << quint64(500) << 1000 << 500;
        QTest::newRow("int range end") << intMax << intMax << INT_MAX << INT_MAX;
        // The smallest maximum that no longer fits an int, so scaling starts here.
        QTest::newRow("one beyond int") << intMax + 1 << intMax + 1 << scaled << scaled;
        QTest::newRow("half of 2^40") << (quint64(1) << 40) << (quint64(1) << 39) << scaled << scaled / 2;
        QTest::newRow("quarter of 2^63") << (quint64(1) << 63) << (quint64(1) << 61) << scaled << scaled / 4;
        // Multiplying this position by the range in 64 bits would overflow, yet the bar must be
        // exactly full.
        QTest::newRow("full 64 bits") << top << top << scaled << scaled;
        QTest::newRow("start of a large range") << (quint64(1) << 40) << quint64(0) << scaled << 0;
        QTest::newRow("beyond the maximum is the maximum") << quint64(1000) << quint64(5000) << 1000 << 1000;
        QTest::newRow("beyond a scaled maximum") << (quint64(1) << 40) << top << scaled << scaled;
    }
    void scale()
    {
        QFETCH(quint64, maximum);
        QFETCH(quint64, position);
        QFETCH(int, barMaximum);
        QFETCH(int, barValue);
        QCOMPARE(ProgressScale::barMaximum(maximum), barMaximum);
        // Position comes first here, while the rows list the maximum first.
        QCOMPARE(ProgressScale::barValue(position, maximum), barValue);
    }
};

QTEST_APPLESS_MAIN(TestProgressScale)
#include "tst_progress_scale.moc"
