// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGlyphRun>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QSet>
#include <QMenu>
#include <QMenuBar>
#include <QDockWidget>
#include <functional>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextLayout>

#include "view/artwork.h"
#include "app/tform1.h"
#include "app/tform8.h"
#include "features/inspector/data_inspector.h"
#include "features/about/tform4.h"
#include "core/document/sector_rules.h"
#include "core/i18n/catalogue.h"
#include "core/i18n/message_catalogue.h"
#include "features/languages/language_switch.h"
#include "features/languages/tform7.h"
#include "features/help/help_window.h"
#include "features/devices/tform5.h"
#include "view/tform6.h"
#include "platform/qt_user_services.h"
#include "platform/working_copy.h"
#include "features/search/pattern_edit.h"
#include "features/search/tform2.h"
#include "features/search/tform3.h"
#include "support/app_fixture.h"
#include "support/fake_block_devices.h"
#include "support/file_helpers.h"
#include "support/form1_controls.h"
#include "support/gui_helpers.h"
#include "support/loop_device.h"
#include "support/modal_answerer.h"
#include "support/english_reason.h"

namespace {

QList<QWidget *> windowsOf(AppWindows &windows)
{
    return {windows.form1.get(), windows.form2.get(), windows.form3.get(), windows.form4.get(),
            windows.form5.get(), windows.form6.get(), windows.form7.get(), windows.help.get()};
}

// The text a control shows: a menu item's, a menu's title, a button's or label's text, a
// frame's title, a combo box's text.
std::optional<QString> shownText(QObject *object)
{
    if (auto *action = qobject_cast<QAction *>(object))
        return action->text();
    if (auto *menu = qobject_cast<QMenu *>(object))
        return menu->title();
    if (auto *button = qobject_cast<QAbstractButton *>(object))
        return button->text();
    if (auto *frame = qobject_cast<QGroupBox *>(object))
        return frame->title();
    if (auto *label = qobject_cast<QLabel *>(object))
        return label->text();
    if (auto *combo = qobject_cast<QComboBox *>(object))
        return combo->currentText();
    return std::nullopt;
}

enum class Shown { All, Visible };

// The caption and the controls' texts of one window by target name (an item of a list as
// "name[i]"): all of them, or only those of the controls the user can see.
void insertTextsOf(QWidget *window, QMap<QString, QString> &texts, Shown which = Shown::All)
{
    texts.insert(window->objectName() + QStringLiteral(".windowTitle"), window->windowTitle());
    for (QObject *child : window->findChildren<QObject *>()) {
        // Tooltips (of the toolbar's images) too, though the user sees them only on hover.
        auto *tipped = qobject_cast<QWidget *>(child);
        if (tipped && !tipped->toolTip().isEmpty() && !child->objectName().isEmpty()
            && (which == Shown::All || tipped->isVisibleTo(window)))
            texts.insert(window->objectName() + QLatin1Char('.') + child->objectName() + QStringLiteral(".toolTip"),
                         tipped->toolTip());
        // What a screen reader says of a control that shows no words of its own, where the
        // catalogue words it (others word theirs from message texts or tooltips).
        static const QSet<QString> named = [] {
            QSet<QString> targets;
            for (const CatalogueRow &row : Catalogue::builtIn().rows()) {
                if (row.target.endsWith(QLatin1String(".accessibleName")))
                    targets << row.target;
            }
            return targets;
        }();
        const QString nameTarget = window->objectName() + QLatin1Char('.') + child->objectName() + QStringLiteral(".accessibleName");
        if (tipped && named.contains(nameTarget) && (which == Shown::All || tipped->isVisibleTo(window)))
            texts.insert(nameTarget, tipped->accessibleName());
        const std::optional<QString> text = shownText(child);
        // Qt's own parts (the menu bar's extension button) carry no text of the program.
        if (!text || child->objectName().isEmpty() || child->objectName().startsWith(QLatin1String("qt_")))
            continue;
        auto *control = qobject_cast<QWidget *>(child);
        if (which == Shown::Visible && !(control && control->isVisibleTo(window)))
            continue;
        const QString name = window->objectName() + QLatin1Char('.') + child->objectName();
        texts.insert(name, *text);
        if (auto *list = qobject_cast<QComboBox *>(child)) {
            for (int i = 0; i < list->count(); ++i)
                texts.insert(name + QStringLiteral("[%1]").arg(i), list->itemText(i));
        }
    }
}

// The headings of a window's menu bar and every item of its menus and pop-up menus, as
// "window.menu>item" (a menu's own title as "window.menu").
void insertMenuTexts(QWidget *window, QMap<QString, QString> &texts)
{
    std::function<void(QMenu *, const QString &)> insertMenu = [&](QMenu *menu, const QString &path) {
        if (!menu->title().isEmpty())
            texts.insert(path, menu->title());
        for (QAction *item : menu->actions()) {
            if (item->isSeparator() || item->objectName().isEmpty())
                continue;
            if (item->menu())
                insertMenu(item->menu(), path + QLatin1Char('>') + item->menu()->objectName());
            else
                texts.insert(path + QLatin1Char('>') + item->objectName(), item->text());
        }
    };
    const QString prefix = window->objectName() + QLatin1Char('.');
    QList<QMenu *> menus = window->findChildren<QMenu *>(Qt::FindDirectChildrenOnly); // the pop-up menus
    if (auto *bar = window->findChild<QMenuBar *>()) {
        for (QAction *heading : bar->actions()) {
            if (heading->menu())
                menus << heading->menu();
            else
                texts.insert(prefix + heading->objectName(), heading->text());
        }
    }
    for (QMenu *menu : std::as_const(menus))
        insertMenu(menu, prefix + menu->objectName());
}

// Every text the relabelled windows show, and the message texts the windows word their
// messages with now, by target name.
QMap<QString, QString> allTexts(AppWindows &windows)
{
    QMap<QString, QString> texts;
    for (QWidget *window : windowsOf(windows))
        insertTextsOf(window, texts);
    const MessageCatalogue &messages = windows.form1->messageTexts();
    for (const CatalogueRow &row : Catalogue::builtIn().rows()) {
        if (row.target.endsWith(QLatin1String("Text")))
            texts.insert(row.target, messages.text(row.target));
    }
    return texts;
}

// The shown texts with the column of one language applied over them. A list whose items
// are relabelled keeps its choice, and so shows the new text of the item chosen.
QMap<QString, QString> withColumn(QMap<QString, QString> texts, const QString &code)
{
    const QMap<QString, QString> before = texts;
    for (const auto &[target, text] : Catalogue::builtIn().column(code)) {
        if (target == QLatin1String("settings") || !texts.contains(target))
            continue;
        texts[target] = text;
        const qsizetype bracket = target.indexOf(QLatin1Char('['));
        if (bracket > 0 && before.value(target.left(bracket)) == before.value(target))
            texts[target.left(bracket)] = text;
    }
    return texts;
}

// Glyphs of text that the font falls back to the empty box for, as the text is really laid
// out (with the fonts the system substitutes for characters the font lacks).
QString missingGlyphs(const QString &text, const QFont &font)
{
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    QTextLayout layout(line, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QString missing;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QList<quint32> glyphs = run.glyphIndexes();
        if (glyphs.contains(0u))
            missing += run.rawFont().familyName() + QLatin1Char(' ');
    }
    return missing;
}

// Where a control's text fits: the part of the control the style gives its text.
std::optional<QString> textOverflow(QWidget *control)
{
    QStyle *style = control->style();
    const QFontMetrics metrics = control->fontMetrics();
    auto overflow = [&](const QString &text, int room) -> std::optional<QString> {
        const int needed = metrics.horizontalAdvance(text);
        if (needed <= room)
            return std::nullopt;
        return QStringLiteral("\"%1\" needs %2 pixels, has %3").arg(text).arg(needed).arg(room);
    };
    if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        QStyle::SubElement element = QStyle::SE_PushButtonContents;
        if (qobject_cast<QCheckBox *>(button))
            element = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<QRadioButton *>(button))
            element = QStyle::SE_RadioButtonContents;
        const QRect room = style->subElementRect(element, &option, button);
        // A check box and a radio button draw their text after a small gap.
        const int gap = element == QStyle::SE_PushButtonContents ? 0 : 2;
        return overflow(button->text(), room.width() - gap);
    }
    if (auto *frame = qobject_cast<QGroupBox *>(control)) {
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.textAlignment = frame->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect label = style->subControlRect(QStyle::CC_GroupBox, &option,
                                                  QStyle::SC_GroupBoxLabel, frame);
        return overflow(frame->title(), frame->width() - 2 * label.left());
    }
    if (auto *label = qobject_cast<QLabel *>(control)) {
        // A link is measured as it shows, without its markup.
        QString shown = label->text();
        if (label->textFormat() == Qt::RichText) {
            QTextDocument document;
            document.setHtml(shown);
            shown = document.toPlainText();
        }
        if (std::optional<QString> fault = overflow(shown, label->contentsRect().width()))
            return fault;
        // A label that grew to its text stays inside the frame around it.
        for (auto *frame : label->parentWidget()->findChildren<QGroupBox *>(Qt::FindDirectChildrenOnly)) {
            const QRect inside = frame->geometry().adjusted(4, 0, -4, 0);
            if (frame->geometry().contains(label->geometry().center()) && !inside.contains(label->geometry()))
                return QStringLiteral("\"%1\" spills out of its frame").arg(label->text());
        }
        return std::nullopt;
    }
    if (auto *combo = qobject_cast<QComboBox *>(control)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        const QRect field = style->subControlRect(QStyle::CC_ComboBox, &option,
                                                  QStyle::SC_ComboBoxEditField, combo);
        QStringList faults;
        for (int i = 0; i < combo->count(); ++i) {
            if (std::optional<QString> fault = overflow(combo->itemText(i), field.width() - 4))
                faults << *fault;
        }
        if (!faults.isEmpty())
            return faults.join(QStringLiteral(", "));
    }
    return std::nullopt;
}

