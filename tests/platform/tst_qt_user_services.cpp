// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

#include "platform/native_path.h"
#include "platform/qt_user_services.h"
#include "support/modal_answerer.h"

namespace {

// Types a path into a file dialog's name box, as the user does (selectFile leaves the
// box alone while it has the focus).
void typeFileName(QFileDialog *dialog, const QString &path)
{
    // The box is found by the object name it has in Qt's own widget dialog. Without such a child
    // nothing is typed, and the caller's comparison of the returned path then fails.
    if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        edit->setText(path);
}

} // namespace

// The service calls are modal and return only once their dialog is answered, so each test sets up
// a ModalAnswerer before the call. Its callback records what the dialog shows and then presses
// something; the comparisons follow after the call has returned.
class TestQtUserServices : public QObject
{
    Q_OBJECT
private slots:
    // The message box shows the text as plain text with a carriage return as a line
    // break, the caption, the icon and the buttons asked for, and answers with the button
    // the user chose.
    void messageBox_data()
    {
        // Enum values are stored as int in the rows, and messageBox() casts them back where it
        // calls the service.
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        // 0 is free to mean Escape because it is QMessageBox::NoButton, which no real button has.
        QTest::addColumn<int>("press"); // a QMessageBox::StandardButton, or 0 for Escape
        QTest::addColumn<int>("expectedIcon");
        QTest::addColumn<int>("expectedButtons");
        QTest::addColumn<int>("answer");
        using S = UserServices;
        // Combined as flags, to be compared with the whole set of standard buttons: a missing
        // button fails the row, and so does an extra one.
        const int yesNo = QMessageBox::Yes | QMessageBox::No;
        const int yesNoCancel = yesNo | QMessageBox::Cancel;
        QTest::newRow("warning, Yes/No, No") << int(S::Icon::Warning) << int(S::Buttons::YesNo)
            << int(QMessageBox::No) << int(QMessageBox::Warning) << yesNo << int(S::Answer::No);
        QTest::newRow("warning, Yes/No, Yes") << int(S::Icon::Warning) << int(S::Buttons::YesNo)
            << int(QMessageBox::Yes) << int(QMessageBox::Warning) << yesNo << int(S::Answer::Yes);
        // Escape on a box without Cancel has to count as No, although messageBox() names Yes as
        // the default.
        QTest::newRow("warning, Yes/No, Escape") << int(S::Icon::Warning) << int(S::Buttons::YesNo)
            << 0 << int(QMessageBox::Warning) << yesNo << int(S::Answer::No);
        QTest::newRow("information, Yes/No/Cancel, Yes") << int(S::Icon::Information)
            << int(S::Buttons::YesNoCancel) << int(QMessageBox::Yes)
            << int(QMessageBox::Information) << yesNoCancel << int(S::Answer::Yes);
        QTest::newRow("information, Yes/No/Cancel, No") << int(S::Icon::Information)
            << int(S::Buttons::YesNoCancel) << int(QMessageBox::No)
            << int(QMessageBox::Information) << yesNoCancel << int(S::Answer::No);
        // With a Cancel button present, Escape means Cancel and no longer No.
        QTest::newRow("information, Yes/No/Cancel, Escape") << int(S::Icon::Information)
            << int(S::Buttons::YesNoCancel) << 0 << int(QMessageBox::Information) << yesNoCancel
            << int(S::Answer::Cancel);
        QTest::newRow("error, Ok") << int(S::Icon::Error) << int(S::Buttons::Ok)
            << int(QMessageBox::Ok) << int(QMessageBox::Critical) << int(QMessageBox::Ok)
            << int(S::Answer::Ok);
    }
    void messageBox()
    {
        QFETCH(int, icon);
        QFETCH(int, buttons);
        QFETCH(int, press);
        QFETCH(int, expectedIcon);
        QFETCH(int, expectedButtons);
        QFETCH(int, answer);
        QString shownText, shownTitle;
        // The starting values of the icon, the buttons and the format differ from every expected
        // one, so the test fails if the callback never saw a box.
        int shownIcon = -1;
        int shownButtons = -1;
        Qt::TextFormat format = Qt::AutoText;
        ModalAnswerer<QMessageBox> answerer([&](QMessageBox *box) {
            shownText = box->text();
            shownTitle = box->windowTitle();
            shownIcon = box->icon();
            shownButtons = int(box->standardButtons());
            format = box->textFormat();
            // A row's button must be among those its box shows: button() returns null for one that
            // is absent, and the click would go through that null pointer.
            if (press == 0)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(QMessageBox::StandardButton(press))->click();
        });
        QtUserServices services;
        // The text carries a tag and a carriage return on purpose. The tag would be taken as
        // markup if the format were left to Qt's guess, and the \r has to arrive in the box as \n.
        const UserServices::Answer got = services.message(
            QStringLiteral("<b>a.bin</b> already exists.\rDo you want to replace it?"),
            QStringLiteral("Morvanex"), UserServices::Icon(icon), UserServices::Buttons(buttons),
            UserServices::Answer::Yes);
        QCOMPARE(int(got), answer);
        QCOMPARE(shownText, QStringLiteral("<b>a.bin</b> already exists.\nDo you want to replace it?"));
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(shownTitle, QStringLiteral("Morvanex"));
        QCOMPARE(shownIcon, expectedIcon);
        QCOMPARE(shownButtons, expectedButtons);
    }

