// SPDX-License-Identifier: GPL-3.0-or-later
// The files feature without the main window: Open, Save, Save As, the unsaved-changes
// question and the close, driven through FileCommands with a page view that only records,
// scripted answers and real files in a temporary folder.

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "features/files/file_commands.h"
#include "platform/user_services.h"
#include "core/session/editor_session.h"
#include "core/session/reporter.h"
#include "support/fake_page_view.h"
#include "support/file_helpers.h"
#include "support/scripted_user_services.h"

namespace {

using Answer = UserServices::Answer;

} // namespace

class TestFileCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<EditorSession> session;
    std::unique_ptr<FakePageView> view;
    std::unique_ptr<ScriptedUserServices> services;
    std::unique_ptr<Reporter> reporter;
    std::unique_ptr<FileCommands> files;
    MessageCatalogue messageTexts; // English until a test chooses a language
    QStringList titles;
    QStringList deviceCalls; // what the files feature asked of the devices feature

    QString path(const QString &name) const { return dir->filePath(name); }

    // A file of the given bytes, opened as the document and edited at offset 0.
    void openEdited(const QString &name, const QByteArray &original, const QByteArray &edit)
    {
        writeFile(path(name), original);
        QVERIFY(files->openFileDocument(path(name), path(name)));
        QVERIFY(session->write(0, edit).ok());
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        session = std::make_unique<EditorSession>();
        view = std::make_unique<FakePageView>();
        view->follow(*session);
        services = std::make_unique<ScriptedUserServices>();
        messageTexts.setLanguage(QStringLiteral("Eng"));
        reporter = std::make_unique<Reporter>(*services, messageTexts);
        reporter->setCaption(QStringLiteral("Morvanex"));
        deviceCalls.clear();
        titles.clear();
        FileCommands::DeviceHooks hooks{
            [this] { deviceCalls << QStringLiteral("stopScans"); },
            [this] {
                deviceCalls << QStringLiteral("confirmWrite");
                return true;
            },
            [this](const QString &devicePath, const QString &name) {
                deviceCalls << QStringLiteral("open ") + devicePath + QLatin1Char(' ') + name;
                return true;
            }};
        files = std::make_unique<FileCommands>(*session, *view, *reporter, hooks, nullptr);
        files->setCopyProgressDelay(1000000); // no progress window in these small copies
        connect(files.get(), &FileCommands::titleChanged, this, [this](const QString &t) { titles << t; });
    }

    void cleanup()
    {
        files.reset();
        session.reset(); // a clean working copy goes with the session
        reporter.reset();
        services.reset();
        view.reset();
        dir.reset();
    }

    // Open makes the working copy and shows the document from its start; Save makes the
    // old file the backup and writes the edits in its place; a clean close asks nothing
    // and removes the working copy.
    void openEditSaveClose()
    {
        writeFile(path("a.bin"), "original");
        QVERIFY(files->openFileDocument(path("a.bin"), QStringLiteral("shown/a.bin")));
        QCOMPARE(titles, QStringList{QStringLiteral("shown/a.bin")});
        QCOMPARE(view->called("showNewDocument"), 1);
        QCOMPARE(deviceCalls, QStringList{QStringLiteral("stopScans")});
        QCOMPARE(session->state().kind, QByteArray("file"));
        QVERIFY(session->awaitComplete());
        QCOMPARE(readFile(path("a.bin.temp")), QByteArray("original"));

        QVERIFY(session->write(0, QByteArray("EDIT")).ok());
        QCOMPARE(readFile(path("a.bin")), QByteArray("original")); // untouched until Save
        files->majemenbClick();
        QCOMPARE(readFile(path("a.bin")), QByteArray("EDITinal"));
        QCOMPARE(readFile(path("a.bin.bak")), QByteArray("original"));
        QCOMPARE(session->modifiedMarker(), QByteArray("kurgjo"));

        QVERIFY(files->mayClose());
        QVERIFY(services->messages.isEmpty());
        QVERIFY(!session->isOpen());
        QVERIFY(!QFile::exists(path("a.bin.temp")));
        QCOMPARE(readFile(path("a.bin")), QByteArray("EDITinal"));
    }

    // The close of a modified document asks once, in the window's own text; the answer
    // decides what reaches the file and whether the window closes.
    void closeWithUnsavedChanges_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("copyKept");
        QTest::newRow("Yes saves, then closes") << int(Answer::Yes) << true << QByteArray("EDITinal") << false;
        QTest::newRow("No closes without saving") << int(Answer::No) << true << QByteArray("original") << false;
        QTest::newRow("Cancel keeps everything") << int(Answer::Cancel) << false << QByteArray("original") << true;
    }
    void closeWithUnsavedChanges()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(QByteArray, file);
        QFETCH(bool, copyKept);
        openEdited(QStringLiteral("a.bin"), "original", "EDIT");
        messageTexts.setLanguage(QStringLiteral("Alb")); // the question speaks the language in force
        services->answers = {Answer(answer)};
        QCOMPARE(files->mayClose(), closes);
        QCOMPARE(services->messageTexts(), QStringList{QStringLiteral("Të ruhen ndryshimet në a.bin ?")});
        QCOMPARE(services->messages[0].buttons, UserServices::Buttons::YesNoCancel);
        QCOMPARE(services->messages[0].caption, QStringLiteral("Morvanex"));
        QCOMPARE(readFile(path("a.bin")), file);
        QCOMPARE(QFile::exists(path("a.bin.temp")), copyKept);
        QCOMPARE(session->isOpen(), !closes);
        if (!closes)
            QCOMPARE(session->modifiedMarker(), QByteArray("undryshu"));
    }

    // Save As writes the bytes on screen to a new file, asks before replacing one that
    // exists, and leaves the document and its file as they were.
    void saveAs_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QStringList>("messages");
        const QString question = QStringLiteral("copy.bin already exists.\rDo you want to replace it?");
        QTest::newRow("a new file") << false << QList<int>{} << QByteArray("EDITinal") << QStringList{};
        QTest::newRow("over a file: Yes") << true << QList<int>{int(Answer::Yes)} << QByteArray("EDITinal")
                                          << QStringList{question};
        QTest::newRow("over a file: No, then Cancel")
            << true << QList<int>{int(Answer::No)} << QByteArray("theirs") << QStringList{question};
    }
    void saveAs()
    {
        QFETCH(bool, targetExists);
        QFETCH(QList<int>, answers);
        QFETCH(QByteArray, target);
        QFETCH(QStringList, messages);
        openEdited(QStringLiteral("a.bin"), "original", "EDIT");
        if (targetExists)
            writeFile(path("copy.bin"), "theirs");
        for (int answer : answers)
            services->answers << Answer(answer);
        // After No the dialog asks again; the empty answer is its Cancel.
        services->saveAnswers = {path("copy.bin"), QString()};
        files->majemensibClick();
        QCOMPARE(services->messageTexts(), messages);
        QCOMPARE(readFile(path("copy.bin")), target);
        QCOMPARE(readFile(path("a.bin")), QByteArray("original"));
        QCOMPARE(session->modifiedMarker(), QByteArray("undryshu"));
    }

    // An open that fails tells why and leaves the open document as it was, modified.
    void failedOpenKeepsTheDocument()
    {
        openEdited(QStringLiteral("a.bin"), "original", "EDIT");
        titles.clear();
        QVERIFY(!files->openFileDocument(path("missing.bin"), path("missing.bin")));
        QCOMPARE(services->messageTexts(), QStringList{QStringLiteral("Cannot open ") + path("missing.bin")
                                      + QStringLiteral(":\nNo such file or directory")});
        QVERIFY(titles.isEmpty());
        QCOMPARE(session->document()->sourcePath(), path("a.bin"));
        QCOMPARE(session->modifiedMarker(), QByteArray("undryshu"));
        QCOMPARE(readFile(path("a.bin.temp")), QByteArray("EDITinal"));
    }

    // The command line's one path opens as a file; a block device goes to the devices
    // feature; no path or more than one opens nothing.
    void commandLine()
    {
        writeFile(path("a.bin"), "original");
        files->commandLineOpen({QStringLiteral("morvanex")});
        files->commandLineOpen({QStringLiteral("morvanex"), path("a.bin"), path("a.bin")});
        QVERIFY(!session->isOpen());
        files->commandLineOpen({QStringLiteral("morvanex"), path("a.bin")});
        QCOMPARE(session->document()->sourcePath(), path("a.bin"));
        QCOMPARE(titles, QStringList{path("a.bin")});
        if (!QFileInfo(QStringLiteral("/dev/loop0")).exists())
            return; // no block device to name here; tst_device_command_line opens real ones
        deviceCalls.clear();
        files->commandLineOpen({QStringLiteral("morvanex"), QStringLiteral("/dev/loop0")});
        QCOMPARE(deviceCalls, QStringList{QStringLiteral("open /dev/loop0 loop0")});
    }
};

QTEST_MAIN(TestFileCommands)
#include "tst_file_commands.moc"
