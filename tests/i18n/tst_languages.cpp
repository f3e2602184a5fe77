#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGlyphRun>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextDocument>
#include <QTextLayout>

#include "app/tform1.h"
#include "dialogs/tform4.h"
#include "i18n/catalogue.h"
#include "i18n/language_switch.h"
#include "i18n/tform7.h"
#include "io/tform5.h"
#include "io/tform6.h"
#include "search/tform2.h"
#include "search/tform3.h"
#include "support/app_fixture.h"
#include "support/file_helpers.h"
#include "support/gui_helpers.h"

namespace {

QList<QWidget *> windowsOf(AppWindows &windows)
{
    return {windows.form1.get(), windows.form2.get(), windows.form3.get(), windows.form4.get(),
            windows.form5.get(), windows.form6.get(), windows.form7.get()};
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

// Every text the relabelled windows show, and their message texts, by target name (an
// item of a list as "name[i]").
QMap<QString, QString> allTexts(AppWindows &windows)
{
    QMap<QString, QString> texts;
    for (QWidget *window : windowsOf(windows)) {
        texts.insert(window->objectName() + QStringLiteral(".windowTitle"), window->windowTitle());
        for (QObject *child : window->findChildren<QObject *>()) {
            const std::optional<QString> text = shownText(child);
            if (!text || child->objectName().isEmpty())
                continue;
            const QString name = window->objectName() + QLatin1Char('.') + child->objectName();
            texts.insert(name, *text);
            if (auto *list = qobject_cast<QComboBox *>(child)) {
                for (int i = 0; i < list->count(); ++i)
                    texts.insert(name + QStringLiteral("[%1]").arg(i), list->itemText(i));
            }
        }
    }
    TForm1 *f1 = windows.form1.get();
    TForm2 *f2 = windows.form2.get();
    TForm3 *f3 = windows.form3.get();
    texts.insert(QStringLiteral("Form1.saveChangesText"), f1->saveChangesText);
    texts.insert(QStringLiteral("Form1.replaceExistingText"), f1->replaceExistingText);
    texts.insert(QStringLiteral("Form1.searchingText"), f1->searchingText);
    texts.insert(QStringLiteral("Form2.cannotFindText"), f2->cannotFindText);
    texts.insert(QStringLiteral("Form2.findCaptionText"), f2->findCaptionText);
    texts.insert(QStringLiteral("Form2.searchingText"), f2->searchingText);
    texts.insert(QStringLiteral("Form3.cannotFindText"), f3->cannotFindText);
    texts.insert(QStringLiteral("Form3.findCaptionText"), f3->findCaptionText);
    texts.insert(QStringLiteral("Form3.saveChangesText"), f3->saveChangesText);
    texts.insert(QStringLiteral("Form3.searchingText"), f3->searchingText);
    texts.insert(QStringLiteral("Form3.replaceCaptionText"), f3->replaceCaptionText);
    texts.insert(QStringLiteral("Form3.replacedCountText"), f3->replacedCountText);
    texts.insert(QStringLiteral("Form2.sectorOfText"), f2->sectorOfText);
    texts.insert(QStringLiteral("Form3.sectorOfText"), f3->sectorOfText);
    const DriveList::Texts &drives = windows.form5->texts;
    texts.insert(QStringLiteral("Form5.gigabytesText"), drives.gigabytes);
    texts.insert(QStringLiteral("Form5.noAccessMarkText"), drives.noAccessMark);
    texts.insert(QStringLiteral("Form5.bytesText"), drives.bytes);
    texts.insert(QStringLiteral("Form5.removableText"), drives.removable);
    texts.insert(QStringLiteral("Form5.readOnlyText"), drives.readOnly);
    texts.insert(QStringLiteral("Form5.noAccessText"), drives.noAccess);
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

QAction *openItem(TForm1 *form)
{
    return form->findChild<QAction *>(QStringLiteral("qelem"));
}

QAction *languageItem(TForm1 *form, const QString &code)
{
    for (const Language &language : languages()) {
        if (code == QLatin1String(language.code))
            return form->findChild<QAction *>(QString::fromLatin1(language.menuItem));
    }
    return nullptr;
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

} // namespace

class TestLanguages : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<AppFixture> m_app; // one running program for the tests that switch
    QMap<QString, QString> m_formTexts; // its texts before any language was applied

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
        // The form's own captions lose their access letters; their shortcuts stay.
        QCOMPARE(m_formTexts.value(QStringLiteral("Form1.qelem")), QStringLiteral("&Open..."));
        QCOMPARE(openItem(form)->text(), QStringLiteral("Open..."));
        QCOMPARE(openItem(form)->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    }

    // The settings file at start: a known code applies its language (and keeps the bytes
    // after it); no file shows the picker; anything else leaves the windows' own texts.
    void startup_data()
    {
        QTest::addColumn<QByteArray>("content"); // "<missing>": no file
        QTest::addColumn<QString>("openCaption");
        QTest::addColumn<bool>("picker");
        QTest::newRow("no file") << QByteArray("<missing>") << QStringLiteral("&Open...") << true;
        QTest::newRow("French and more") << QByteArray("Fra\r\nmore") << QStringLiteral("Ouvrir...") << false;
        QTest::newRow("Korean") << QByteArray("Kor") << QStringLiteral("열기...") << false;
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
        QCOMPARE(openItem(form)->text(), openCaption);
        QCOMPARE(app.windows->form7->isVisible(), picker);
        QCOMPARE(form->isAuxWindowOpen(), picker);
        QCOMPARE(readFile(app.settingsPath()), content);
        if (picker)
            QCOMPARE(app.windows->form7->pos(), form->pos() + QPoint(300, 300));
    }

    // A language chosen later is written over the first three bytes only.
    void laterChangeKeepsFurtherBytes()
    {
        AppFixture app;
        writeFile(app.settingsPath(), "Fra\nwindow=maximized");
        QVERIFY(app.start());
        languageItem(app.form(), QStringLiteral("Ger"))->trigger();
        QCOMPARE(openItem(app.form())->text(), QStringLiteral("Öffnen..."));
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
        QCOMPARE(openItem(first.form())->text(), QStringLiteral("Öffnen..."));
        QCOMPARE(first.windows->form6->Button1->text(), QStringLiteral("Abbrechen"));
        QCOMPARE(readFile(first.settingsPath()), QByteArray("Ger"));

        AppFixture next;
        writeFile(next.settingsPath(), readFile(first.settingsPath()));
        QVERIFY(next.start());
        QVERIFY(!next.windows->form7->isVisible());
        QCOMPARE(openItem(next.form())->text(), QStringLiteral("Öffnen..."));
        QCOMPARE(next.form()->saveChangesText, QStringLiteral("Änderungen speichern in "));
    }

    // OK without touching the list applies the language proposed.
    void okAppliesTheProposal()
    {
        AppFixture app;
        QFile::remove(app.settingsPath());
        QVERIFY(app.start());
        QTest::mouseClick(app.windows->form7->Button1, Qt::LeftButton);
        QCOMPARE(openItem(app.form())->text(), QStringLiteral("Qele..."));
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
        QCOMPARE(openItem(app.form())->text(), QStringLiteral("Otwórz..."));
        QCOMPARE(app.windows->languages->settingsFile().readLanguageCode(), std::nullopt);
        QCOMPARE(namesIn(app.dir.path()), QStringList());
    }

    // The picker: its frame and size, keys typed into the list are dropped (the arrow
    // keys still choose), Escape does not close it; Options... shows it again beside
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
        QTest::keyClick(picker, Qt::Key_Escape);
        QVERIFY(picker->isVisible());
        picker->close();
        QVERIFY(picker->isVisible());

        QTest::keyClick(picker->gjuhac, Qt::Key_Up);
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