    // The bytes of a file name that are no text show as U+FFFD, in a message and in a
    // choice alike.
    void damagedNameInAMessage()
    {
        QStringList shown;
        // One answerer serves both boxes below, so shown collects their texts in the order of the
        // calls.
        ModalAnswerer<QMessageBox> answerer([&](QMessageBox *box) {
            shown << box->text();
            box->reject();
        });
        QtUserServices services;
        // The hex escape ends after ff because n is no hexadecimal digit; a name starting with a
        // to f here would be swallowed by it.
        const QString path = pathFromNative("/tmp/bad\xffname.bin");
        services.message(QStringLiteral("Cannot open ") + path, QStringLiteral("Morvanex"), UserServices::Icon::Error,
                         UserServices::Buttons::Ok, UserServices::Answer::Ok);
        // The path now stands at the start of the text and has more text joined to it, so the
        // replacement must work on the whole message and not only on a path at its end.
        services.choose(path + QStringLiteral(".temp holds changes"), QStringLiteral("Morvanex"),
                        UserServices::Icon::Question, {QStringLiteral("&Recover"), QStringLiteral("Cancel")}, 0, 1);
        QCOMPARE(shown, QStringList({QStringLiteral("Cannot open /tmp/bad\ufffdname.bin"),
                                     QStringLiteral("/tmp/bad\ufffdname.bin.temp holds changes")}));
    }

