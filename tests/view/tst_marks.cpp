// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>
#include <QTextEdit>

#include "core/session/byte_marks.h"
#include "core/session/editor_session.h"
#include "support/edit_test_support.h"
#include "support/form1_controls.h"

using namespace EditTest;

namespace {

// Marks a feature would hold: a plain list.
class ListedMarks : public MarkSource
{
public:
    QList<ByteMark> marks;
    void marksIn(qint64 offset, qint64 length, QList<ByteMark> &out) const override
    {
        for (const ByteMark &mark : marks) {
            if (mark.offset < offset + length && mark.offset + mark.length > offset)
                out << mark;
        }
    }
};

// The text under each of a pane's marks, in order.
QStringList markedTexts(const QPlainTextEdit *pane)
{
    QStringList texts;
    for (const QTextEdit::ExtraSelection &selection : pane->extraSelections())
        texts << selection.cursor.selectedText();
    return texts;
}

// The number pane's digits of count bytes from offset, as a row shows them.
QString hexOf(const QByteArray &bytes, qint64 offset, qint64 count)
{
    return QString::fromLatin1(bytes.mid(offset, count).toHex(' ')).toUpper();
}

} // namespace

// The marks features put on the bytes are coloured in both panes, on the bytes they name,
// whichever row the page starts at, and go when their source goes.
class TestMarks : public GuiTestCase
{
    Q_OBJECT
private slots:
    void marksFollowTheirBytes()
    {
        QByteArray bytes(64 * 1024, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char('A' + i % 26);
        app->openDocument(QStringLiteral("marks.bin"), bytes);
        const int bpr = form->viewState().bytesPerRow;
        QVERIFY(bpr > 4);

        ListedMarks source;
        // Three bytes inside the first row, a run across the break into the second row,
        // and one far below the page.
        source.marks = {{1, 3, MarkKind::Bookmark}, {bpr - 2, 4, MarkKind::Hit}, {60000, 2, MarkKind::Difference}};
        form->session().marks().addSource(&source);

        QCOMPARE(markedTexts(hextek(form)),
                 QStringList({hexOf(bytes, 1, 3), hexOf(bytes, bpr - 2, 2), hexOf(bytes, bpr, 2)}));
        QCOMPARE(markedTexts(teksti(form)),
                 QStringList({QString::fromLatin1(bytes.mid(1, 3)), QString::fromLatin1(bytes.mid(bpr - 2, 2)),
                              QString::fromLatin1(bytes.mid(bpr, 2))}));
        // Each kind its own colour.
        const auto selections = hextek(form)->extraSelections();
        QVERIFY(selections[0].format.background() != selections[1].format.background());

        // One row down: the marks of the first row are gone, the second row's stay on it.
        form->setPosition(1);
        QCOMPARE(markedTexts(hextek(form)), QStringList({hexOf(bytes, bpr, 2)}));
        // Far down: the page shows the last mark.
        form->setPosition(60000 / bpr);
        QCOMPARE(markedTexts(teksti(form)), QStringList({QString::fromLatin1(bytes.mid(60000, 2))}));

        form->session().marks().removeSource(&source);
        QVERIFY(hextek(form)->extraSelections().isEmpty());
        QVERIFY(teksti(form)->extraSelections().isEmpty());
    }
};

QTEST_MAIN(TestMarks)
#include "tst_marks.moc"
