// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "app/tform1.h"
#include "core/bookmarks/bookmark_store.h"
#include "features/bookmarks/bookmark_commands.h"
#include "features/bookmarks/bookmarks_panel.h"
#include "support/app_fixture.h"
#include "support/file_helpers.h"
#include "support/form1_controls.h"
#include "support/gui_helpers.h"
#include "support/gui_test_case.h"
#include "view/pane_edit.h"

// Bookmarks through the keys and the panel on real files: kept in the data folder, back
// when the file opens again (also after Save), dropped with a message past the end of a
// file that became shorter, and an empty list with a message for a damaged file.
class TestBookmarks : public GuiTestCase
{
    Q_OBJECT
private:
    static constexpr int W = 21;

    BookmarksPanel *panel() const { return form->findChild<BookmarksPanel *>(QStringLiteral("bookmarksPanel")); }
    BookmarkStore store() const { return BookmarkStore(app->dir.filePath(QStringLiteral("bookmarks"))); }

    // Opens path as the user does, keeping the messages the opening shows.
    void reopen(const QString &path)
    {
        app->services.reset();
        QVERIFY(form->openFileDocument(path, path));
        QVERIFY(form->session().awaitComplete());
    }

    // Selects length bytes from offset (on the first page), as a search shows its match.
    void select(qint64 offset, int length)
    {
        form->pageView().showSelected(0, offset, length);
        teksti(form)->setFocus();
        QCOMPARE(form->viewState().caretOffset, offset);
        QCOMPARE(form->viewState().selectionLength, qint64(length));
    }

    QList<qint64> offsets() const
    {
        QList<qint64> list;
        for (const Bookmark &b : form->bookmarks()->list().bookmarks())
            list << b.offset;
        return list;
    }

private slots:
    void init()
    {
        resetView(form, 888, 554);
        app->services.reset();
    }

    void setNameKeepAndComeBack()
    {
        const QString path = app->writeFile(QStringLiteral("keep me.bin"), AppFixture::counting(300));
        reopen(path);
        select(10, 4);
        mainKey(form, Qt::Key_B, Qt::ControlModifier);
        QVERIFY(panel()->isVisible());
        QCOMPARE(offsets(), QList<qint64>{10});
        QCOMPARE(form->bookmarks()->list().bookmarks().first().length, qint64(4));
        // The page colours the bookmarked bytes.
        QVERIFY(form->session().marks().marksIn(0, 300).contains(ByteMark{10, 4, MarkKind::Bookmark}));
        // Name and note, typed in the panel.
        panel()->bookmarkName->setFocus();
        QTest::keyClicks(panel()->bookmarkName, QStringLiteral("header"));
        QTest::keyClick(panel()->bookmarkName, Qt::Key_Tab);
        QTest::keyClicks(panel()->bookmarkNote, QStringLiteral("the magic, 4 bytes"));
        QTest::keyClick(panel()->bookmarkNote, Qt::Key_Return);
        select(40, 0);
        mainKey(form, Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(offsets(), (QList<qint64>{10, 40}));
        const QList<Bookmark> expected{{10, 4, QStringLiteral("header"), QStringLiteral("the magic, 4 bytes")},
                                       {40, 1, QString(), QString()}};
        QCOMPARE(store().load(path).bookmarks, expected);

        // An edit and Save: the bookmarks stay, on screen and on disk.
        select(0, 0);
        QTest::keyClicks(teksti(form), QStringLiteral("Z"));
        mainKey(form, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(AppFixture::readFile(path).left(1), QByteArray("Z"));
        QCOMPARE(form->bookmarks()->list().bookmarks(), expected);

        // Another document, then this one again: they come back.
        reopen(app->writeFile(QStringLiteral("other.bin"), "other"));
        QVERIFY(form->bookmarks()->list().bookmarks().isEmpty());
        reopen(path);
        QCOMPARE(form->bookmarks()->list().bookmarks(), expected);
        QVERIFY(app->services.messages.isEmpty());

        // F8 and Shift+F8 go round them; Ctrl+B where one starts takes it away.
        select(0, 0);
        mainKey(form, Qt::Key_F8);
        QCOMPARE(form->viewState().caretOffset, qint64(10));
        QCOMPARE(form->viewState().selectionLength, qint64(4));
        mainKey(form, Qt::Key_F8);
        QCOMPARE(form->viewState().caretOffset, qint64(40));
        mainKey(form, Qt::Key_F8);
        QCOMPARE(form->viewState().caretOffset, qint64(10));
        mainKey(form, Qt::Key_F8, Qt::ShiftModifier);
        QCOMPARE(form->viewState().caretOffset, qint64(40));
        mainKey(form, Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(offsets(), QList<qint64>{10});
        QCOMPARE(store().load(path).bookmarks.size(), 1);
        // Remove in the panel takes the last one away, and the file with it.
        panel()->bookmarksList->setCurrentIndex(form->bookmarks()->list().index(0, 0));
        QTest::mouseClick(panel()->bookmarkRemove, Qt::LeftButton);
        QVERIFY(offsets().isEmpty());
        QVERIFY(!QFile::exists(store().fileOf(path)));
    }

    // A file that became shorter loses the bookmarks past its end, with a message.
    void shorterFile()
    {
        const QString path = app->writeFile(QStringLiteral("short.bin"), QByteArray(100, 'a'));
        QVERIFY(store().save(path, {{5, 2, QStringLiteral("in"), QString()}, {95, 10, QStringLiteral("out"), QString()},
                                    {200, 1, QStringLiteral("far out"), QString()}}).ok());
        reopen(path);
        QCOMPARE(offsets(), QList<qint64>{5});
        QCOMPARE(app->services.messages.size(), 1);
        QCOMPARE(app->services.messages.first().text,
                 QStringLiteral("2 bookmarks lay past the end of the document, which is shorter now, and were dropped."));
        QCOMPARE(store().load(path).bookmarks.size(), 1);
    }

    // A damaged file: no bookmarks, a message, and the program goes on.
    void damagedFile()
    {
        const QString path = app->writeFile(QStringLiteral("damaged.bin"), QByteArray(100, 'a'));
        const QString kept = store().fileOf(path);
        QVERIFY(QDir().mkpath(QFileInfo(kept).absolutePath()));
        QFile file(kept);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Morvanex bookmarks 1\n/x\nnot a line\n");
        file.close();
        reopen(path);
        QVERIFY(offsets().isEmpty());
        QCOMPARE(app->services.messages.size(), 1);
        QCOMPARE(app->services.messages.first().text,
                 QStringLiteral("The bookmarks of this document cannot be read (%1 is damaged); the document has none for now.")
                     .arg(kept));
        QCOMPARE(app->services.messages.first().icon, UserServices::Icon::Warning);
    }
};

QTEST_MAIN(TestBookmarks)
#include "tst_bookmarks.moc"
