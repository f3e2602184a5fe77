// SPDX-License-Identifier: GPL-3.0-or-later
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include "core/session/byte_marks.h"
#include "core/session/editor_session.h"
#include "features/overview/overview_strip.h"
#include "support/edit_test_support.h"
#include "support/form1_controls.h"

using namespace EditTest;

namespace {

constexpr qint64 Half = 256 * 1024;

class OneMark : public MarkSource
{
public:
    ByteMark mark;
    void marksIn(qint64 offset, qint64 length, QList<ByteMark> &out) const override
    {
        if (mark.offset < offset + length && mark.offset + mark.length > offset)
            out << mark;
    }
};

} // namespace

// The strip over the scroll bar shows the open file at a glance: text in its first half,
// zeros in its second; a byte typed among the zeros changes its slice; a click goes there;
// the tooltip names what a line holds and the marks on it.
class TestOverviewStrip : public GuiTestCase
{
    Q_OBJECT
private:
    OverviewStrip *strip() const { return form->findChild<OverviewStrip *>(QStringLiteral("overviewStrip")); }

    QString tooltipAt(int y)
    {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, QPoint(2, y), strip()->mapToGlobal(QPoint(2, y)));
        QCoreApplication::sendEvent(strip(), &help);
        return QToolTip::text();
    }

private slots:
    void showsTheFileAtAGlance()
    {
        QVERIFY(strip());
        strip()->startDelay = 0;
        QByteArray bytes;
        while (bytes.size() < Half)
            bytes += "Lorem ipsum dolor sit amet, consectetur adipiscing elit.\n";
        bytes.truncate(Half);
        bytes += QByteArray(Half, '\0');
        QSignalSpy done(strip(), &OverviewStrip::lookDone);
        app->openDocument(QStringLiteral("glance.bin"), bytes);
        QVERIFY(done.wait(10000));

        // Over the scroll bar, at its right edge.
        QVERIFY(strip()->isVisible());
        const QRect bar = livriti(form)->geometry();
        QVERIFY(bar.contains(strip()->geometry()));
        QCOMPARE(strip()->geometry().right(), bar.right());

        const std::vector<SliceClass> &slices = strip()->slices();
        QCOMPARE(slices.size(), std::size_t(1024)); // 512 KiB in slices of 512 bytes
        for (std::size_t i = 0; i < slices.size(); ++i)
            QCOMPARE(int(slices[i]), int(i < 512 ? SliceClass::Text : SliceClass::Zeros));

        // A byte typed among the zeros: its slice is binary data from then on.
        QVERIFY(form->session().write(Half + 5000, "\x07", 1).ok());
        QCOMPARE(int(strip()->slices()[std::size_t((Half + 5000) / 512)]), int(SliceClass::Binary));
        QCOMPARE(int(strip()->slices()[std::size_t((Half + 5000) / 512) + 1]), int(SliceClass::Zeros));

        // The tooltip of the first line and of the last.
        const int last = strip()->height() - 1;
        QVERIFY2(tooltipAt(0).contains(QStringLiteral("text 100%")), qPrintable(tooltipAt(0)));
        QVERIFY2(tooltipAt(last).contains(QStringLiteral("zeros 100%")), qPrintable(tooltipAt(last)));
        OneMark bookmark;
        bookmark.mark = {2 * Half - 10, 4, MarkKind::Bookmark};
        form->session().marks().addSource(&bookmark);
        QVERIFY2(tooltipAt(last).contains(QStringLiteral("bookmarks")), qPrintable(tooltipAt(last)));
        form->session().marks().removeSource(&bookmark);

        // A click three quarters down goes to the byte three quarters into the file.
        const int y = strip()->height() * 3 / 4;
        const qint64 target = qint64(double(2 * Half) * y / strip()->height());
        QTest::mouseClick(strip(), Qt::LeftButton, {}, QPoint(2, y));
        QCOMPARE(form->viewState().caretOffset, target);
        const int bpr = form->viewState().bytesPerRow;
        QVERIFY(form->position() <= target / bpr && target / bpr < form->position() + form->viewState().rowsPerPage);
    }
};

QTEST_MAIN(TestOverviewStrip)
#include "tst_overview_strip.moc"