// The text of one target in one language's column.
QString catalogueText(const QString &target, const QString &code)
{
    for (const auto &[name, text] : Catalogue::builtIn().column(code)) {
        if (name == target)
            return text;
    }
    return QString();
}

// The languages Qt's translations folder has no translation of; the message boxes'
// buttons take the catalogue's words in these.
const QStringList LanguagesQtLacks = {"Dar", "Alb", "Hin", "Tha"};

UserServices::ButtonTexts catalogueButtons(const QString &code)
{
    return {catalogueText(QStringLiteral("services.okText"), code),
            catalogueText(QStringLiteral("services.yesText"), code),
            catalogueText(QStringLiteral("services.noText"), code),
            catalogueText(QStringLiteral("services.cancelText"), code)};
}

// The texts a message box's standard buttons show with the services' button texts: the
// catalogue's where given, else Qt's own in the language installed.
QMap<QString, QString> standardButtonsShown(const UserServices::ButtonTexts &given)
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    auto shown = [&](QMessageBox::StandardButton which, const QString &text) {
        return text.isEmpty() ? box.button(which)->text() : text;
    };
    return {{QStringLiteral("button OK"), shown(QMessageBox::Ok, given.ok)},
            {QStringLiteral("button Yes"), shown(QMessageBox::Yes, given.yes)},
            {QStringLiteral("button No"), shown(QMessageBox::No, given.no)},
            {QStringLiteral("button Cancel"), shown(QMessageBox::Cancel, given.cancel)}};
}

// Texts that are rightly the same in a language as in English.
struct SameWord
{
    const char *text;   // the text, or the start of the target's name ending in '*'
    const char *codes;  // the languages, or "all"
    const char *reason;
};
const SameWord SameWords[] = {
    {"OK", "Dar Alb Dut Fra Ger Ita Pol Por", "the word these languages use for OK"},
    {"ok", "Dar Alb Dut Fra Ger Ita Pol Por", "the sector button's OK, in the small letters it has in English"},
    {"Sector:", "Dut Spa", "the same word in Dutch and Spanish"},
    {"button OK", "Rus", "Qt's own Russian translation keeps OK"},
    {"Morvanex", "all", "the program's name, the caption of the About box and the progress window"},
    {"Form1.windowTitle", "all", "the program's name and the open file's"},
    {"Form1.dhetshja*", "all", "the offsets' radix: the numbers 16 and 10"},
    {"Form4.Label1", "all", "the program's name and version"},
    {"Form4.Label3", "all", "the maker's web address"},
    {"Form7.gjuhac[*", "all", "the picker lists each language by the same name in every language"},
    {"Hex", "Dut Ger Pol", "the usual short name of the base in Dutch, German and Polish"},
    {"Decimal", "Por Spa", "the same word in Portuguese and Spanish"},
    {"Octal", "Fra Por Spa", "the same word in French, Portuguese and Spanish"},
    {"Type", "Dut Fra", "the same word in Dutch and French"},
    {"Options|Options...", "Fra", "the same word in French"},
    {"File", "Ita", "the Italian name of the File menu"},
    {"Direction", "Fra", "the same word in French"},
    {"Text", "Ger", "the same word in German"},
    {" GB", "Dar Alb Chi Dut Ger Hin Ita Kor Pol Por Spa Tha Tur", "the unit's symbol in these languages"},
    {" bytes", "Dut Por Spa", "the same word in Dutch, Portuguese and Spanish"},
    {"&No", "Ita Spa", "Qt's own No in Italian and Spanish"},
    {"Form1.gjuham>*", "all", "the Language menu names each language the same way in every language"},
    {"Facebook", "all", "the name of the web site"},
    {"Fa&cebook", "all", "the name of the web site, the heading of its menu"},
    {"&File", "Ita", "the Italian name of the File menu"},
    {"&Help", "Dut", "the same word in Dutch"},
    {"Form1.facebookm>*", "all", "the Facebook menu names the maker and its products"},
    {"Form1.recentm>*", "all", "the recent documents are listed by their paths"},
    {"Big-endian", "Dut Ita Pol Por Spa", "the technical term these languages take from English"},
    {"?", "all", "the About box's heading is a question mark"},
    {"Int8|UInt8|Int16|UInt16|Int32|UInt32|Int64|UInt64|Float16|Float32|Float64|Windows-1252|UTF-8|UTF-16"
     "|ULEB128|SLEB128|FILETIME|GUID", "all", "the data inspector's types, named as programmers write them"},
};