    // Enter presses the button the caller names as the default, Escape the one that
    // declines; on a question whose Yes writes over something the default is the safe
    // answer.
    void enterAndEscape_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultAnswer");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        using S = UserServices;
        // Takes the typed enums, so that a row with its buttons and answers swapped does not
        // compile, and casts them to the int columns.
        const auto row = [](const char *name, S::Buttons buttons, S::Answer byDefault, Qt::Key key,
                            S::Answer answer) {
            QTest::newRow(name) << int(buttons) << int(byDefault) << int(key) << int(answer);
        };
        // Key_Return is the main Enter key and Key_Enter the one on the keypad. Qt reports them as
        // different keys, so each has its own row.
        row("Yes/No, No by default, Enter", S::Buttons::YesNo, S::Answer::No, Qt::Key_Return, S::Answer::No);
        row("Yes/No, No by default, keypad Enter", S::Buttons::YesNo, S::Answer::No, Qt::Key_Enter, S::Answer::No);
        row("Yes/No, Yes by default, Enter", S::Buttons::YesNo, S::Answer::Yes, Qt::Key_Return, S::Answer::Yes);
        // Default and escape button differ here: Yes is the default, yet Escape must answer No. A
        // box that let Escape follow the default would fail this row.
        row("Yes/No, Yes by default, Escape", S::Buttons::YesNo, S::Answer::Yes, Qt::Key_Escape, S::Answer::No);
        row("Yes/No/Cancel, Cancel by default, Enter", S::Buttons::YesNoCancel, S::Answer::Cancel,
            Qt::Key_Return, S::Answer::Cancel);
        row("Yes/No/Cancel, Yes by default, Enter", S::Buttons::YesNoCancel, S::Answer::Yes, Qt::Key_Return,
            S::Answer::Yes);
        row("Yes/No/Cancel, No by default, Enter", S::Buttons::YesNoCancel, S::Answer::No, Qt::Key_Return,
            S::Answer::No);
        // The same default as in the Yes/No row, but Escape now gives Cancel, as this box has one.
        row("Yes/No/Cancel, Yes by default, Escape", S::Buttons::YesNoCancel, S::Answer::Yes, Qt::Key_Escape,
            S::Answer::Cancel);
        row("Ok, Enter", S::Buttons::Ok, S::Answer::Ok, Qt::Key_Return, S::Answer::Ok);
    }
    void enterAndEscape()
    {
        QFETCH(int, buttons);
        QFETCH(int, defaultAnswer);
        QFETCH(int, key);
        QFETCH(int, answer);
        // The key goes to the box and not to a button, so the box itself has to find the button
        // that belongs to it.
        ModalAnswerer<QMessageBox> answerer([key](QMessageBox *box) { QTest::keyClick(box, Qt::Key(key)); });
        QtUserServices services;
        QCOMPARE(int(services.message(QStringLiteral("Write anyway?"), QStringLiteral("Morvanex"),
                                      UserServices::Icon::Warning, UserServices::Buttons(buttons),
                                      UserServices::Answer(defaultAnswer))),
                 answer);
    }

    // A box with buttons of the caller's texts: Enter presses the named default, Escape
    // the escape button.
    void enterOnAChoice_data()
    {
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("chosen");
        QTest::newRow("Enter, first") << 0 << int(Qt::Key_Return) << 0;
        QTest::newRow("Enter, second") << 1 << int(Qt::Key_Return) << 1;
        // The result is the escape index 2 that enterOnAChoice() passes, not the default 0.
        QTest::newRow("Escape") << 0 << int(Qt::Key_Escape) << 2;
    }
    void enterOnAChoice()
    {
        QFETCH(int, defaultButton);
        QFETCH(int, key);
        QFETCH(int, chosen);
        ModalAnswerer<QMessageBox> answerer([key](QMessageBox *box) { QTest::keyClick(box, Qt::Key(key)); });
        QtUserServices services;
        // The answer is an index into the list of texts: 0 Recover, 1 Discard, 2 Cancel. The two
        // numbers at the end are the default button and the escape button, in that order.
        QCOMPARE(services.choose(QStringLiteral("doc.bin.temp holds changes that were not saved."),
                                 QStringLiteral("Morvanex"), UserServices::Icon::Question,
                                 {QStringLiteral("&Recover"), QStringLiteral("&Discard"), QStringLiteral("Cancel")},
                                 defaultButton, 2),
                 chosen);
    }

    // Button texts given to the services label the standard buttons of every later box;
    // a button given no text keeps the toolkit's own, and the answer still follows the
    // button pressed, not its text.
    void buttonTexts()
    {
        QtUserServices services;
        // Shows one box with the given buttons and returns their texts in the fixed order Ok, Yes,
        // No, Cancel, whatever order the box lays them out in. It presses No, or Ok where there is
        // no No, and checks the answer as well.
        auto shownButtons = [&](UserServices::Buttons buttons) {
            QStringList texts;
            ModalAnswerer<QMessageBox> answerer([&](QMessageBox *box) {
                // If the callback is called again for the same box, the texts must not be added
                // twice nor a button pressed twice.
                if (!texts.isEmpty())
                    return;
                for (auto which : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
                    // button() gives null for a standard button the box does not have, so a
                    // Yes/No/Cancel box adds three texts and an Ok box one.
                    if (QAbstractButton *button = box->button(which))
                        texts << button->text();
                }
                box->button(box->standardButtons().testFlag(QMessageBox::No) ? QMessageBox::No
                                                                             : QMessageBox::Ok)->click();
            });
            const UserServices::Answer answer = services.message(
                QStringLiteral("Save changes to a.bin ?"), QStringLiteral("Morvanex"),
                UserServices::Icon::Question, buttons, UserServices::Answer::Yes);
            const UserServices::Answer expected =
                buttons == UserServices::Buttons::Ok ? UserServices::Answer::Ok : UserServices::Answer::No;
            // QCOMPARE leaves its function with a plain return and cannot stand in a lambda that
            // returns a list. A wrong answer therefore comes back as a text that no expected list
            // contains.
            return answer == expected ? texts : QStringList{QStringLiteral("wrong answer")};
        };
        // Taken before any text is set, as the baseline for the buttons that later get no text of
        // their own.
        const QStringList qtOwn = shownButtons(UserServices::Buttons::YesNoCancel);
        QCOMPARE(qtOwn, QStringList({"&Yes", "&No", "Cancel"}));

        // The texts are in the order Ok, Yes, No, Cancel, the same order in which shownButtons
        // lists them.
        services.setButtonTexts({QStringLiteral("ตกลง"), QStringLiteral("Po"), QStringLiteral("Jo"),
                                 QStringLiteral("Anulo")});
        QCOMPARE(shownButtons(UserServices::Buttons::YesNoCancel), QStringList({"Po", "Jo", "Anulo"}));
        QCOMPARE(shownButtons(UserServices::Buttons::Ok), QStringList({"ตกลง"}));

        // Only Yes gets a text. No and Cancel must return to the toolkit's own words and not keep
        // Jo and Anulo from the call before, so each call replaces the whole set.
        services.setButtonTexts({QString(), QStringLiteral("Po"), QString(), QString()});
        QCOMPARE(shownButtons(UserServices::Buttons::YesNoCancel), QStringList({"Po", qtOwn[1], qtOwn[2]}));
        // An empty set puts the toolkit's words back on all the buttons.
        services.setButtonTexts({});
        QCOMPARE(shownButtons(UserServices::Buttons::YesNoCancel), qtOwn);
    }

    // The save dialog shows the filter in the toolkit's form and the proposed name, asks
    // nothing itself about an existing file, and returns the chosen path.
    void saveDialog()
    {
        QTemporaryDir dir;
        const QString chosen = dir.filePath(QStringLiteral("chosen.bin"));
        QStringList filters;
        // Starts as true so that the check for false below also fails when no dialog was seen.
        bool confirms = true;
        QString proposed;
        // Held in an optional so that emplace() can later put in an answerer that rejects; the
        // first one is destroyed before the second is made.
        std::optional<ModalAnswerer<QFileDialog>> answerer;
        answerer.emplace([&](QFileDialog *dialog) {
            // A further call would find the typed path in place of the proposed name, so only the
            // first look is recorded.
            if (filters.isEmpty()) { // what it showed at first
                filters = dialog->nameFilters();
                confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
                proposed = dialog->selectedFiles().value(0);
            }
            typeFileName(dialog, chosen);
            // accept() is protected in QFileDialog but public in QDialog, hence the cast. The
            // function is virtual, so the file dialog's own version still runs.
            static_cast<QDialog *>(dialog)->accept(); // as the dialog's own button does
        });
        QtUserServices services;
        const QString got = services.saveFileName(QStringLiteral("All Files (*.*)|*.*"),
                                                  dir.filePath(QStringLiteral("17.dmp")));
        // The path typed by the user must come back, not the proposed 17.dmp.
        QCOMPARE(got, chosen);
        // The filter goes in as a description and a pattern separated by a bar. It comes out as
        // one Qt name filter whose *.* has become *, which also matches names without a dot.
        QCOMPARE(filters, QStringList{QStringLiteral("All Files (*)")});
        QVERIFY(!confirms);
        QCOMPARE(proposed, dir.filePath(QStringLiteral("17.dmp")));

        answerer.emplace([](QFileDialog *dialog) { dialog->reject(); });
        // A dismissed dialog is reported as an empty path, and an empty proposal is accepted too.
        QVERIFY(services.saveFileName(QStringLiteral("All Files (*.*)|*.*"), QString()).isEmpty());
    }

    void openDialog()
    {
        QTemporaryDir dir;
        const QString existing = dir.filePath(QStringLiteral("data.bin"));
        {
            // The file has to be there before it is chosen, as Qt's dialog refuses a missing name
            // when it asks for an existing file. The block ends the QFile's life, which closes it
            // and leaves an empty file behind.
            QFile file(existing);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QString shownFolder;
        std::optional<ModalAnswerer<QFileDialog>> answerer;
        answerer.emplace([&](QFileDialog *dialog) {
            shownFolder = dialog->directory().absolutePath();
            typeFileName(dialog, existing);
            static_cast<QDialog *>(dialog)->accept(); // as the dialog's own button does
        });
        QtUserServices services;
        QCOMPARE(services.openFileName(dir.path()), existing);
        // Both sides go through QDir::absolutePath(), so a difference in spelling, such as a
        // trailing slash, does not count.
        QCOMPARE(shownFolder, QDir(dir.path()).absolutePath());

        answerer.emplace([](QFileDialog *dialog) { dialog->reject(); });
        QVERIFY(services.openFileName(dir.path()).isEmpty());
    }
};

// The dialogs are widgets and need the QApplication that this macro creates.
QTEST_MAIN(TestQtUserServices)
#include "tst_qt_user_services.moc"
