// SPDX-License-Identifier: GPL-3.0-or-later
// The page over a document in memory, with its real panes offscreen but no main window:
// typing in either pane, Paste, Undo and Redo go through the editing commands and the
// session, and the panes show the new bytes because the page follows the session's
// signals, not because a command draws it.

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <memory>

#include "core/i18n/message_catalogue.h"
#include "core/page/layout.h"
#include "core/session/editor_session.h"
#include "core/session/reporter.h"
#include "features/editing/editing_commands.h"
#include "features/editing/history_commands.h"
#include "support/edit_test_support.h"
#include "support/memory_document.h"
#include "support/scripted_user_services.h"
#include "view/pane_edit.h"
#include "view/pane_view.h"
#include "view/row_scroll_bar.h"

namespace {

const QByteArray Content("The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs.");

// The page's controls and the editing and history commands over one session, wired as the
// main window wires them, without the main window.
struct Page {
    EditorSession session;
    ScriptedUserServices services;
    MessageCatalogue texts;
    Reporter reporter{services, texts};
    QWidget window;
    PaneEdit *RichEdit2 = new PaneEdit(QStringLiteral("RichEdit2"), &window);
    PaneEdit *hexnalt = new PaneEdit(QStringLiteral("hexnalt"), &window);
    PaneEdit *teknalt = new PaneEdit(QStringLiteral("teknalt"), &window);
    PaneEdit *anashtek = new PaneEdit(QStringLiteral("anashtek"), &window);
    PaneEdit *hextek = new PaneEdit(QStringLiteral("hextek"), &window);
    PaneEdit *teksti = new PaneEdit(QStringLiteral("teksti"), &window);
    RowScrollBar *livriti = new RowScrollBar(QStringLiteral("livriti"), &window);
    QLabel *status = new QLabel(&window);
    QComboBox *ndryshimic = new QComboBox(&window);
    QComboBox *dhetshja = new QComboBox(&window);
    QMenu *popup = new QMenu(&window);
    QTimer *timer1 = new QTimer(&window);
    QTimer *timer2 = new QTimer(&window);
    QAction *undo = new QAction(&window), *redo = new QAction(&window);
    QAction *undoPopup = new QAction(&window), *redoPopup = new QAction(&window);
    PaneView *view = nullptr;
    EditingCommands *editing = nullptr;
    MemoryDocument *document = nullptr;

    Page()
    {
        for (QComboBox *box : {ndryshimic, dhetshja})
            box->setEditable(true);
        view = new PaneView({RichEdit2, hexnalt, teknalt, anashtek, hextek, teksti, livriti, status, ndryshimic,
                             dhetshja},
                            session, reporter, &window,
                            [this] { view->applyLayout(computeLayout(888, 554, view->base())); }, &window);
        editing = new EditingCommands({hextek, teksti, popup, timer1, timer2}, session, *view, reporter, &window);
        new HistoryCommands({undo, redo, undoPopup, redoPopup}, session, *view, reporter, &window);
        hextek->handlers.keyDown = [this](int key, Qt::KeyboardModifiers m) { editing->hextekKeyDown(key, m); };
        hextek->handlers.keyPress = [this](QChar c) { editing->hextekKeyPress(c); };
        hextek->handlers.keyUp = [this](int key, Qt::KeyboardModifiers m) { editing->hextekKeyUp(key, m); };
        hextek->handlers.selectionChange = [this] { editing->hextekSelectionChange(); };
        teksti->handlers.keyDown = [this](int key, Qt::KeyboardModifiers m) { editing->tekstiKeyDown(key, m); };
        teksti->handlers.keyPress = [this](QChar c) { editing->tekstiKeyPress(c); };
        teksti->handlers.keyUp = [this](int key, Qt::KeyboardModifiers m) { editing->tekstiKeyUp(key, m); };
        teksti->handlers.selectionChange = [this] { editing->tekstiSelectionChange(); };

        auto opened = std::make_unique<MemoryDocument>(Content);
        document = opened.get();
        session.adopt(std::move(opened)); // the page shows it from its start, by itself
        session.markUnchanged();
    }