bool sameWordAllowed(const QString &target, const QString &text, const QString &code)
{
    for (const SameWord &same : SameWords) {
        const QString codes = QString::fromLatin1(same.codes);
        if (codes != QLatin1String("all") && !codes.split(QLatin1Char(' ')).contains(code))
            continue;
        const QString what = QString::fromUtf8(same.text);
        if (what.endsWith(QLatin1Char('*')) ? target.startsWith(what.chopped(1))
                                            : (target == what || what.split(QLatin1Char('|')).contains(text)))
            return true;
    }
    return false;
}

} // namespace

class TestLanguages : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<AppFixture> m_app; // one running program for the tests that switch
    QMap<QString, QString> m_formTexts; // its texts before any language was applied

    // Everything the user sees in one language, by where it shows, as the user meets it:
    // the main window (its lists and status bar), the messages of the files (a failed open,
    // the recovery of a leftover working copy and the second question before discarding
    // it, Save As over a file that exists and its dialog's filter, Save of a file changed
    // on disk), the Find and Replace dialogs (with the messages their searches raise and the
    // buttons of those messages), the About box (and the message when no browser starts),
    // the drive list (one disk whose entry
    // and tooltip say every word the list has), the progress window and the picker.
    static QMap<QString, QString> seenInWindows(AppFixture &app, const QString &code)
    {
        AppWindows &windows = *app.windows;
        TForm1 *form = app.form();
        languageItem(form, code)->trigger();
        QMap<QString, QString> seen;
        auto look = [&](QWidget *window) {
            insertTextsOf(window, seen, Shown::Visible);
            window->hide();
        };
        int messages = 0;
        auto lookAtMessages = [&] {
            for (const ScriptedUserServices::Message &message : std::as_const(app.services.messages)) {
                seen.insert(QStringLiteral("message %1 text").arg(messages), message.text);
                seen.insert(QStringLiteral("message %1 caption").arg(messages), message.caption);
                for (int i = 0; i < message.buttonTexts.size(); ++i)
                    seen.insert(QStringLiteral("message %1 button %2").arg(messages).arg(i), message.buttonTexts[i]);
                ++messages;
            }
            app.services.messages.clear();
        };

        // Two bytes selected: the status bar names the selection too.
        teksti(form)->setFocus();
        QTest::keyClick(teksti(form), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(teksti(form), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(teksti(form), Qt::Key_Right, Qt::ShiftModifier);
        insertTextsOf(form, seen, Shown::Visible);
        insertMenuTexts(form, seen);
        // The data inspector beside the panes: its title, labels and check box.
        QAction *inspector = form->findChild<QAction *>(QStringLiteral("dataInspectorm"));
        inspector->trigger();
        auto *dock = form->findChild<QDockWidget *>(QStringLiteral("dataInspector"));
        seen.insert(QStringLiteral("data inspector title"), dock->windowTitle());
        QMap<QString, QString> withInspector;
        insertTextsOf(form, withInspector, Shown::Visible);
        for (auto shown = withInspector.cbegin(); shown != withInspector.cend(); ++shown) {
            if (dock->findChild<QObject *>(shown.key().section(QLatin1Char('.'), 1, 1)))
                seen.insert(shown.key(), shown.value());
        }
        inspector->trigger();
        // The files' messages; the leftover working copy of left.bin and the change of
        // a.bin on disk are the test's.
        app.services.openAnswers << app.dir.filePath(QStringLiteral("missing.bin"));
        form->findChild<QAction *>(QStringLiteral("qelem"))->trigger();
        app.services.openAnswers << app.dir.filePath(QStringLiteral("left.bin"));
        app.services.choices << windows.form1->messageTexts().text("Form1.discardText");
        form->findChild<QAction *>(QStringLiteral("qelem"))->trigger(); // Discard, then Cancel
        app.services.saveAnswers << app.dir.filePath(QStringLiteral("left.bin"));
        app.services.answers << UserServices::Answer::No;
        form->findChild<QAction *>(QStringLiteral("majemensim"))->trigger();
        seen.insert(QStringLiteral("save dialog filter"), app.services.saveFilters.value(0));
        app.services.saveFilters.clear();
        app.writeFile(QStringLiteral("a.bin"), QByteArray("changed by another program"));
        form->findChild<QAction *>(QStringLiteral("majemenm"))->trigger(); // No
        lookAtMessages();

        TForm2 *find = windows.form2.get();
        form->findChild<QAction *>(QStringLiteral("lypm"))->trigger();
        if (!find->isVisible())
            return {{QStringLiteral("Find"), QStringLiteral("did not open")}};
        find->ndryshimic->setCurrentIndex(1); // Hex
        find->hextek->clear();
        QTest::keyClicks(find->hextek, QStringLiteral("ff"));
        QTest::mouseClick(find->Button1, Qt::LeftButton);
        lookAtMessages();
        if (find->isVisible())
            look(find);

        TForm3 *replace = windows.form3.get();
        form->findChild<QAction *>(QStringLiteral("zavencom"))->trigger();
        if (!replace->isVisible())
            return {{QStringLiteral("Replace"), QStringLiteral("did not open")}};
        replace->ndryshimic->setCurrentIndex(1);
        replace->hextek1->clear();
        replace->hextek2->clear();
        QTest::keyClicks(replace->hextek1, QStringLiteral("ff"));
        QTest::keyClicks(replace->hextek2, QStringLiteral("00"));
        QTest::mouseClick(replace->lypparab, Qt::LeftButton);
        replace->hextek1->clear();
        replace->hextek2->clear();
        QTest::keyClicks(replace->hextek1, QStringLiteral("68"));
        QTest::keyClicks(replace->hextek2, QStringLiteral("68"));
        QTest::mouseClick(replace->zavencojtanab, Qt::LeftButton);
        lookAtMessages();
        // The bytes replaced were the same: nothing to offer for saving when the drive
        // list opens.
        form->setModifiedMarker(QByteArray("kurgjo"));
        look(replace);
        seen.insert(standardButtonsShown(app.services.standardButtonTexts));

        form->findChild<QAction *>(QStringLiteral("izotim"))->trigger();
        // No browser starts: the About box's donation button and the Donation menu item
        // give the address.
        app.services.urlsOpen = false;
        QTest::mouseClick(windows.form4->Button2, Qt::LeftButton);
        form->findChild<QAction *>(QStringLiteral("donacionm"))->trigger();
        app.services.urlsOpen = true;
        lookAtMessages();
        // The banner's words are drawn: its picture must differ from the English one.
        const QImage banner = windows.form4->Image2->pixmap().toImage();
        seen.insert(QStringLiteral("Form4.Image2 picture"),
                    QString::fromLatin1(QCryptographicHash::hash(
                        QByteArrayView(banner.constBits(), banner.sizeInBytes()), QCryptographicHash::Sha1).toHex()));
        look(windows.form4.get());

        TForm5 *drives = windows.form5.get();
        form->findChild<QAction *>(QStringLiteral("qelediskunm"))->trigger();
        for (int i = 0; i < drives->ListBox1->count(); ++i) {
            seen.insert(QStringLiteral("Form5.ListBox1[%1]").arg(i), drives->ListBox1->item(i)->text());
            seen.insert(QStringLiteral("Form5.ListBox1[%1] tooltip").arg(i), drives->ListBox1->item(i)->toolTip());
        }
        look(drives);

        windows.form6->showBeside(form);
        look(windows.form6.get());
        seen.insert(QStringLiteral("Form2 progress caption"),
                    SectorRules::progressCaption(form->messageTexts().text("Form2.searchingText"), 19333, 2097151,
                                                 form->messageTexts().text("Form2.sectorOfText")));
        seen.insert(QStringLiteral("Form3 progress caption"),
                    SectorRules::progressCaption(form->messageTexts().text("Form3.searchingText"), 19333, 2097151,
                                                 form->messageTexts().text("Form3.sectorOfText")));

        form->findChild<QAction *>(QStringLiteral("vetitm"))->trigger();
        look(windows.form7.get());
        return seen;
    }

private slots:
    void initTestCase()
    {
        m_app = std::make_unique<AppFixture>();
        QVERIFY(m_app->start());
        m_formTexts = allTexts(*m_app->windows);
    }
    void cleanupTestCase() { m_app.reset(); }

    // Every row names a control or message that exists, so no language leaves a text
    // behind in English.
    void everyTargetExists()
    {
        const QStringList buttons = {"services.okText", "services.yesText", "services.noText",
                                     "services.cancelText"};
        for (const CatalogueRow &row : Catalogue::builtIn().rows()) {
            if (row.target != QLatin1String("settings") && !buttons.contains(row.target))
                QVERIFY2(m_formTexts.contains(row.target), qPrintable(row.target));
        }
    }

    // Each item of the Language menu relabels exactly the catalogue's targets at once,
    // records its code, and English afterwards brings back every English text. No text
    // is wider than its control and every character has its glyph.
    void languageMenu_data()
    {
        QTest::addColumn<QString>("code");
        for (const Language &language : languages())
            QTest::newRow(language.code) << QString::fromLatin1(language.code);
    }
    void languageMenu()
    {
        QFETCH(QString, code);
        AppWindows &windows = *m_app->windows;
        TForm1 *form = m_app->form();

        languageItem(form, code)->trigger();
        QCOMPARE(allTexts(windows), withColumn(m_formTexts, code));
        // The menu's check mark stands at this language and no other.
        for (const Language &language : languages()) {
            QAction *item = languageItem(form, QString::fromLatin1(language.code));
            QVERIFY(item->isCheckable());
            QCOMPARE(item->isChecked(), code == QLatin1String(language.code));
        }
        QCOMPARE(readFile(m_app->settingsPath()), code.toLatin1());
        // Qt's own translation speaks the language where Qt has one; elsewhere the message
        // boxes' buttons say the catalogue's words.
        QCOMPARE(m_app->services.standardButtonTexts,
                 LanguagesQtLacks.contains(code) ? catalogueButtons(code) : UserServices::ButtonTexts{});

        QStringList faults;
        for (QWidget *window : windowsOf(windows)) {
            if (window == form)
                continue;
            for (QWidget *control : window->findChildren<QWidget *>()) {
                if (std::optional<QString> fault = textOverflow(control))
                    faults << window->objectName() + QLatin1Char('.') + control->objectName()
                            + QStringLiteral(": ") + *fault;
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));

        // The main window's lists and sector row: each label stays clear of the box after
        // it, the button's text and every item of the lists fit.
        QStringList sectorRowFaults;
        const std::pair<const char *, const char *> sectorRow[] = {{"Label1", "Edit2"}, {"Label2", "Label3"}};
        for (const auto &[labelName, nextName] : sectorRow) {
            const auto *label = form->findChild<QLabel *>(QLatin1String(labelName));
            const auto *next = form->findChild<QWidget *>(QLatin1String(nextName));
            if (label->geometry().right() >= next->geometry().left())
                sectorRowFaults << QStringLiteral("Form1.%1: \"%2\" runs into %3")
                                       .arg(QLatin1String(labelName), label->text(), QLatin1String(nextName));
        }
        for (const char *name : {"shkotesektorib", "Label1", "Label2", "ndryshimic", "dhetshja"}) {
            if (std::optional<QString> fault = textOverflow(form->findChild<QWidget *>(QLatin1String(name))))
                sectorRowFaults << QStringLiteral("Form1.%1: ").arg(QLatin1String(name)) + *fault;
        }
        // The radix list stands right of the base list, however wide that has grown.
        if (form->findChild<QWidget *>(QStringLiteral("ndryshimic"))->geometry().right()
            >= form->findChild<QWidget *>(QStringLiteral("dhetshja"))->geometry().left())
            sectorRowFaults << QStringLiteral("Form1.ndryshimic runs into dhetshja");
        QVERIFY2(sectorRowFaults.isEmpty(), qPrintable(sectorRowFaults.join(QStringLiteral("; "))));

        // At the window's designed width every menu heading shows in the menu bar itself,
        // none behind the bar's extension button.
        QCOMPARE(form->width(), 872);
        auto *bar = form->findChild<QMenuBar *>(QStringLiteral("MainMenu1"));
        QStringList hidden;
        for (QAction *heading : bar->actions()) {
            const QRect place = bar->actionGeometry(heading); // lays the bar out for the texts
            if (heading->isVisible() && (place.isEmpty() || !bar->rect().contains(place)))
                hidden << heading->text();
        }
        if (auto *extension = bar->findChild<QWidget *>(QStringLiteral("qt_menubar_ext_button")))
            QVERIFY2(extension->isHidden(), qPrintable(QStringLiteral("behind the extension: ") + hidden.join(QStringLiteral(", "))));
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QStringLiteral(", "))));

        for (const CatalogueRow &row : Catalogue::builtIn().rows()) {
            const QString text = Catalogue::builtIn().text(row.number, code);
            const qsizetype dot = row.target.indexOf(QLatin1Char('.'));
            QWidget *window = windows.form1->window();
            for (QWidget *w : windowsOf(windows)) {
                if (w->objectName() == row.target.left(dot))
                    window = w;
            }
            QFont font = window->font();
            if (auto *control = window->findChild<QWidget *>(row.target.mid(dot + 1)))
                font = control->font();
            else if (window == form)
                font = form->findChild<QMenu *>(QStringLiteral("skedarim"))->font(); // menu items are drawn in the menus' font
            const QString missing = missingGlyphs(text, font);
            QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("row %1 \"%2\" in %3")
                                                       .arg(row.number).arg(text, missing)));
        }

        languageItem(form, QStringLiteral("Eng"))->trigger();
        QCOMPARE(allTexts(windows), withColumn(m_formTexts, QStringLiteral("Eng")));
        QCOMPARE(m_app->services.standardButtonTexts, UserServices::ButtonTexts{});
        QCOMPARE(readFile(m_app->settingsPath()), QByteArray("Eng"));
        // The captions keep access letters in every language; their shortcuts stay.
        QCOMPARE(m_formTexts.value(QStringLiteral("Form1.qelem")), QStringLiteral("&Open..."));
        QCOMPARE(qelem(form)->text(), QStringLiteral("&Open..."));
        QCOMPARE(qelem(form)->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    }

    // Each language, window by window as the user opens them (see seenInWindows): no text
    // the user sees there is still the English one, but for the words that are the same
    // in the language (SameWords, each with its reason).
    void noEnglishLeft_data()
    {
        QTest::addColumn<QString>("code");
        for (const Language &language : languages()) {
            if (qstrcmp(language.code, "Eng") != 0)
                QTest::newRow(language.code) << QString::fromLatin1(language.code);
        }
    }
    void noEnglishLeft()
    {
        QFETCH(QString, code);
        FakeBlockDevices system;
        system.device(QStringLiteral("sdz"), 8589934592ULL, {}, true, false);
        FakeBlockDevices::write(system.sys + QStringLiteral("/block/sdz/removable"), "1\n");
        AppFixture app;
        QVERIFY(app.start());
        app.windows->form5->sysRoot = system.sys;
        app.windows->form5->devRoot = system.dev;
        app.openDocument(QStringLiteral("a.bin"), QByteArray("hello"));
        // The working copy of a run that did not end normally, with changes never saved.
        const QString leftFile = app.writeFile(QStringLiteral("left.bin"), QByteArray("original"));
        WorkingCopy::Result leftover = WorkingCopy::create(leftFile, leftFile + QStringLiteral(".temp"));
        QVERIFY2(leftover.object, qPrintable(englishReason(leftover.status)));
        QVERIFY(leftover.object->write(0, "changed", 7).ok());
        leftover.object.reset();

        const QMap<QString, QString> english = seenInWindows(app, QStringLiteral("Eng"));
        const QMap<QString, QString> seen = seenInWindows(app, code);
        for (const QString &key : english.keys())
            QVERIFY2(seen.contains(key), qPrintable(key));
        QCOMPARE(seen.keys(), english.keys());
        // Every kind of text was met.
        for (const char *what : {"message 0 text", "message 1 text", "message 1 button 0", "message 2 text",
                                 "message 3 text", "message 4 text", "message 4 button 1", "message 6 text", "message 9 text",
                                 "Form1.StatusBar1Panel0", "Form1.ndryshimic[3]", "save dialog filter",
                                 "Form1.ndryshom>undom", "Form1.PopupMenu1>redopm", "Form1.viewm",
                                 "Form1.inspectorBigEndian", "Form1.inspectorUnixTime32Label",
                                 "data inspector title", "Form1.lypb.toolTip", "Form4.Image2 picture",
                                 "Form5.ListBox1[0] tooltip",
                                 "Form2.ndryshimic[0]", "Form4.Button2", "Form7.Button1", "button Yes"})
            QVERIFY2(seen.contains(QLatin1String(what)), what);
        QStringList left;
        for (auto shown = seen.cbegin(); shown != seen.cend(); ++shown) {
            if (shown.value().trimmed().isEmpty())
                continue;
            if (shown.value() == english.value(shown.key()) && !sameWordAllowed(shown.key(), shown.value(), code))
                left << shown.key() + QStringLiteral(": \"") + shown.value() + QLatin1Char('"');
        }
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral("; "))));
    }

    // On a device, in each language: the message for a sector box text that is no number,
    // the sector row's labels, the caption of the skip-zero progress window and the message
    // when a loop device attached read-only opens are not the English ones (real loop
    // devices; skipped where none can be made).
    void deviceTextsInTheLanguage_data() { noEnglishLeft_data(); }
    void deviceTextsInTheLanguage()
    {
        QFETCH(QString, code);
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("disk.img"));
        QByteArray sectors(64 * 512, '\0');
        sectors[63 * 512] = 1; // skip-zero stops in the last sector
        writeFile(image, sectors);
        LoopDevice loop;
        if (!loop.attach(image))
            QSKIP(qPrintable(loop.error));
        LoopDevice readOnlyLoop;
        if (!readOnlyLoop.attach(image, {.readOnly = true}))
            QSKIP(qPrintable(readOnlyLoop.error));
        AppFixture app;
        QVERIFY(app.start());
        TForm1 *form = app.form();
        QVERIFY(form->openDevice(loop.name));
        app.services.messages.clear();

        QMap<QString, QString> english;
        QMap<QString, QString> seen;
        for (const QString &language : {QStringLiteral("Eng"), code}) {
            QMap<QString, QString> &texts = language == QLatin1String("Eng") ? english : seen;
            languageItem(form, language)->trigger();
            Edit2(form)->setText(QStringLiteral("12x"));
            QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("shkotesektorib")), Qt::LeftButton);
            texts.insert(QStringLiteral("not a number"), app.services.messages.value(0).text);
            app.services.messages.clear();
            for (const char *name : {"Label1", "Label2", "shkotesektorib"})
                texts.insert(QLatin1String(name), *shownText(form->findChild<QWidget *>(QLatin1String(name))));
            form->findChild<QAction *>(QStringLiteral("kalojzerotm"))->trigger();
            texts.insert(QStringLiteral("progress caption"), app.windows->form6->windowTitle());
            QTRY_VERIFY(!app.windows->form6->isVisible());
            app.services.messages.clear();
            form->findChild<QPushButton *>(QStringLiteral("shkotesektorib"))->setFocus();
            Edit2(form)->setText(QStringLiteral("0"));
            QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("shkotesektorib")), Qt::LeftButton);
            QVERIFY(form->openDevice(readOnlyLoop.name));
            texts.insert(QStringLiteral("read-only loop device"), app.services.messages.value(0).text);
            app.services.messages.clear();
            QVERIFY(form->openDevice(loop.name));
        }
        QCOMPARE(english.value(QStringLiteral("not a number")), QStringLiteral("\"12x\" is not a sector number."));
        QVERIFY2(english.value(QStringLiteral("read-only loop device")).contains(QStringLiteral(" is a loop device attached read-only.")),
                 qPrintable(english.value(QStringLiteral("read-only loop device"))));
        QVERIFY2(english.value(QStringLiteral("progress caption")).contains(QStringLiteral("sector ")),
                 qPrintable(english.value(QStringLiteral("progress caption"))));
        QStringList left;
        for (auto shown = seen.cbegin(); shown != seen.cend(); ++shown) {
            if (shown.value() == english.value(shown.key()) && !sameWordAllowed(shown.key(), shown.value(), code))
                left << shown.key() + QStringLiteral(": \"") + shown.value() + QLatin1Char('"');
        }
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral("; "))));
    }

    // A failure's reason of the program's own speaks the language chosen, and goes back to
    // English with it; the sentence around it is the same in every language.
    void failureReasonFollowsTheLanguage()
    {
        AppFixture app;
        QVERIFY(app.start());
        TForm1 *form = app.form();
        const QString folder = app.dir.filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkdir(folder));
        const std::pair<const char *, QString> cases[] = {
            {"Ger", folder + QStringLiteral(" lässt sich nicht öffnen:\nDas ist keine gewöhnliche Datei")},
            {"Rus", QStringLiteral("Невозможно открыть ") + folder + QStringLiteral(":\nЭто не обычный файл")},
            {"Eng", QStringLiteral("Cannot open ") + folder + QStringLiteral(":\nIt is not an ordinary file")},
        };
        for (const auto &[code, text] : cases) {
            languageItem(form, QLatin1String(code))->trigger();
            app.services.messages.clear();
            QVERIFY(!form->openFileDocument(folder, folder));
            QCOMPARE(app.services.messages.size(), 1);
            QCOMPARE(app.services.messages[0].text, text);
        }
    }

    // The base list speaks the language and is read by the item's position: Octal chosen
    // in German shows octal cells and stays chosen through Russian and English; the status
    // bar changes its words with the language at once.
    void baseListAndStatusBarFollowTheLanguage()
    {
        AppFixture app;
        QVERIFY(app.start());
        TForm1 *form = app.form();
        app.openDocument(QStringLiteral("a.bin"), QByteArray("hello"));
        languageItem(form, QStringLiteral("Ger"))->trigger();
        QCOMPARE(statusPanel0(form)->text(),
                 QStringLiteral("Cursor(Hex): 0         Cursor(Dez): 0         Bytes: 5    _"));
        chooseFromList(ndryshimic(form), QStringLiteral("Oktal"));
        QVERIFY2(hextek(form)->toPlainText().startsWith(QStringLiteral("150 145 154 154 157")),
                 qPrintable(hextek(form)->toPlainText()));

        languageItem(form, QStringLiteral("Rus"))->trigger();
        QCOMPARE(ndryshimic(form)->currentText(), QStringLiteral("Восьмер."));
        QVERIFY(hextek(form)->toPlainText().startsWith(QStringLiteral("150 145 154 154 157")));
        QCOMPARE(statusPanel0(form)->text(),
                 QStringLiteral("Курсор(Шестн.): 0         Курсор(Дес.): 0         Байт: 5    _"));

        languageItem(form, QStringLiteral("Eng"))->trigger();
        QCOMPARE(ndryshimic(form)->currentText(), QStringLiteral("Octal"));
        QVERIFY(hextek(form)->toPlainText().startsWith(QStringLiteral("150 145 154 154 157")));
        QCOMPARE(statusPanel0(form)->text(), expectedStatusText(0, 5));
        chooseFromList(ndryshimic(form), QStringLiteral("Hex"));
        QVERIFY(hextek(form)->toPlainText().startsWith(QStringLiteral("68 65 6c 6c 6f")));

        // A selection's length has its word in the language too, switched while it shows.
        teksti(form)->setFocus();
        QTest::keyClick(teksti(form), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(teksti(form), Qt::Key_Right, Qt::ShiftModifier);
        QVERIFY2(statusPanel0(form)->text().endsWith(QStringLiteral("Bytes: 5         Selected: 2    _")),
                 qPrintable(statusPanel0(form)->text()));
        languageItem(form, QStringLiteral("Ger"))->trigger();
        QVERIFY2(statusPanel0(form)->text().endsWith(QStringLiteral("Bytes: 5         Ausgewählt: 2    _")),
                 qPrintable(statusPanel0(form)->text()));
        languageItem(form, QStringLiteral("Kor"))->trigger();
        QVERIFY2(statusPanel0(form)->text().endsWith(QStringLiteral("바이트: 5         선택됨: 2    _")),
                 qPrintable(statusPanel0(form)->text()));
    }

    // Qt's own buttons and dialogs switch with the language at run time: Qt's translation
    // where it has one (German), the catalogue's words on the message boxes' buttons
    // where it has none (Thai, whose file dialogs stay in Qt's English), and Qt's English
    // again after English.
    void qtTextsFollowTheLanguage()
    {
        languageItem(m_app->form(), QStringLiteral("Eng"))->trigger(); // no translation of its own
        QWidget main;
        main.setObjectName(QStringLiteral("Form1"));
        TForm7 picker;
        QtUserServices services;
        QTemporaryDir dir;
        MessageCatalogue messages;
        LanguageSwitch languageSwitch({&main}, &picker, messages, services);
        languageSwitch.setSettingsFile(SettingsFile(dir.path(), QString()));

        struct Step
        {
            const char *code;
            QStringList buttons; // Yes, No, Cancel of a question, then OK of a notice
            QString open;        // the open dialog's accept button
        };
        const Step steps[] = {
            {"Ger", {"&Ja", "&Nein", "Abbrechen", "OK"}, QStringLiteral("&Öffnen")},
            {"Tha", {"ใช่", "ไม่ใช่", "ยกเลิก", "ตกลง"}, QStringLiteral("&Open")},
            {"Pol", {"&Tak", "&Nie", "Anuluj", "OK"}, QStringLiteral("&Otwórz")},
            {"Eng", {"&Yes", "&No", "Cancel", "OK"}, QStringLiteral("&Open")},
        };
        for (const Step &step : steps) {
            languageSwitch.applyLanguage(step.code);
            QStringList buttons;
            {
                ModalAnswerer<QMessageBox> answer([&](QMessageBox *box) {
                    if (buttons.isEmpty()) {
                        for (auto which : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
                            buttons << box->button(which)->text();
                    }
                    box->button(QMessageBox::Cancel)->click();
                });
                services.message(QStringLiteral("Save changes to a.bin ?"), QStringLiteral("Morvanex"),
                                 UserServices::Icon::Question, UserServices::Buttons::YesNoCancel,
                                 UserServices::Answer::Yes);
            }
            {
                ModalAnswerer<QMessageBox> answer([&](QMessageBox *box) {
                    if (buttons.size() == 3)
                        buttons << box->button(QMessageBox::Ok)->text();
                    box->button(QMessageBox::Ok)->click();
                });
                services.message(QStringLiteral("Cannot save."), QStringLiteral("Morvanex"),
                                 UserServices::Icon::Error, UserServices::Buttons::Ok, UserServices::Answer::Ok);
            }
            QString open;
            {
                ModalAnswerer<QFileDialog> answer([&](QFileDialog *dialog) {
                    const auto *box = dialog->findChild<QDialogButtonBox *>();
                    for (QAbstractButton *button : box->buttons()) {
                        if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
                            open = button->text();
                    }
                    dialog->reject();
                });
                services.openFileName(dir.path());
            }
            QCOMPARE(buttons, step.buttons);
            QCOMPARE(open, step.open);
        }
    }

    // The settings file at start: a known code applies its language (and keeps the bytes
    // after it); no file shows the picker; anything else leaves the windows' own texts.
    void startup_data()
    {
        QTest::addColumn<QByteArray>("content"); // "<missing>": no file
        QTest::addColumn<QString>("openCaption");
        QTest::addColumn<bool>("picker");
        QTest::newRow("no file") << QByteArray("<missing>") << QStringLiteral("&Open...") << true;
        QTest::newRow("French and more") << QByteArray("Fra\r\nmore") << QStringLiteral("&Ouvrir...") << false;
        QTest::newRow("Korean") << QByteArray("Kor") << QStringLiteral("열기(&O)...") << false;
        QTest::newRow("short") << QByteArray("Fr") << QStringLiteral("&Open...") << false;
        QTest::newRow("empty") << QByteArray() << QStringLiteral("&Open...") << false;
        QTest::newRow("unknown code") << QByteArray("Xyz") << QStringLiteral("&Open...") << false;
        QTest::newRow("lower case") << QByteArray("fra") << QStringLiteral("&Open...") << false;
        QTest::newRow("not ASCII") << QByteArray("\xc3\xa7\xff\x00", 4) << QStringLiteral("&Open...") << false;
    }
    void startup()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, openCaption);
        QFETCH(bool, picker);
        AppFixture app;
        QFile::remove(app.settingsPath());
        if (content != "<missing>")
            writeFile(app.settingsPath(), content);
        QVERIFY(app.start());
        TForm1 *form = app.form();
        QCOMPARE(qelem(form)->text(), openCaption);
        QCOMPARE(app.windows->form7->isVisible(), picker);
        QCOMPARE(form->isAuxWindowOpen(), picker);
        QCOMPARE(readFile(app.settingsPath()), content);
        if (picker)
            QCOMPARE(app.windows->form7->pos(), form->pos() + QPoint(300, 300));
    }

    // The built-in pictures say their tagline in the language: the splash in the language
    // recorded (it shows before the language is applied), the About box's banner in the
    // language chosen while the box is open.
    void picturesSpeakTheLanguage()
    {
        AppFixture app;
        writeFile(app.settingsPath(), "Ger");
        QVERIFY(app.start());
        const QString german = catalogueText(QStringLiteral("Form8.taglineText"), QStringLiteral("Ger"));
        QCOMPARE(german, QStringLiteral("Editor für Rohbytes"));
        QVERIFY(app.windows->form8->usedBuiltInImage());
        QCOMPARE(app.windows->form8->image(), Artwork::splash(german));
        QVERIFY(app.windows->form8->image() != Artwork::splash(QStringLiteral("raw byte editor")));

        app.form()->findChild<QAction *>(QStringLiteral("izotim"))->trigger();
        TForm4 *about = app.windows->form4.get();
        QVERIFY(about->isVisible());
        QCOMPARE(about->Image2->pixmap().toImage(), Artwork::aboutBanner(german).toImage());
        languageItem(app.form(), QStringLiteral("Tha"))->trigger();
        QCOMPARE(about->Image2->pixmap().toImage(),
                 Artwork::aboutBanner(catalogueText(QStringLiteral("Form4.taglineText"), QStringLiteral("Tha"))).toImage());
        languageItem(app.form(), QStringLiteral("Eng"))->trigger();
        QCOMPARE(about->Image2->pixmap().toImage(), Artwork::aboutBanner(QStringLiteral("raw byte editor")).toImage());
    }

    // A language chosen later is written over the first three bytes only.
    void laterChangeKeepsFurtherBytes()
    {
        AppFixture app;
        writeFile(app.settingsPath(), "Fra\nwindow=maximized");
        QVERIFY(app.start());
        languageItem(app.form(), QStringLiteral("Ger"))->trigger();
        QCOMPARE(qelem(app.form())->text(), QStringLiteral("&Öffnen..."));
        QCOMPARE(readFile(app.settingsPath()), QByteArray("Ger\nwindow=maximized"));
    }

    // First start: the picker proposes the system's language (Albanian here, see main);
    // the user picks German, and the next start is German without the picker.
    void firstStart()
    {
        AppFixture first;
        QFile::remove(first.settingsPath());
        QVERIFY(first.start());
        TForm7 *picker = first.windows->form7.get();
        QVERIFY(picker->isVisible());
        QCOMPARE(picker->gjuhac->currentText(), QStringLiteral("Dardan (Illyrian)"));
        chooseFromList(picker->gjuhac, QStringLiteral("German"));
        QTest::mouseClick(picker->Button1, Qt::LeftButton);
        QVERIFY(!picker->isVisible());
        QVERIFY(!first.form()->isAuxWindowOpen());
        QCOMPARE(qelem(first.form())->text(), QStringLiteral("&Öffnen..."));
        QCOMPARE(first.windows->form6->Button1->text(), QStringLiteral("Abbrechen"));
        QCOMPARE(readFile(first.settingsPath()), QByteArray("Ger"));

        AppFixture next;
        writeFile(next.settingsPath(), readFile(first.settingsPath()));
        QVERIFY(next.start());
        QVERIFY(!next.windows->form7->isVisible());
        QCOMPARE(qelem(next.form())->text(), QStringLiteral("&Öffnen..."));
        QCOMPARE(next.form()->messageTexts().text("Form1.saveChangesText"), QStringLiteral("Änderungen speichern in "));
    }

    // OK without touching the list applies the language proposed.
    void okAppliesTheProposal()
    {
        AppFixture app;
        QFile::remove(app.settingsPath());
        QVERIFY(app.start());
        QTest::mouseClick(app.windows->form7->Button1, Qt::LeftButton);
        QCOMPARE(qelem(app.form())->text(), QStringLiteral("&Qele..."));
        QCOMPARE(readFile(app.settingsPath()), QByteArray("Dar"));
    }

    // With nowhere to keep the setting the language still changes, and the next start
    // asks again.
    void nowhereToKeepTheLanguage()
    {
        AppFixture app;
        QFile::remove(app.settingsPath());
        app.windows->languages->setSettingsFile(SettingsFile(QString(), QString()));
        QVERIFY(app.start());
        TForm7 *picker = app.windows->form7.get();
        QVERIFY(picker->isVisible());
        chooseFromList(picker->gjuhac, QStringLiteral("Polish"));
        QTest::mouseClick(picker->Button1, Qt::LeftButton);
        QCOMPARE(qelem(app.form())->text(), QStringLiteral("&Otwórz..."));
        QCOMPARE(app.windows->languages->settingsFile().readLanguageCode(), std::nullopt);
        QCOMPARE(namesIn(app.dir.path()), QStringList());
    }

    // The picker: its frame and size, keys typed into the list are dropped (the arrow
    // keys still choose), Escape closes it as Cancel would; Options... shows it again beside
    // the main window.
    void picker()
    {
        TForm1 *form = m_app->form();
        TForm7 *picker = m_app->windows->form7.get();
        QVERIFY(!picker->isVisible());
        form->findChild<QAction *>(QStringLiteral("vetitm"))->trigger();
        QVERIFY(picker->isVisible());
        QVERIFY(form->isAuxWindowOpen());
        QCOMPARE(picker->pos(), form->pos() + QPoint(300, 300));
        QCOMPARE(picker->windowTitle(), QStringLiteral("Morvanex   (Select Language)"));
        QCOMPARE(picker->size(), QSize(244, 57));
        QVERIFY(!(picker->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(picker->Button1->text(), QStringLiteral("OK"));
        QStringList names;
        for (int i = 0; i < picker->gjuhac->count(); ++i)
            names << picker->gjuhac->itemText(i);
        QCOMPARE(names, QStringList({"Alban (Illyrian)", "Chinese", "Dardan (Illyrian)", "Dutch",
                                     "English", "Français", "German", "Hindi", "Italiano",
                                     "Korean", "Polish", "Portuguese", "Russian", "Spanish",
                                     "Thai", "Türkçe"}));

        chooseFromList(picker->gjuhac, QStringLiteral("English"));
        picker->activateWindow();
        picker->gjuhac->setFocus();
        QTest::keyClicks(picker->gjuhac, QStringLiteral("Tg "));
        QCOMPARE(picker->gjuhac->currentText(), QStringLiteral("English"));
        QTest::keyClick(picker->gjuhac, Qt::Key_Down);
        QCOMPARE(picker->gjuhac->currentText(), QStringLiteral("Français"));
        // Escape leaves it as Cancel would: hidden, the language as it was.
        const QByteArray recorded = readFile(m_app->settingsPath());
        QTest::keyClick(picker, Qt::Key_Escape);
        QVERIFY(!picker->isVisible());
        QVERIFY(!form->isAuxWindowOpen());
        QCOMPARE(readFile(m_app->settingsPath()), recorded);

        // While it is open, Open and Open Drive show nothing.
        form->findChild<QAction *>(QStringLiteral("vetitm"))->trigger();
        QVERIFY(picker->isVisible());
        m_app->services.reset();
        form->findChild<QAction *>(QStringLiteral("qelem"))->trigger();
        form->findChild<QAction *>(QStringLiteral("qelediskunm"))->trigger();
        QCOMPARE(m_app->services.openDialogs, 0);
        QVERIFY(!m_app->windows->form5->isVisible());
        QVERIFY(m_app->services.messages.isEmpty());

        chooseFromList(picker->gjuhac, QStringLiteral("English"));
        QTest::mouseClick(picker->Button1, Qt::LeftButton);
        QVERIFY(!picker->isVisible());
        QVERIFY(!form->isAuxWindowOpen());
        QCOMPARE(readFile(m_app->settingsPath()), QByteArray("Eng"));
    }
};

int main(int argc, char *argv[])
{
    // The system's language for the picker's proposal: Albanian.
    qputenv("LC_ALL", "sq_AL.UTF-8");
    QApplication application(argc, argv);
    TestLanguages test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_languages.moc"
