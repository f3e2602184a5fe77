// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <functional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "support/test_mounts.h"
#include "view/image_button.h"
#include "view/pane_edit.h"
#include "app/tform1.h"
#include "support/form1_controls.h"
#include "core/document/file_document.h"
#include "platform/background_copy.h"
#include "platform/working_copy.h"
#include "support/byte_reading.h"
#include "support/app_fixture.h"
#include "support/file_helpers.h"
#include "support/file_test_case.h"
#include "support/gui_helpers.h"
#include "support/gui_test_case.h"
#include "support/english_reason.h"

namespace {

using Answer = UserServices::Answer;

// The caption of the document at path; unsaved changes show as a "*" before the name.
QString caption(const QString &path, bool modified = false)
{
    return QStringLiteral("Morvanex - ") + (modified ? QStringLiteral("*") : QString()) + path;
}

// Runs `act` on the modal window of type W as soon as it shows, from inside the modal
// loop or the progress step that shows it.
template <typename W>
void whenShown(const std::function<void(W *)> &act)
{
    auto *timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        if (auto *window = qobject_cast<W *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(window);
        }
    });
    timer->start();
}

} // namespace

class TestFiles : public FileTestCase
{
    Q_OBJECT
private:
    // Writes a file in the test's folder and opens it as the document.
    QString open(const QString &name, const QByteArray &bytes)
    {
        return app->openDocumentAt(path(name), bytes);
    }

    void activate()
    {
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
    }

    void checkMessage(int index, const QString &text, UserServices::Icon icon,
                      UserServices::Buttons buttons)
    {
        QVERIFY(services().messages.size() > index);
        const ScriptedUserServices::Message &m = services().messages[index];
        QCOMPARE(m.text, text);
        QCOMPARE(m.caption, QStringLiteral("Morvanex"));
        QCOMPARE(int(m.icon), int(icon));
        QCOMPARE(int(m.buttons), int(buttons));
    }

    void checkErrorMessage(const QString &text)
    {
        QCOMPARE(services().messages.size(), 1);
        checkMessage(0, text, UserServices::Icon::Error, UserServices::Buttons::Ok);
    }

    // The document shown is the file at p, with firstBytes (when given) at the start of
    // the text pane.
    void checkDocument(const QString &p, const QByteArray &firstBytes = {})
    {
        QCOMPARE(form->windowTitle(), caption(p, form->documentState().isModified()));
        const auto *document = dynamic_cast<const FileDocument *>(form->documentState().document);
        QVERIFY(document);
        QCOMPARE(document->sourcePath(), p);
        QCOMPARE(document->workingCopyPath(), p + QStringLiteral(".temp"));
        QCOMPARE(document->backupPath(), p + QStringLiteral(".bak"));
        QCOMPARE(document->displayName(), p.mid(p.lastIndexOf(QLatin1Char('/')) + 1));
        QCOMPARE(teksti(form)->lineText(0).left(firstBytes.size()), QString::fromLatin1(firstBytes));
    }

    // Nothing is open, and the window shows nothing.
    void checkNothingOpen()
    {
        QVERIFY(!form->documentState().isOpen());
        QCOMPARE(form->windowTitle(), QStringLiteral("Morvanex"));
        QCOMPARE(teksti(form)->toPlainText(), QString());
        QCOMPARE(hextek(form)->toPlainText(), QString());
    }

