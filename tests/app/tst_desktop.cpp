// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as a desktop program: every menu opens from the keyboard in every
// language, Tab goes round each window, a screen reader has a name for every control,
// a dropped file opens, the window comes back where it was, the file dialogs start in
// the document's folder, and Close and Help do what they say.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QDropEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>
#include <cmath>

#include "core/i18n/catalogue.h"
#include "features/help/help_window.h"
#include "features/languages/language_switch.h"
#include "features/languages/tform7.h"
#include "support/app_fixture.h"
#include "support/form1_controls.h"

namespace {

// The menus of the menu bar, in its order.
QList<QMenu *> headings(TForm1 *form)
{
    QList<QMenu *> menus;
    for (QAction *heading : form->menuBar()->actions()) {
        if (heading->menu())
            menus << heading->menu();
    }
    return menus;
}

// Where a Tab from the focused control goes, round the window until it comes back: the
// objectNames in order.
QStringList tabRound(QWidget *window, QWidget *first, Qt::Key key)
{
    first->setFocus(Qt::OtherFocusReason);
    QStringList names{first->objectName()};
    int sameFor = 0;
    for (int i = 0; i < 60; ++i) {
        QWidget *before = QApplication::focusWidget();
        if (!before)
            return names << QStringLiteral("<nothing>");
        QTest::keyClick(before, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget *now = QApplication::focusWidget();
        if (!now || now->window() != window)
            return names << QStringLiteral("<left the window>");
        // A control may take a Tab for a part of its own (a label's link) before passing it on.
        if (now == before) {
            if (++sameFor > 2)
                return names << QStringLiteral("<trapped>");
            continue;
        }
        sameFor = 0;
        if (now == first)
            return names;
        names << now->objectName();
    }
    return names << QStringLiteral("<no way back>");
}

// A widget of Qt's own making inside a control (a scroll area's bars, a list's popup):
// the control it belongs to carries the name.
bool partOfAControl(const QWidget *widget)
{
    for (const QObject *o = widget; o; o = o->parent()) {
        if (o->objectName().startsWith(QLatin1String("qt_")))
            return true;
        if (o != widget && (qobject_cast<const QComboBox *>(o) || o->inherits("QComboBoxPrivateContainer")
                            || qobject_cast<const QAbstractItemView *>(o)))
            return true;
        if (qobject_cast<const QMenu *>(o))
            return true;
    }
    return false;
}

// A key as the keyboard of the language sends it, letters beyond ASCII too (QTest's own
// key clicks know ASCII alone): press and release, with the letter as its text.
void pressKey(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QString text = key < 0x10000 && QChar(key).isLetter() ? QString(QChar(key).toLower()) : QString();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

// The contrast of two colours as WCAG reckons it: 1 (the same) to 21 (black on white).
double contrast(const QColor &a, const QColor &b)
{
    auto luminance = [](const QColor &c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The colour most of a widget's picture shows: its background.
QColor mostPainted(QWidget *widget)
{
    const QImage picture = widget->grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y)];
    QRgb most = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > best) {
            best = it.value();
            most = it.key();
        }
    }
    return QColor(most);
}

} // namespace

class TestDesktop : public QObject
{
    Q_OBJECT
private:
    void activate(TForm1 *form)
    {
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
    }

private slots:
    // F10 opens the first menu, as on other desktops.
    void f10OpensTheFirstMenu()
    {
        AppFixture app;
        QVERIFY(app.start());
        activate(app.form());
        QTest::keyClick(app.form(), Qt::Key_F10);
        QTRY_COMPARE(QApplication::activePopupWidget(), headings(app.form()).value(0));
        QApplication::activePopupWidget()->close();
    }

    // Alt and the underlined letter of a heading opens that menu, in every language; no
    // two headings share a letter.
    void altLetterOpensEachMenu_data()
    {
        QTest::addColumn<QString>("code");
        for (const Language &language : languages())
            QTest::newRow(language.code) << QString::fromLatin1(language.code);
    }
    void altLetterOpensEachMenu()
    {
        QFETCH(QString, code);
        AppFixture app;
        QVERIFY(app.start());
        TForm1 *form = app.form();
        languageItem(form, code)->trigger();
        activate(form);
        QSet<int> letters;
        for (QMenu *menu : headings(form)) {
            const QKeySequence mnemonic = QKeySequence::mnemonic(menu->title());
            QVERIFY2(!mnemonic.isEmpty(), qPrintable(menu->title()));
            const QKeyCombination key = mnemonic[0];
            QVERIFY2(!letters.contains(key.key()), qPrintable(menu->title()));
            letters.insert(key.key());
            pressKey(form, key.key(), Qt::AltModifier);
            QTRY_COMPARE(QApplication::activePopupWidget(), menu);
            QApplication::activePopupWidget()->close();
            QTRY_VERIFY(!QApplication::activePopupWidget());
        }
    }