    // The caret on the byte at offset (on the first page), length bytes selected from it.
    void select(qint64 offset, qint64 length = 0) { view->showSelected(0, offset, length); }
};

} // namespace

class TestPageFollowsSession : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<Page> page;

    // The three panes show the document's bytes as they are now, and they are `expected`.
    void checkPage(const QByteArray &expected)
    {
        QCOMPARE(page->document->bytes, expected);
        const int w = page->view->viewState().bytesPerRow;
        const EditTest::PanesText shown =
            EditTest::expectedPanes(expected, 0, expected.size(), w, QStringLiteral("Hex"), QStringLiteral("16"));
        QCOMPARE(page->hextek->toPlainText(), shown.numbers);
        QCOMPARE(page->teksti->toPlainText(), shown.text);
        QCOMPARE(page->anashtek->toPlainText(), shown.offsets);
    }

private slots:
    void init()
    {
        page = std::make_unique<Page>();
        QVERIFY(page->view->viewState().bytesPerRow > 0);
        // The whole document fits the page, so every byte it holds is on screen.
        QVERIFY(page->view->viewState().pageSize >= Content.size());
        checkPage(Content);
    }

    void cleanup() { page.reset(); }

    // Digits typed in the number pane and characters typed in the text pane change the
    // bytes under the caret, and the panes show them at once; Undo takes each run of typing
    // back, Redo brings it back, and the panes follow.
    void typing_data()
    {
        QTest::addColumn<bool>("numbers");
        QTest::addColumn<qint64>("at");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("number pane") << true << qint64(4) << QStringLiteral("4f4b") << QByteArray("OK");
        QTest::newRow("number pane, past the first row")
            << true << qint64(Content.size() - 3) << QStringLiteral("2121") << QByteArray("!!");
        QTest::newRow("text pane") << false << qint64(10) << QStringLiteral("RED") << QByteArray("RED");
        QTest::newRow("text pane, the last byte") << false << qint64(Content.size() - 1) << QStringLiteral("?")
                                                  << QByteArray("?");
    }
    void typing()
    {
        QFETCH(bool, numbers);
        QFETCH(qint64, at);
        QFETCH(QString, typed);
        QFETCH(QByteArray, bytes);
        page->select(at);
        QTest::keyClicks(numbers ? page->hextek : page->teksti, typed);
        QByteArray after = Content;
        after.replace(at, bytes.size(), bytes);
        checkPage(after);
        QCOMPARE(page->session.modifiedMarker(), QByteArray("undryshu"));

        page->undo->trigger();
        checkPage(Content);
        page->redo->trigger();
        checkPage(after);
    }

    // Paste writes the bytes Copy took over the bytes at the caret; the panes show them,
    // and show the bytes before again after Undo.
    void pasteAndUndo()
    {
        page->select(4, 5); // "quick"
        page->editing->kopjobClick();
        QCOMPARE(page->editing->copiedBytes(), QByteArray("quick"));
        page->select(40);
        page->editing->ngjitezavencobClick();
        QByteArray after = Content;
        after.replace(40, 5, "quick");
        checkPage(after);
        // The caret stays on the first pasted byte.
        QCOMPARE(page->view->viewState().caretOffset, qint64(40));

        page->undo->trigger();
        checkPage(Content);
    }

    // A write of any other command (Replace, the data inspector) reaches the panes the
    // same way; one outside the page is not drawn.
    void anyWriteIsShown()
    {
        QVERIFY(page->session.write(1, QByteArray("ZZ")).ok());
        QByteArray after = Content;
        after.replace(1, 2, "ZZ");
        checkPage(after);
        {
            const EditStep step(page->session);
            QVERIFY(page->session.write(0, QByteArray("A")).ok());
            QVERIFY(page->session.write(Content.size() - 1, QByteArray("!")).ok());
        }
        after.replace(0, 1, "A");
        after.replace(Content.size() - 1, 1, "!");
        checkPage(after);
    }
};

QTEST_MAIN(TestPageFollowsSession)
#include "tst_page_follows_session.moc"