    // The names in folder of working copies being made (under their temporary names).
    static int copiesBeingMade(const QString &folder)
    {
        return int(namesIn(folder).filter(QRegularExpression(QStringLiteral("^\\.morvanex-open-"))).size());
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        if (!form->isVisible()) {
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form));
        }
        form->setModifiedMarker("kurgjo");
        form->setCopyProgressDelay(500);
        services().reset();
    }
    void cleanup()
    {
        BackgroundCopy::releaseHold();
        form->setModifiedMarker("kurgjo");
        dir.reset();
    }

    // Before anything is opened, Save, Save As and closing do nothing and ask nothing.
    void nothingOpen()
    {
        QVERIFY(form->documentState().kind.isEmpty());
        QTest::mouseClick(majemenb(form), Qt::LeftButton);
        majemenm(form)->trigger();
        QTest::mouseClick(majemensib(form), Qt::LeftButton);
        majemensim(form)->trigger();
        QCOMPARE(services().saveDialogs, 0);
        QVERIFY(services().messages.isEmpty());
        QVERIFY(form->close());
        QVERIFY(services().messages.isEmpty());
        QCOMPARE(form->windowTitle(), QStringLiteral("Morvanex"));
    }

    // Open from the toolbar, the menu and Ctrl+O: the chosen file becomes the document
    // and the previous document's working copy goes.
    void openCommand_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("toolbar") << "toolbar";
        QTest::newRow("menu") << "menu";
        QTest::newRow("Ctrl+O") << "shortcut";
    }
    void openCommand()
    {
        QFETCH(QString, how);
        const QString first = open(QStringLiteral("first.bin"), "first file");
        const QString second = path(QStringLiteral("second.bin"));
        writeFile(second, "Second file, 28 bytes long.");
        services().openAnswers << second;
        if (how == QLatin1String("toolbar")) {
            QTest::mouseClick(qeleskedarb(form), Qt::LeftButton);
        } else if (how == QLatin1String("menu")) {
            qelem(form)->trigger();
        } else {
            activate();
            QTest::keyClick(form, Qt::Key_O, Qt::ControlModifier);
        }
        QCOMPARE(services().openDialogs, 1);
        QVERIFY(services().messages.isEmpty());
        checkDocument(second, "Second file");
        QCOMPARE(form->documentState().size(), qint64(27));
        QCOMPARE(form->statusPanelText(),
                 QStringLiteral("Caret(Hex): 0         Caret(Dec): 0         Bytes: 27    _"));
        QCOMPARE(readFile(second + QStringLiteral(".temp")), QByteArray("Second file, 28 bytes long."));
        QCOMPARE(namesIn(dir->path()),
                 QStringList({"first.bin", "second.bin", "second.bin.temp", "second.bin.temp.undo"}));
        QCOMPARE(readFile(first), QByteArray("first file"));
    }

    // Open with a modified document asks first; every answer keeps or drops the edits
    // as it says, and Cancel in either place keeps the document open.
    void openAsksToSave_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("choice");      // "", "same" or "other"
        QTest::addColumn<bool>("otherOpen");      // the other file is the document after
        QTest::addColumn<QByteArray>("fileAfter"); // the first file on disk
        QTest::addColumn<QByteArray>("copyAfter"); // its working copy on disk
        QTest::addColumn<QByteArray>("modified");
        QTest::addColumn<int>("dialogs");
        QTest::newRow("Cancel") << int(Answer::Cancel) << "other" << false
            << QByteArray("original") << QByteArray("EDITinal") << QByteArray("undryshu") << 0;
        // Nothing else opens: the edits stay, still unsaved, and closing asks about them.
        QTest::newRow("No, then Cancel in the dialog") << int(Answer::No) << "" << false
            << QByteArray("original") << QByteArray("EDITinal") << QByteArray("undryshu") << 1;
        QTest::newRow("No, then a file that cannot be opened") << int(Answer::No) << "missing" << false
            << QByteArray("original") << QByteArray("EDITinal") << QByteArray("undryshu") << 1;
        QTest::newRow("No, another file") << int(Answer::No) << "other" << true
            << QByteArray("original") << QByteArray("<missing>") << QByteArray("kurgjo") << 1;
        QTest::newRow("Yes, another file") << int(Answer::Yes) << "other" << true
            << QByteArray("EDITinal") << QByteArray("<missing>") << QByteArray("kurgjo") << 1;
        QTest::newRow("No, the same file again") << int(Answer::No) << "same" << false
            << QByteArray("original") << QByteArray("original") << QByteArray("kurgjo") << 1;
    }
    void openAsksToSave()
    {
        QFETCH(int, answer);
        QFETCH(QString, choice);
        QFETCH(bool, otherOpen);
        QFETCH(QByteArray, fileAfter);
        QFETCH(QByteArray, copyAfter);
        QFETCH(QByteArray, modified);
        QFETCH(int, dialogs);
        const QString first = open(QStringLiteral("a.bin"), "original");
        const QString other = path(QStringLiteral("other.bin"));
        writeFile(other, "other file");
        edit(0, "EDIT");
        services().answers << Answer(answer);
        services().openAnswers << (choice == QLatin1String("same")      ? first
                                   : choice == QLatin1String("other")   ? other
                                   : choice == QLatin1String("missing") ? path(QStringLiteral("missing.bin"))
                                                                        : QString());
        qelem(form)->trigger();

        QCOMPARE(services().messages.size(), choice == QLatin1String("missing") ? 2 : 1);
        checkMessage(0, QStringLiteral("Save changes to a.bin ?"), UserServices::Icon::Information,
                     UserServices::Buttons::YesNoCancel);
        QCOMPARE(services().openDialogs, dialogs);
        QCOMPARE(form->documentState().modified, modified);
        QCOMPARE(readFile(first), fileAfter);
        QCOMPARE(readFile(first + QStringLiteral(".temp")), copyAfter);
        QCOMPARE(exists(first + QStringLiteral(".bak")), answer == int(Answer::Yes));
        if (answer == int(Answer::Yes))
            QCOMPARE(readFile(first + QStringLiteral(".bak")), QByteArray("original"));
        if (otherOpen)
            checkDocument(other, "other file");
        else
            checkDocument(first, copyAfter); // the page shows the document's bytes, edits and all
        if (modified == "undryshu") {
            // The edits are still offered for saving when the window closes.
            services().reset();
            services().answers << Answer::Cancel;
            QVERIFY(!form->close());
            QCOMPARE(services().messages.size(), 1);
            QCOMPARE(services().messages[0].text, QStringLiteral("Save changes to a.bin ?"));
            QCOMPARE(readFile(first + QStringLiteral(".temp")), QByteArray("EDITinal"));
        }
    }

    // Save from the toolbar, the menu and Ctrl+S: the file receives the working copy, the
    // backup holds the file as it was; the working copy stays and takes further edits.
    void saveCommands_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("toolbar") << "toolbar";
        QTest::newRow("menu") << "menu";
        QTest::newRow("Ctrl+S") << "shortcut";
    }
    void saveCommands()
    {
        QFETCH(QString, how);
        const QString file = open(QStringLiteral("doc.bin"), "version 0");
        auto save = [&] {
            if (how == QLatin1String("toolbar")) {
                QTest::mouseClick(majemenb(form), Qt::LeftButton);
            } else if (how == QLatin1String("menu")) {
                majemenm(form)->trigger();
            } else {
                activate();
                QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
            }
        };
        edit(8, "1");
        save();
        QVERIFY(services().messages.isEmpty());
        QCOMPARE(form->documentState().modified, QByteArray("kurgjo"));
        QCOMPARE(readFile(file), QByteArray("version 1"));
        QCOMPARE(readFile(file + QStringLiteral(".bak")), QByteArray("version 0"));
        QCOMPARE(readFile(file + QStringLiteral(".temp")), QByteArray("version 1"));
        QCOMPARE(namesIn(dir->path()), QStringList({"doc.bin", "doc.bin.bak", "doc.bin.temp", "doc.bin.temp.undo"}));
        QCOMPARE(form->windowTitle(), caption(file));

        // A second save: the backup is now the first save's file.
        edit(8, "2");
        save();
        QCOMPARE(readFile(file), QByteArray("version 2"));
        QCOMPARE(readFile(file + QStringLiteral(".bak")), QByteArray("version 1"));
        QCOMPARE(form->documentState().modified, QByteArray("kurgjo"));

        // Edits after a save go on landing in the working copy.
        edit(0, "V");
        QCOMPARE(readFile(file + QStringLiteral(".temp")), QByteArray("Version 2"));
        QCOMPARE(readFile(file), QByteArray("version 2"));
        QCOMPARE(namesIn(dir->path()), QStringList({"doc.bin", "doc.bin.bak", "doc.bin.temp", "doc.bin.temp.undo"}));
        QVERIFY(services().messages.isEmpty());
    }

    // Save As writes the working copy elsewhere; an existing file is only replaced after
    // Yes, No shows the dialog again. The document stays bound to its own file.
    void saveAs_data()
    {
        QTest::addColumn<bool>("viaMenu");
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<QStringList>("dialogAnswers"); // "target" or "" for Cancel
        QTest::addColumn<QList<int>>("questionAnswers");
        QTest::addColumn<bool>("written");
        QTest::newRow("new file") << false << false << QStringList{"target"} << QList<int>{} << true;
        QTest::newRow("new file, menu") << true << false << QStringList{"target"} << QList<int>{} << true;
        QTest::newRow("dialog cancelled") << false << false << QStringList{""} << QList<int>{} << false;
        QTest::newRow("existing, Yes") << false << true << QStringList{"target"}
                                       << QList<int>{int(Answer::Yes)} << true;
        QTest::newRow("existing, No, then Cancel") << true << true << QStringList{"target", ""}
                                                   << QList<int>{int(Answer::No)} << false;
        QTest::newRow("existing, No, then Yes") << false << true << QStringList{"target", "target"}
            << QList<int>{int(Answer::No), int(Answer::Yes)} << true;
    }
    void saveAs()
    {
        QFETCH(bool, viaMenu);
        QFETCH(bool, targetExists);
        QFETCH(QStringList, dialogAnswers);
        QFETCH(QList<int>, questionAnswers);
        QFETCH(bool, written);
        const QString file = open(QStringLiteral("doc.bin"), "original");
        const QString target = path(QStringLiteral("copy.bin"));
        if (targetExists)
            writeFile(target, "the older copy");
        edit(0, "O");
        for (const QString &a : dialogAnswers)
            services().saveAnswers << (a.isEmpty() ? QString() : target);
        for (int a : questionAnswers)
            services().answers << Answer(a);
        if (viaMenu)
            majemensim(form)->trigger();
        else
            QTest::mouseClick(majemensib(form), Qt::LeftButton);

        QCOMPARE(services().saveDialogs, dialogAnswers.size());
        for (const QString &filter : services().saveFilters)
            QCOMPARE(filter, QStringLiteral("All Files (*.*)|*.*"));
        QCOMPARE(services().messages.size(), questionAnswers.size());
        for (int i = 0; i < questionAnswers.size(); ++i) {
            checkMessage(i, QStringLiteral("copy.bin already exists.\rDo you want to replace it?"),
                         UserServices::Icon::Warning, UserServices::Buttons::YesNo);
        }
        const QByteArray expected = written ? QByteArray("Original")
            : targetExists ? QByteArray("the older copy") : QByteArray("<missing>");
        QCOMPARE(readFile(target), expected);
        QCOMPARE(readFile(file), QByteArray("original"));
        QCOMPARE(form->windowTitle(), caption(file, true));
        QCOMPARE(form->documentState().modified, QByteArray("undryshu"));
        QCOMPARE(form->documentState().document->sourcePath(), file);

        // A later Save still writes the document's own file.
        services().reset();
        form->majemenbClick();
        QVERIFY(services().messages.isEmpty());
        QCOMPARE(readFile(file), QByteArray("Original"));
        QCOMPARE(readFile(target), expected);
        QCOMPARE(form->windowTitle(), caption(file));
        QStringList names{"doc.bin", "doc.bin.bak", "doc.bin.temp", "doc.bin.temp.undo"};
        if (targetExists || written)
            names.prepend(QStringLiteral("copy.bin"));
        QCOMPARE(namesIn(dir->path()), names);
    }

    // Closing by Exit or by the close box asks about a modified document; no working
    // copy is left after the window has closed.
    void closeWindow_data()
    {
        QTest::addColumn<bool>("viaExit");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QStringList>("namesAfter");
        QTest::addColumn<QByteArray>("fileAfter");
        QTest::newRow("Yes, Exit") << true << true << int(Answer::Yes) << true
            << QStringList{"doc.bin", "doc.bin.bak"} << QByteArray("EDITinal");
        QTest::newRow("Yes, close box") << false << true << int(Answer::Yes) << true
            << QStringList{"doc.bin", "doc.bin.bak"} << QByteArray("EDITinal");
        QTest::newRow("No, Exit") << true << true << int(Answer::No) << true
            << QStringList{"doc.bin"} << QByteArray("original");
        QTest::newRow("No, close box") << false << true << int(Answer::No) << true
            << QStringList{"doc.bin"} << QByteArray("original");
        QTest::newRow("Cancel, Exit") << true << true << int(Answer::Cancel) << false
            << QStringList{"doc.bin", "doc.bin.temp", "doc.bin.temp.undo"} << QByteArray("original");
        QTest::newRow("Cancel, close box") << false << true << int(Answer::Cancel) << false
            << QStringList{"doc.bin", "doc.bin.temp", "doc.bin.temp.undo"} << QByteArray("original");
        QTest::newRow("unmodified") << false << false << -1 << true
            << QStringList{"doc.bin"} << QByteArray("original");
    }
    void closeWindow()
    {
        QFETCH(bool, viaExit);
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(QStringList, namesAfter);
        QFETCH(QByteArray, fileAfter);
        const QString file = open(QStringLiteral("doc.bin"), "original");
        if (modified) {
            edit(0, "EDIT");
            services().answers << Answer(answer);
        }
        if (viaExit)
            mshelem(form)->trigger();
        else
            form->close();

        QCOMPARE(form->isVisible(), !closes);
        if (modified) {
            QCOMPARE(services().messages.size(), 1);
            checkMessage(0, QStringLiteral("Save changes to doc.bin ?"),
                         UserServices::Icon::Information, UserServices::Buttons::YesNoCancel);
        } else {
            QVERIFY(services().messages.isEmpty());
        }
        QCOMPARE(namesIn(dir->path()), namesAfter);
        QCOMPARE(readFile(file), fileAfter);
        if (answer == int(Answer::Yes))
            QCOMPARE(readFile(file + QStringLiteral(".bak")), QByteArray("original"));
        if (closes) {
            QVERIFY(form->documentState().modified != "undryshu");
        } else {
            QCOMPARE(form->documentState().modified, QByteArray("undryshu"));
            QCOMPARE(form->windowTitle(), caption(file, true));
            QCOMPARE(readFile(file + QStringLiteral(".temp")), QByteArray("EDITinal"));
        }
    }

    // Unsaved edits the user chose not to keep for another file stay, modified, when that
    // file's copy fails part-way (the disk fills).
    void fullFileSystemKeepsTheEditsGivenUp()
    {
        const QString small = path(QStringLiteral("small"));
        TestMounts mounts;
        if (!mounts.tmpfs(small, 64 * 1024))
            QSKIP(qPrintable(mounts.error));
        const QString previous = open(QStringLiteral("previous.bin"), "previous document");
        edit(0, "EDIT");
        const QString big = small + QStringLiteral("/big.bin");
        writeFile(big, QByteArray(40 * 1024, 'b'));
        services().reset();
        services().answers << Answer::No;
        services().openAnswers << big;
        qelem(form)->trigger();
        QTRY_COMPARE(services().messages.size(), 2);
        checkMessage(1, QStringLiteral("Cannot open ") + big + QStringLiteral(":\nThe working copy ") + big
                            + QStringLiteral(".temp cannot be made: No space left on device"),
                     UserServices::Icon::Error, UserServices::Buttons::Ok);
        checkDocument(previous);
        QCOMPARE(form->documentState().modified, QByteArray("undryshu"));
        QCOMPARE(readBytes(*form->documentState().document, 0, 17), QByteArray("EDITious document"));
        QCOMPARE(readFile(previous + QStringLiteral(".temp")), QByteArray("EDITious document"));
        QCOMPARE(namesIn(small), QStringList{QStringLiteral("big.bin")});
    }

    // A file system that is full: the copy of a file there fails, with the reason, and
    // nothing stays open (the document open before gave way once the copy began); Save
    // fails with the reason, also when closing, and keeps the document modified; once
    // there is room, Save writes everything.
    void fullFileSystem()
    {
        const QString small = path(QStringLiteral("small"));
        TestMounts mounts;
        if (!mounts.tmpfs(small, 64 * 1024))
            QSKIP(qPrintable(mounts.error));
        const QString previous = open(QStringLiteral("previous.bin"), "previous document");
        const QString big = small + QStringLiteral("/big.bin");
        writeFile(big, QByteArray(40 * 1024, 'b')); // fits once, not twice
        services().openAnswers << big;
        qelem(form)->trigger();
        QTRY_COMPARE(services().messages.size(), 1);
        checkErrorMessage(QStringLiteral("Cannot open ") + big + QStringLiteral(":\nThe working copy ")
                          + big + QStringLiteral(".temp cannot be made: No space left on device"));
        checkNothingOpen();
        QVERIFY(!exists(previous + QStringLiteral(".temp")));
        QCOMPARE(namesIn(small), QStringList{QStringLiteral("big.bin")});

        // Beside 36 KiB there is room for a 12 KiB file and its working copy, but not for
        // a third 12 KiB.
        QVERIFY(QFile::remove(big));
        writeFile(big, QByteArray(36 * 1024, 'b'));
        const QString file = small + QStringLiteral("/doc.bin");
        const QByteArray original(12 * 1024, 'o');
        writeFile(file, original);
        QVERIFY(form->openFileDocument(file, file));
        services().reset();
        edit(0, "EDIT");
        form->majemenbClick();
        checkErrorMessage(QStringLiteral("Cannot save ") + file
                          + QStringLiteral(":\nNo space left on device"));
        QCOMPARE(form->documentState().modified, QByteArray("undryshu"));
        QVERIFY(readFile(file) == original);
        QCOMPARE(namesIn(small), QStringList({"big.bin", "doc.bin", "doc.bin.temp", "doc.bin.temp.undo"}));

        services().reset();
        services().saveAnswers << small + QStringLiteral("/copy.bin");
        majemensim(form)->trigger();
        checkErrorMessage(QStringLiteral("Cannot save a copy to ") + small
                          + QStringLiteral("/copy.bin:\nNo space left on device"));

        // Yes when closing runs the save, which fails: the window stays open.
        services().reset();
        services().answers << Answer::Yes;
        QVERIFY(!form->close());
        QVERIFY(form->isVisible());
        QCOMPARE(services().messages.size(), 2);
        checkMessage(1, QStringLiteral("Cannot save ") + file + QStringLiteral(":\nNo space left on device"),
                     UserServices::Icon::Error, UserServices::Buttons::Ok);
        QCOMPARE(form->documentState().modified, QByteArray("undryshu"));
        QCOMPARE(readBytes(*form->documentState().document, 0, 4), QByteArray("EDIT"));

        QVERIFY(QFile::remove(big));
        services().reset();
        form->majemenbClick();
        QVERIFY(services().messages.isEmpty());
        QCOMPARE(form->documentState().modified, QByteArray("kurgjo"));
        QCOMPARE(readFile(file), QByteArray("EDIT") + original.mid(4));
        QVERIFY(readFile(file + QStringLiteral(".bak")) == original);
    }

    // A folder that became read-only while its file was open: Save and Save As there fail
    // with the reason and change nothing, and the document stays with its edits.
    void readOnlyFolder()
    {
        const QString folder = path(QStringLiteral("sealed"));
        QVERIFY(QDir().mkdir(folder));
        const QString file = folder + QStringLiteral("/doc.bin");
        writeFile(file, "version 0");
        const QString other = folder + QStringLiteral("/other.bin");
        writeFile(other, "other");
        QVERIFY(form->openFileDocument(file, file));
        TestMounts mounts;
        if (!mounts.readOnly(folder))
            QSKIP(qPrintable(mounts.error));
        services().reset();
        edit(8, "1");

        form->majemenbClick();
        checkErrorMessage(QStringLiteral("Cannot save ") + file + QStringLiteral(":\nRead-only file system"));
        QCOMPARE(form->documentState().modified, QByteArray("undryshu"));
        QCOMPARE(readFile(file), QByteArray("version 0"));

        services().reset();
        services().saveAnswers << folder + QStringLiteral("/copy.bin");
        QTest::mouseClick(majemensib(form), Qt::LeftButton);
        checkErrorMessage(QStringLiteral("Cannot save a copy to ") + folder
                          + QStringLiteral("/copy.bin:\nRead-only file system"));

        QCOMPARE(namesIn(folder), QStringList({"doc.bin", "doc.bin.temp", "doc.bin.temp.undo", "other.bin"}));

        // Nothing was lost: a copy elsewhere has the edits.
        services().reset();
        services().saveAnswers << path(QStringLiteral("rescued.bin"));
        majemensim(form)->trigger();
        QVERIFY(services().messages.isEmpty());
        QCOMPARE(readFile(path(QStringLiteral("rescued.bin"))), QByteArray("version 1"));
    }

    // The file is removed while it is open: opening it again is refused and the document
    // stays with its edits; Save writes the file again.
    void fileRemovedAfterOpening()
    {
        const QString file = open(QStringLiteral("doc.bin"), "original");
        edit(0, "EDIT");
        QVERIFY(QFile::remove(file));
        services().answers << Answer::No;
        services().openAnswers << file;
        qelem(form)->trigger();
        QCOMPARE(services().messages.size(), 2);
        checkMessage(1, QStringLiteral("Cannot open ") + file + QStringLiteral(":\nNo such file or directory"),
                     UserServices::Icon::Error, UserServices::Buttons::Ok);
        checkDocument(file, "EDITinal"); // the page shown since the edit was made
        QCOMPARE(readFile(file + QStringLiteral(".temp")), QByteArray("EDITinal"));

        services().reset();
        form->majemenbClick();
        QVERIFY(services().messages.isEmpty());
        QCOMPARE(readFile(file), QByteArray("EDITinal"));
        QCOMPARE(namesIn(dir->path()), QStringList({"doc.bin", "doc.bin.temp", "doc.bin.temp.undo"}));
    }

    // A file whose working copy another Morvanex holds is refused; the document open
    // before stays, and the other program's working copy is untouched.
    void fileOpenInAnotherMorvanex()
    {
        const QString previous = open(QStringLiteral("previous.bin"), "previous document");
        const QString file = path(QStringLiteral("shared.bin"));
        writeFile(file, "shared file");
        WorkingCopy::Result other = WorkingCopy::create(file, file + QStringLiteral(".temp"));
        QVERIFY2(other.object, qPrintable(englishReason(other.status)));
        QVERIFY(other.object->write(0, "S", 1).ok());

        services().openAnswers << file;
        QTest::mouseClick(qeleskedarb(form), Qt::LeftButton);
        checkErrorMessage(QStringLiteral("Cannot open ") + file
                          + QStringLiteral(":\nIt is open in another Morvanex"));
        checkDocument(previous, "previous document");
        QCOMPARE(readFile(file + QStringLiteral(".temp")), QByteArray("Shared file"));

        // Once the other program has ended (abnormally: its copy stays), the file opens
        // after the user chose to discard the leftover's changes, and said so twice.
        other.object.reset();
        services().reset();
        services().openAnswers << file;
        services().choices << QStringLiteral("&Discard") << QStringLiteral("&Discard");
        QTest::mouseClick(qeleskedarb(form), Qt::LeftButton);
        QCOMPARE(services().messages.size(), 2);
        QVERIFY(services().messages[0].text.startsWith(
            QStringLiteral("shared.bin.temp holds changes that were not saved")));
        checkDocument(file, "shared file");
    }

    // A symbolic link placed at the working copy's path is not followed: the file it
    // points to keeps its bytes through open, edits and save.
    void symbolicLinkAtTheWorkingCopy()
    {
        const QString victim = path(QStringLiteral("victim.txt"));
        writeFile(victim, "must not change");
        const QString file = path(QStringLiteral("doc.bin"));
        writeFile(file, "document");
        QVERIFY(QFile::link(victim, file + QStringLiteral(".temp")));
        services().openAnswers << file;
        services().answers << UserServices::Answer::Yes;
        qelem(form)->trigger();
        QCOMPARE(services().messages.size(), 1);
        QCOMPARE(services().messages[0].text,
                 QStringLiteral("doc.bin.temp already exists.\rDo you want to replace it?"));
        checkDocument(file, "document");
        QVERIFY(!QFileInfo(file + QStringLiteral(".temp")).isSymLink());
        edit(0, "D");
        form->majemenbClick();
        QCOMPARE(readFile(file), QByteArray("Document"));
        QCOMPARE(readFile(victim), QByteArray("must not change"));
    }

    // A file already bearing the working copy's name (a leftover, or the user's own) is
    // replaced only when the user says so; Cancel keeps it and the open document.
    void existingFileAtTheWorkingCopy()
    {
        const QString previous = path(QStringLiteral("previous.bin"));
        writeFile(previous, "previous");
        QVERIFY(form->openFileDocument(previous, previous));
        const QString file = path(QStringLiteral("doc.bin"));
        writeFile(file, "document");
        writeFile(file + QStringLiteral(".temp"), "the user's own notes");

        services().reset();
        services().openAnswers << file;
        services().choices << QStringLiteral("Cancel");
        qelem(form)->trigger();
        QCOMPARE(services().messages.size(), 1);
        QCOMPARE(services().messages[0].icon, UserServices::Icon::Question);
        QCOMPARE(readFile(file + QStringLiteral(".temp")), QByteArray("the user's own notes"));
        checkDocument(previous, "previous");

        services().reset();
        services().openAnswers << file;
        services().choices << QStringLiteral("&Discard") << QStringLiteral("&Discard");
        qelem(form)->trigger();
        checkDocument(file, "document");
        QCOMPARE(readFile(file + QStringLiteral(".temp")), QByteArray("document"));
    }

    // The first page shows while the working copy is still being made; a typed byte waits
    // for the copy with a progress window. Its Cancel drops the byte and the copy goes on;
    // without Cancel the byte lands in the complete copy, and Save writes it to the file.
    void editWaitsForTheWorkingCopy()
    {
        const QString previous = open(QStringLiteral("previous.bin"), "previous document");
        const QString file = path(QStringLiteral("long.bin"));
        const QByteArray bytes = QByteArray("long file") + AppFixture::counting(1024 * 1024);
        writeFile(file, bytes);
        form->setCopyProgressDelay(0); // every wait counts as long
        BackgroundCopy::holdAt(0);
        services().openAnswers << file;
        qelem(form)->trigger();
        checkDocument(file, "long file");
        QCOMPARE(form->documentState().size(), bytes.size());
        QVERIFY(!exists(file + QStringLiteral(".temp")));
        QVERIFY(!exists(previous + QStringLiteral(".temp")));
        QCOMPARE(copiesBeingMade(dir->path()), 1);

        QString label;
        whenShown<QProgressDialog>([&](QProgressDialog *progress) {
            label = progress->labelText();
            QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
        });
        teksti(form)->setFocus();
        QTest::keyClick(teksti(form), 'W');
        QCOMPARE(label, QStringLiteral("Opening long.bin..."));
        QVERIFY(services().messages.isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
        checkDocument(file, "long file");
        QVERIFY(!form->documentState().isModified());
        QVERIFY(!exists(file + QStringLiteral(".temp")));

        whenShown<QProgressDialog>([](QProgressDialog *) { BackgroundCopy::releaseHold(); });
        QTest::keyClick(teksti(form), 'W');
        QVERIFY(services().messages.isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
        checkDocument(file, "Wong file");
        QVERIFY(form->documentState().isModified());
        QCOMPARE(readFile(file + QStringLiteral(".temp")), QByteArray("W") + bytes.mid(1));
        QVERIFY(readFile(file) == bytes);
        QCOMPARE(namesIn(dir->path()), QStringList({"long.bin", "long.bin.temp", "long.bin.temp.undo", "previous.bin"}));

        // Cancel during Save writes nothing and keeps the document modified.
        edit(0, "EDIT");
        whenShown<QProgressDialog>([&](QProgressDialog *progress) {
            label = progress->labelText();
            QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
        });
        form->majemenbClick();
        QCOMPARE(label, QStringLiteral("Saving long.bin..."));
        QVERIFY(services().messages.isEmpty());
        QCOMPARE(form->documentState().modified, QByteArray("undryshu"));
        QVERIFY(readFile(file) == bytes);
        QCOMPARE(namesIn(dir->path()), QStringList({"long.bin", "long.bin.temp", "long.bin.temp.undo", "previous.bin"}));

        form->setModifiedMarker("kurgjo");
        QVERIFY(form->close());
    }

    // Skip-zero scans the whole document, so it waits for the working copy as an edit does,
    // then runs over the complete copy.
    void skipZeroWaitsForTheWorkingCopy()
    {
        const QString file = path(QStringLiteral("zeros.bin"));
        writeFile(file, QByteArray(100000, '\0') + "end");
        form->setCopyProgressDelay(0);
        BackgroundCopy::holdAt(0);
        QVERIFY(form->openFileDocument(file, file));
        QString label;
        whenShown<QProgressDialog>([&](QProgressDialog *progress) {
            label = progress->labelText();
            BackgroundCopy::releaseHold();
        });
        kalojzerotm(form)->trigger();
        QCOMPARE(label, QStringLiteral("Opening zeros.bin..."));
        QVERIFY(services().messages.isEmpty());
        QCOMPARE(form->statusPanelText(), expectedStatusText(100000, 100003));
        QVERIFY(exists(file + QStringLiteral(".temp")));
    }

    // A copy that fails after the first page has shown is reported with the reason, and
    // nothing stays open that could be edited; nothing of the copy is left.
    void copyFailsAfterTheFirstPage()
    {
        const QString small = path(QStringLiteral("small"));
        TestMounts mounts;
        if (!mounts.tmpfs(small, 256 * 1024))
            QSKIP(qPrintable(mounts.error));
        const QString big = small + QStringLiteral("/big.bin");
        writeFile(big, QByteArray("big file") + QByteArray(160 * 1024, 'b')); // fits once, not twice
        BackgroundCopy::holdAt(0);
        QVERIFY(form->openFileDocument(big, big));
        checkDocument(big, "big file");
        BackgroundCopy::releaseHold();
        QTRY_COMPARE(services().messages.size(), 1);
        checkErrorMessage(QStringLiteral("Cannot open ") + big + QStringLiteral(":\nThe working copy ") + big
                          + QStringLiteral(".temp cannot be made: No space left on device"));
        checkNothingOpen();
        QCOMPARE(namesIn(small), QStringList{QStringLiteral("big.bin")});
        QVERIFY(!form->session().write(0, QByteArray("X")).ok());
    }

    // Opening another file or closing the window while a working copy is being made stops
    // the copy and leaves nothing of it; nothing is asked.
    void openOrCloseWhileCopying()
    {
        const QString a = path(QStringLiteral("a.bin"));
        const QString b = path(QStringLiteral("b.bin"));
        writeFile(a, "file a");
        writeFile(b, "file b");
        BackgroundCopy::holdAt(0);
        QVERIFY(form->openFileDocument(a, a));
        QCOMPARE(copiesBeingMade(dir->path()), 1);
        services().openAnswers << b;
        qelem(form)->trigger();
        checkDocument(b, "file b");
        QCOMPARE(copiesBeingMade(dir->path()), 1);
        QVERIFY(!exists(a + QStringLiteral(".temp")));

        QVERIFY(form->close());
        QVERIFY(services().messages.isEmpty());
        QCOMPARE(namesIn(dir->path()), QStringList({"a.bin", "b.bin"}));
        QVERIFY(readFile(a) == "file a" && readFile(b) == "file b");
    }

    // Files of 2 GiB and more open, show their last byte and save it.
    void fileOfTwoGigabytes()
    {
        const QString file = path(QStringLiteral("big.img"));
        const qint64 size = 0x80000000LL + 5;
        QVERIFY(writeSparseImage(file, size, {{size - 5, QByteArray("ABCDE")}}));
        QVERIFY(form->openFileDocument(file, file));
        QCOMPARE(form->documentState().size(), size);
        QCOMPARE(form->statusPanelText(),
                 QStringLiteral("Caret(Hex): 0         Caret(Dec): 0         Bytes: 2147483653    _"));
        form->setPosition(form->scrollMaximum());
        const int last = teksti(form)->lineCount() - 1;
        QVERIFY2(teksti(form)->lineText(last).endsWith(QStringLiteral("ABCDE")),
                 qPrintable(teksti(form)->lineText(last)));
        QVERIFY(hextek(form)->lineText(last).endsWith(QStringLiteral("41 42 43 44 45 ")));

        edit(size - 1, "Z");
        form->majemenbClick();
        QVERIFY(services().messages.isEmpty());
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.size(), size);
        QVERIFY(saved.seek(size - 5));
        QCOMPARE(saved.read(5), QByteArray("ABCDZ"));
        QFile backup(file + QStringLiteral(".bak"));
        QVERIFY(backup.open(QIODevice::ReadOnly));
        QVERIFY(backup.seek(size - 5));
        QCOMPARE(backup.read(5), QByteArray("ABCDE"));
    }

    // What is no ordinary file is refused with that reason, whatever it is, and nothing is
    // made beside it: given on the command line, the open never touches it.
    void notAnOrdinaryFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a socket") << "socket";
        QTest::newRow("a named pipe") << "pipe";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a character device") << "device";
    }
    void notAnOrdinaryFile()
    {
        QFETCH(QString, kind);
        QString target = path(QStringLiteral("thing"));
        int listening = -1;
        if (kind == QLatin1String("socket")) {
            listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            QVERIFY(listening >= 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            const QByteArray native = QFile::encodeName(target);
            QVERIFY(size_t(native.size()) < sizeof address.sun_path);
            std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
            QCOMPARE(::bind(listening, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        } else if (kind == QLatin1String("pipe")) {
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(target));
        } else {
            target = QStringLiteral("/dev/null");
        }
        AppFixture started({target});
        QVERIFY(started.start());
        if (listening >= 0)
            ::close(listening);
        QCOMPARE(started.services.messages.size(), 1);
        QCOMPARE(started.services.messages[0].text,
                 QStringLiteral("Cannot open ") + target + QStringLiteral(":\nIt is not an ordinary file"));
        QVERIFY(started.form()->documentState().kind.isEmpty());
        QCOMPARE(namesIn(dir->path()), kind == QLatin1String("device") ? QStringList() : QStringList{"thing"});
    }

    // One argument opens that file after the splash, the caption shows it exactly as it
    // was passed; anything else opens nothing. Closing leaves no working copy.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments"); // "@" stands for the test's folder
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("message");
        QTest::newRow("a path") << QStringList{"@/cmd.bin"} << true << QString();
        QTest::newRow("a path with detours") << QStringList{"@/sub/.././cmd.bin"} << true << QString();
        QTest::newRow("two arguments") << QStringList{"@/cmd.bin", "@/cmd.bin"} << false << QString();
        QTest::newRow("a missing file") << QStringList{"@/missing.bin"} << false
            << "Cannot open @/missing.bin:\nNo such file or directory";
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, opens);
        QFETCH(QString, message);
        QVERIFY(QDir().mkdir(path(QStringLiteral("sub"))));
        writeFile(path(QStringLiteral("cmd.bin")), "from the command line");
        for (QString &a : arguments)
            a.replace(QLatin1Char('@'), dir->path());
        message.replace(QLatin1Char('@'), dir->path());

        AppFixture started(arguments);
        QVERIFY(started.start());
        TForm1 *f = started.form();
        if (opens) {
            QCOMPARE(f->windowTitle(), caption(arguments[0]));
            QCOMPARE(f->documentState().document->sourcePath(), QFileInfo(arguments[0]).canonicalFilePath());
            QCOMPARE(teksti(f)->lineText(0).left(8), QStringLiteral("from the"));
            QCOMPARE(namesIn(dir->path()), QStringList({"cmd.bin", "cmd.bin.temp", "cmd.bin.temp.undo", "sub"}));
        } else {
            QCOMPARE(f->windowTitle(), QStringLiteral("Morvanex"));
            QVERIFY(f->documentState().kind.isEmpty());
            QCOMPARE(namesIn(dir->path()), QStringList({"cmd.bin", "sub"}));
        }
        if (message.isEmpty()) {
            QVERIFY(started.services.messages.isEmpty());
        } else {
            QCOMPARE(started.services.messages.size(), 1);
            QCOMPARE(started.services.messages[0].text, message);
            QCOMPARE(int(started.services.messages[0].icon), int(UserServices::Icon::Error));
        }
        QVERIFY(f->close());
        QCOMPARE(namesIn(dir->path()), QStringList({"cmd.bin", "sub"}));
    }
};

QTEST_MAIN(TestFiles)
#include "tst_files.moc"