    // In a menu, the items of every command have an underlined letter too (the English
    // and German File menus, key by key: Alt+F then S saves, through the menu).
    void letterChoosesTheItem_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("item");
        QTest::newRow("English Save As") << "Eng" << "majemensim";
        QTest::newRow("German Save As") << "Ger" << "majemensim";
        QTest::newRow("English Options") << "Eng" << "vetitm";
        QTest::newRow("German Options") << "Ger" << "vetitm";
    }
    void letterChoosesTheItem()
    {
        QFETCH(QString, code);
        QFETCH(QString, item);
        AppFixture app;
        QVERIFY(app.start());
        TForm1 *form = app.form();
        languageItem(form, code)->trigger();
        activate(form);
        QAction *action = form->findChild<QAction *>(item);
        QMenu *menu = nullptr;
        for (QMenu *heading : headings(form)) {
            if (heading->actions().contains(action))
                menu = heading;
        }
        QVERIFY(menu);
        QSignalSpy chosen(action, &QAction::triggered);
        pressKey(form, QKeySequence::mnemonic(menu->title())[0].key(), Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), menu);
        const QKeySequence letter = QKeySequence::mnemonic(action->text());
        QVERIFY2(!letter.isEmpty(), qPrintable(action->text()));
        pressKey(menu, letter[0].key());
        // A letter two items share moves between them; Enter then chooses.
        if (chosen.isEmpty() && menu->isVisible() && menu->activeAction() == action)
            QTest::keyClick(menu, Qt::Key_Return);
        QTRY_COMPARE(chosen.size(), 1);
        if (QWidget *open = QApplication::activePopupWidget())
            open->close();
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->hide();
        app.windows->form7->hide();
    }

    // Tab leaves the base and radix lists (their key filter takes typed characters, not
    // Tab) and goes round the main window's controls in reading order; Shift+Tab goes back.
    void tabOrderOfTheMainWindow()
    {
        AppFixture app;
        QVERIFY(app.start());
        TForm1 *form = app.form();
        activate(form);
        const QStringList order = {"ndryshimic", "dhetshja", "hextek", "teksti", "shkotetek"};
        QCOMPARE(tabRound(form, ndryshimic(form), Qt::Key_Tab), order);
        QStringList back(order.crbegin(), order.crend());
        back.prepend(back.takeLast());
        QCOMPARE(tabRound(form, ndryshimic(form), Qt::Key_Backtab), back);
    }

    // Every other window: Tab goes round all its controls and comes back, none traps it.
    void tabGoesRoundEachWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("Find") << "Form2";
        QTest::newRow("Replace") << "Form3";
        QTest::newRow("About") << "Form4";
        QTest::newRow("Open Drive") << "Form5";
        QTest::newRow("language picker") << "Form7";
        QTest::newRow("Help") << "HelpWindow";
    }
    void tabGoesRoundEachWindow()
    {
        QFETCH(QString, window);
        AppFixture app;
        QVERIFY(app.start());
        QWidget *shown = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == window)
                shown = top;
        }
        QVERIFY(shown);
        shown->show();
        shown->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown));
        QList<QWidget *> focusable;
        for (QWidget *w : shown->findChildren<QWidget *>()) {
            // Of a group of radio buttons Tab visits the chosen one; the arrows move within.
            auto *radio = qobject_cast<QRadioButton *>(w);
            if (radio && radio->autoExclusive() && std::any_of(focusable.cbegin(), focusable.cend(), [radio](QWidget *other) {
                    return qobject_cast<QRadioButton *>(other) && other->parent() == radio->parent();
                }))
                continue;
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(shown) && w->isEnabled() && !partOfAControl(w))
                focusable << w;
        }
        QVERIFY(!focusable.isEmpty());
        const QStringList round = tabRound(shown, focusable.first(), Qt::Key_Tab);
        auto visited = [&round](QWidget *w) {
            if (round.contains(w->objectName()))
                return true;
            // A group of radio buttons is one stop, at whichever of them.
            for (QRadioButton *radio : w->parentWidget()->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly)) {
                if (qobject_cast<QRadioButton *>(w) && round.contains(radio->objectName()))
                    return true;
            }
            return false;
        };
        for (QWidget *w : std::as_const(focusable))
            QVERIFY2(visited(w), qPrintable(w->objectName() + QStringLiteral(" not in: ") + round.join(QLatin1Char(' '))));
        QCOMPARE(round.size(), focusable.size());
        const QStringList back = tabRound(shown, focusable.first(), Qt::Key_Backtab);
        QVERIFY2(back.size() == focusable.size(), qPrintable(back.join(QLatin1Char(' '))));
        shown->hide();
    }

    // Every control a user can reach with Tab or click has a name for a screen reader
    // (and a description where it has a tooltip), in every window the program has made:
    // the main window with its panels, Find, Replace, About, Open Drive, the progress
    // window, the picker, Help, and whatever window joins them.
    void everyControlHasAnAccessibleName_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("English") << "Eng";
        QTest::newRow("German") << "Ger";
        QTest::newRow("Chinese") << "Chi";
    }
    void everyControlHasAnAccessibleName()
    {
        QFETCH(QString, code);
        AppFixture app;
        QVERIFY(app.start());
        TForm1 *form = app.form();
        languageItem(form, code)->trigger();
        // The panels beside the panes are made when they first show.
        for (QDockWidget *dock : form->findChildren<QDockWidget *>())
            dock->show();
        // Every window the program has made and worded (a window that words itself only
        // when its command starts it, with no caption yet, is met when it opens).
        QList<QWidget *> opened;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top != form && !top->isVisible() && !top->windowTitle().isEmpty()
                && !qobject_cast<QMenu *>(top) && !partOfAControl(top)) {
                top->show();
                opened << top;
            }
        }
        QStringList nameless;
        for (QWidget *w : QApplication::allWidgets()) {
            const bool clickable = qobject_cast<QAbstractButton *>(w) || w->inherits("ImageButton");
            if (!(clickable || (w->focusPolicy() & Qt::TabFocus)) || !w->isEnabled() || partOfAControl(w)
                || !w->window()->isVisible())
                continue;
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(w);
            QVERIFY(accessible);
            const QString where = w->window()->objectName() + QLatin1Char('.') + w->objectName() + QLatin1Char(' ')
                + QString::fromLatin1(w->metaObject()->className());
            if (accessible->text(QAccessible::Name).trimmed().isEmpty())
                nameless << where;
            else if (!w->toolTip().isEmpty() && accessible->text(QAccessible::Description).isEmpty())
                nameless << where + QStringLiteral(" (no description)");
        }
        for (QWidget *top : std::as_const(opened))
            top->hide();
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QStringLiteral(", "))));
        QVERIFY(opened.size() >= 6); // Find, Replace, About, Open Drive, progress, picker, Help...
        // In the language chosen: the toolbar's Open image and the goto box.
        QCOMPARE(QAccessible::queryAccessibleInterface(child<ImageButton>(form, "qeleskedarb"))->text(QAccessible::Name),
                 Catalogue::builtIn().text(280, code).section(QStringLiteral(" (Ctrl+O)"), 0, 0));
        QCOMPARE(shkotetek(form)->accessibleName(), Catalogue::builtIn().text(1603, code));
    }

    // A file dropped on the window opens as Open would; a folder or several files are
    // refused with a message, and the open document stays.
    void dropOpensAFile()
    {
        AppFixture app;
        QVERIFY(app.start());
        TForm1 *form = app.form();
        const QString first = app.openDocument(QStringLiteral("first.bin"), "one");
        const QString dropped = app.writeFile(QStringLiteral("dropped.bin"), "dropped bytes");
        QDir(app.dir.path()).mkdir(QStringLiteral("folder"));
        auto drop = [form](const QList<QUrl> &urls) {
            QMimeData data;
            data.setUrls(urls);
            const QPoint at = hextek(form)->mapTo(form, hextek(form)->rect().center());
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(form, &enter);
            if (!enter.isAccepted())
                return false;
            QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(form, &event);
            return event.isAccepted();
        };
        QVERIFY(drop({QUrl::fromLocalFile(app.dir.filePath(QStringLiteral("folder")))}));
        QVERIFY(drop({QUrl::fromLocalFile(dropped), QUrl::fromLocalFile(first)}));
        QCOMPARE(app.services.messages.size(), 2);
        QVERIFY(app.services.messages[0].text.contains(app.dir.filePath(QStringLiteral("folder"))));
        QVERIFY(app.services.messages[1].text.contains(QLatin1String("2")));
        QVERIFY2(form->windowTitle().endsWith(first), qPrintable(form->windowTitle()));
        QVERIFY(!drop({QUrl(QStringLiteral("https://example.org/x.bin"))}));

        // Changes to the open file are offered for saving first; Cancel keeps it.
        form->setModifiedMarker(QByteArray("undryshu"));
        app.services.messages.clear();
        app.services.answers << UserServices::Answer::Cancel;
        QVERIFY(drop({QUrl::fromLocalFile(dropped)}));
        QCOMPARE(app.services.messages.size(), 1);
        QVERIFY(app.services.messages[0].text.startsWith(QLatin1String("Save changes to ")));
        QVERIFY2(form->windowTitle().endsWith(first), qPrintable(form->windowTitle()));
        app.services.answers << UserServices::Answer::No;
        QVERIFY(drop({QUrl::fromLocalFile(dropped)}));
        QVERIFY2(form->windowTitle().endsWith(dropped), qPrintable(form->windowTitle()));
        QCOMPARE(hextek(form)->toPlainText().left(8), QStringLiteral("64 72 6f"));
    }

    // The size and place of the window, and the panel beside the panes, are as the user
    // left them at the last close; a first start has the designed ones.
    void windowComesBackWhereItWas()
    {
        QTemporaryDir settings;
        QRect left;
        {
            AppFixture app;
            app.form()->setViewSettingsFolder(settings.path());
            QVERIFY(app.start());
            const QRect designed = app.form()->geometry();
            app.form()->setGeometry(designed.adjusted(40, 30, 140, 90));
            QTRY_COMPARE(app.form()->geometry(), designed.adjusted(40, 30, 140, 90));
            left = app.form()->geometry();
            QVERIFY(app.form()->close());
        }
        AppFixture again;
        again.form()->setViewSettingsFolder(settings.path());
        QVERIFY(again.start());
        QCOMPARE(again.form()->geometry(), left);

        AppFixture fresh;
        QVERIFY(fresh.start());
        QVERIFY(fresh.form()->geometry() != left);
    }

    // Open starts in the open document's folder, or in the folder last opened from, and
    // Save As in the open document's folder.
    void dialogsStartInTheDocumentsFolder()
    {
        AppFixture app;
        QVERIFY(app.start());
        TForm1 *form = app.form();
        QAction *open = child<QAction>(form, "qelem");
        open->trigger();
        QCOMPARE(app.services.openFolders, QStringList{QString()});
        QDir(app.dir.path()).mkdir(QStringLiteral("sub"));
        const QString inSub = app.dir.filePath(QStringLiteral("sub/a.bin"));
        app.openDocumentAt(inSub, "abc");
        open->trigger();
        child<QAction>(form, "majemensim")->trigger();
        QCOMPARE(app.services.openFolders, QStringList{app.dir.filePath(QStringLiteral("sub"))});
        QCOMPARE(app.services.saveProposals, QStringList{app.dir.filePath(QStringLiteral("sub"))});
        // Nothing open any more: the folder last used.
        child<QAction>(form, "closem")->trigger();
        QVERIFY(!form->session().isOpen());
        open->trigger();
        QCOMPARE(app.services.openFolders.value(1), app.dir.filePath(QStringLiteral("sub")));
    }

    // Close (Ctrl+W) asks about unsaved changes, then nothing is open; the window stays.
    void closeEndsTheDocument_data()
    {
        QTest::addColumn<UserServices::Answer>("answer");
        QTest::addColumn<bool>("stillOpen");
        QTest::addColumn<QByteArray>("onDisk");
        QTest::newRow("Cancel") << UserServices::Answer::Cancel << true << QByteArray("abc");
        QTest::newRow("No") << UserServices::Answer::No << false << QByteArray("abc");
        QTest::newRow("Yes") << UserServices::Answer::Yes << false << QByteArray("Xbc");
    }
    void closeEndsTheDocument()
    {
        QFETCH(UserServices::Answer, answer);
        QFETCH(bool, stillOpen);
        QFETCH(QByteArray, onDisk);
        AppFixture app;
        QVERIFY(app.start());
        TForm1 *form = app.form();
        const QString path = app.openDocument(QStringLiteral("c.bin"), "abc");
        activate(form);
        teksti(form)->setFocus();
        QTest::keyClick(teksti(form), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(teksti(form), 'X');
        QVERIFY(form->documentState().isModified());
        app.services.answers << answer;
        QTest::keyClick(form, Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(app.services.messages.size(), 1);
        QCOMPARE(form->session().isOpen(), stillOpen);
        QVERIFY(form->isVisible());
        QCOMPARE(AppFixture::readFile(path), onDisk);
        QCOMPARE(QFileInfo::exists(path + QStringLiteral(".temp")), stillOpen);
    }

    // A file in a folder of the system's (/etc) gets its working copy in the cache folder,
    // whoever opens it, root included; the caption says so. Nothing appears in /etc.
    void systemFolderKeepsNothingBeside()
    {
        const QString file = QStringLiteral("/etc/passwd");
        if (!QFileInfo(file).isReadable())
            QSKIP("/etc/passwd cannot be read here");
        QTemporaryDir cache;
        const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        const QStringList before = QDir(QStringLiteral("/etc")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        {
            AppFixture app;
            QVERIFY(app.start());
            app.openExisting(file);
            QVERIFY(app.form()->session().isOpen());
            QVERIFY2(app.form()->windowTitle().endsWith(file + QStringLiteral(" (system folder: the working copy is in the cache folder)")),
                     qPrintable(app.form()->windowTitle()));
            QVERIFY(!QFileInfo::exists(file + QStringLiteral(".temp")));
            QCOMPARE(QDir(QStringLiteral("/etc")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
            QVERIFY(!QDir(cache.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        }
        if (oldCache.isNull())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", oldCache);
    }

    // Under a dark palette (Fusion's, as a dark desktop theme gives it) the panes, the
    // offset column and the headers are dark, and their text, the number pane's digits and
    // the selection read on them; back to the light palette, the designed colours return.
    void panesFollowADarkPalette()
    {
        QApplication::setStyle(QStringLiteral("Fusion"));
        const QPalette light = QApplication::palette();
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        dark.setColor(QPalette::AlternateBase, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::Text, Qt::white);
        dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::ButtonText, Qt::white);
        dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
        dark.setColor(QPalette::HighlightedText, Qt::black);
        dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
        dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
        AppFixture app;
        QVERIFY(app.start());
        TForm1 *form = app.form();
        app.openDocument(QStringLiteral("d.bin"), "dark bytes");
        QApplication::setPalette(dark);
        // The toolkit hands the new palette to the windows through its event queue.
        QTRY_COMPARE(form->palette().color(QPalette::Base), dark.color(QPalette::Base));
        for (const char *name : {"hextek", "teksti", "anashtek", "hexnalt"}) {
            auto *pane = child<PaneEdit>(form, name);
            const QPalette::ColorGroup group = pane->isEnabled() ? QPalette::Active : QPalette::Disabled;
            const QColor background = mostPainted(pane->viewport());
            QVERIFY2(background.lightness() < 80, qPrintable(QString::fromLatin1(name) + background.name()));
            QVERIFY2(contrast(pane->palette().color(group, QPalette::Text), background) >= 4.5,
                     qPrintable(QString::fromLatin1(name) + pane->palette().color(group, QPalette::Text).name()));
        }
        for (const char *name : {"hextek", "teksti"}) {
            auto *pane = child<PaneEdit>(form, name);
            for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
                QVERIFY(contrast(pane->palette().color(group, QPalette::HighlightedText),
                                 pane->palette().color(group, QPalette::Highlight)) >= 3);
        }
        QApplication::setPalette(light);
        QTRY_COMPARE(form->palette().color(QPalette::Base), light.color(QPalette::Base));
        QCOMPARE(mostPainted(hextek(form)->viewport()), light.color(QPalette::Base));
        QCOMPARE(hextek(form)->palette().color(QPalette::Text), QColor(0, 0, 128));
    }

    // F1 shows the README in a window of its own.
    void helpShowsTheReadme()
    {
        AppFixture app;
        QVERIFY(app.start());
        activate(app.form());
        QTest::keyClick(app.form(), Qt::Key_F1);
        HelpWindow *help = app.windows->help.get();
        QTRY_VERIFY(help->isVisible());
        QVERIFY(help->helpText->toPlainText().contains(QLatin1String("Ctrl+Shift+S")));
        QVERIFY(help->helpText->toPlainText().contains(QLatin1String("GPL-3.0-or-later")));
        languageItem(app.form(), QStringLiteral("Ger"))->trigger();
        QCOMPARE(help->windowTitle(), QStringLiteral("Morvanex-Hilfe"));
        QCOMPARE(help->closeButton->text(), QStringLiteral("Schließen"));
    }
};

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
