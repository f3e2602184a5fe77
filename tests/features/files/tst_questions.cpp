// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "support/test_mounts.h"
#include "app/tform1.h"
#include "support/app_fixture.h"
#include "support/file_helpers.h"
#include "support/file_test_case.h"
#include "support/form1_controls.h"
#include "support/gui_test_case.h"
#include "support/loop_device.h"

namespace {

using Answer = UserServices::Answer;

// The buttons of a recorded question as the user reads them, and the one Enter presses.
QStringList buttonsOf(const ScriptedUserServices::Message &m)
{
    // Texts given by the question itself win over the standard sets and are returned unchanged,
    // ampersands included, so the table in defaults_data() has to spell "&Recover" or "&No" just
    // as the program passes them.
    if (!m.buttonTexts.isEmpty())
        return m.buttonTexts;
    switch (m.buttons) {
    case UserServices::Buttons::Ok: return {QStringLiteral("OK")};
    case UserServices::Buttons::YesNo: return {QStringLiteral("Yes"), QStringLiteral("No")};
    case UserServices::Buttons::YesNoCancel:
        return {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel")};
    }
    // Reached for a value that none of the cases names; the empty list then fails the comparison
    // in defaults(), where every row expects at least two buttons.
    return {};
}

// With texts of its own a question marks its default by index, otherwise by an Answer. For
// {"&Discard", "Cancel"} and defaultButton 1 the result is "Cancel". An index out of range gives
// an empty string, which matches no row.
QString defaultOf(const ScriptedUserServices::Message &m)
{
    if (!m.buttonTexts.isEmpty())
        return m.buttonTexts.value(m.defaultButton);
    switch (m.defaultAnswer) {
    case Answer::Ok: return QStringLiteral("OK");
    case Answer::Yes: return QStringLiteral("Yes");
    case Answer::No: return QStringLiteral("No");
    case Answer::Cancel: return QStringLiteral("Cancel");
    }
    return {};
}

} // namespace

// Every question the program asks, provoked the way the user meets it, with the button
// Enter presses: where Yes can destroy data (write over a file or a device, throw away
// changes) Enter gives the safe answer.
class TestQuestions : public FileTestCase
{
    Q_OBJECT
private:
    // Kept in members because device and mount must outlast provoke(), until cleanup() has closed
    // the document. Declared before mounts, so that destruction in reverse order also unmounts
    // before it detaches.
    std::unique_ptr<LoopDevice> loop;
    std::unique_ptr<TestMounts> mounts;
    // Taken from the error of a failed attach or mount; defaults() shows it when it skips the row.
    QString skipReason;

    void openCommand(const QString &p)
    {
        // Queued before the trigger, because the command takes its path from here while trigger()
        // is still running.
        services().openAnswers << p;
        qelem(form)->trigger();
    }

    // A loop device of 16 sectors opened as the document, its first byte typed over.
    bool openEditedDevice(const QByteArray &image)
    {
        const QString imagePath = path(QStringLiteral("device.img"));
        writeFile(imagePath, image);
        loop = std::make_unique<LoopDevice>();
        if (!loop->attach(imagePath)) {
            skipReason = loop->error;
            return false;
        }
        return openAttachedDevice();
    }

    // Shared by the plain and the mounted device; loop must be attached already. True only if the
    // typing really left the document modified, since without unsaved changes there would be no
    // question to provoke.
    bool openAttachedDevice()
    {
        if (!form->openDevice(loop->name))
            return false;
        // Forgets whatever opening the device recorded, so that only what follows the edit is
        // examined.
        services().reset();
        hextek(form)->setFocus();
        hextek(form)->setCaret(0);
        QTest::keyClick(hextek(form), 'a');
        QTest::keyClick(hextek(form), 'b');
        return form->documentState().isModified();
    }

    // A loop device holding an ext2 file system mounted on a folder of the test's own.
    bool openEditedMountedDevice()
    {
        const QString fsImage = path(QStringLiteral("fs.img"));
        if (!writeSparseImage(fsImage, 4 << 20, {}))
            return false;
        loop = std::make_unique<LoopDevice>();
        if (!loop->attach(fsImage)) {
            skipReason = loop->error;
            return false;
        }
        // Made after the device is attached, as the ext2 mount needs it.
        mounts = std::make_unique<TestMounts>();
        if (!mounts->ext2(*loop, path(QStringLiteral("mnt")))) {
            skipReason = mounts->error;
            return false;
        }
        return openAttachedDevice();
    }

    // Brings about the question of the row; false (with skipReason) when the machine
    // cannot.
    bool provoke(const QString &question)
    {
        // "original" and the "EDITED!!" of the leftovers differ on purpose: a leftover identical
        // to its file is dropped without a question.
        const QString file = path(QStringLiteral("doc.bin"));
        writeFile(file, "original");
        if (question == QLatin1String("leftover")) {
            writeFile(file + QStringLiteral(".temp"), "EDITED!!");
            openCommand(file);
        } else if (question == QLatin1String("discard leftover")) {
            writeFile(file + QStringLiteral(".temp"), "EDITED!!");
            // Answers the first question, so that the second one, which this row is about, gets
            // asked. Nothing is queued for the second.
            services().choices << QStringLiteral("&Discard");
            openCommand(file);
        } else if (question == QLatin1String("working copy name taken")) {
            writeFile(path(QStringLiteral("notes")), "notes");
            // The name is taken by a symbolic link to another file, not by a plain file, which
            // would be treated as a leftover and bring the Recover question instead.
            QFile::link(path(QStringLiteral("notes")), file + QStringLiteral(".temp"));
            openCommand(file);
        } else if (question == QLatin1String("save changes to a file")) {
            app->openExisting(file);
            edit(0, "E");
            openCommand(path(QStringLiteral("blank")));
        } else if (question == QLatin1String("save changes to a device")) {
            // 16 * 512 = 8192 zero bytes, the 16 sectors of the device.
            QByteArray image(16 * 512, '\0');
            if (!openEditedDevice(image))
                return false;
            QTest::mouseClick(sectorparab(form), Qt::LeftButton);
        } else if (question == QLatin1String("file changed on disk")) {
            app->openExisting(file);
            edit(0, "E");
            // Nine bytes against the eight of "original", so the file on disk differs in size too
            // and not only in content and time.
            writeFile(file, "theirs!!!");
            form->majemenbClick();
        } else if (question == QLatin1String("file may have changed")) {
            writeFile(file + QStringLiteral(".temp"), "EDITED!!"); // a leftover that keeps no state
            // Recover makes the leftover the modified document; the Save below then raises the
            // question of this row as the second message.
            services().choices << QStringLiteral("&Recover");
            openCommand(file);
            form->majemenbClick();
        } else if (question == QLatin1String("save failed, Save As instead")) {
            const QString folder = path(QStringLiteral("sealed"));
            QDir().mkdir(folder);
            writeFile(folder + QStringLiteral("/system.bin"), "read me");
            mounts = std::make_unique<TestMounts>();
            // The file has to be written before this, as the folder takes no more writes
            // afterwards. The mount stays until cleanup(), so the Save below fails.
            if (!mounts->readOnly(folder)) {
                skipReason = mounts->error;
                return false;
            }
            openCommand(folder + QStringLiteral("/system.bin"));
            edit(0, "R");
            form->majemenbClick();
        } else if (question == QLatin1String("Save As over a file")) {
            app->openExisting(file);
            writeFile(path(QStringLiteral("other.bin")), "other");
            services().saveAnswers << path(QStringLiteral("other.bin"));
            majemensim(form)->trigger();
        } else if (question == QLatin1String("write to a mounted device")) {
            if (!openEditedMountedDevice())
                return false;
            form->majemenbClick();
        }
        // A name that matches no branch ends here as well, so a misspelt row fails in defaults()
        // with "not asked" instead of being skipped.
        return true;
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        // Working copies of files in read-only folders go to the cache folder; this keeps them
        // inside the test's own folder.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(path(QStringLiteral("cache"))));
        const QString blank = path(QStringLiteral("blank"));
        writeFile(blank, "");
        // Drops unsaved edits, so that opening the blank file does not start with a save question.
        form->setModifiedMarker("kurgjo");
        app->openExisting(blank);
        // Comes last, so that messages holds only what provoke() brings about.
        services().reset();
        skipReason.clear();
    }
    void cleanup()
    {
        // Whatever is open goes without its edits before its device or folder does.
        form->setModifiedMarker("kurgjo");
        app->openExisting(path(QStringLiteral("blank")));
        // The file system lies on the loop device and the device's image lies in dir, hence this
        // order. Rows that used no device or mount hold null pointers, for which reset() does
        // nothing.
        mounts.reset();
        loop.reset();
        dir.reset();
    }

    // The row names double as the keys provoke() compares with, so a name changed here must be
    // changed there too.
    void defaults_data()
    {
        QTest::addColumn<QString>("textStart"); // how the question begins
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("enter"); // the button Enter presses

        const QStringList yesNo{"Yes", "No"};
        const QStringList yesNoCancel{"Yes", "No", "Cancel"};
        QTest::newRow("leftover") << "doc.bin.temp holds changes that were not saved"
                                  << QStringList{"&Recover", "&Discard", "Cancel"} << "&Recover";
        QTest::newRow("discard leftover") << "The changes in doc.bin.temp will be lost. Discard them?"
                                          << QStringList{"&Discard", "Cancel"} << "Cancel";
        QTest::newRow("working copy name taken") << "doc.bin.temp already exists." << yesNo << "No";
        // Saving a file keeps the version before as doc.bin.bak.
        QTest::newRow("save changes to a file") << "Save changes to doc.bin ?" << yesNoCancel << "Yes";
        // Only the beginning is given, because the number of the loop device differs from run to
        // run: both loop0 and loop7 match.
        QTest::newRow("save changes to a device") << "Save changes to loop" << yesNoCancel << "Cancel";
        QTest::newRow("file changed on disk") << "doc.bin was changed on disk since it was opened."
                                              << QStringList{"&Yes", "&No"} << "&No";
        QTest::newRow("file may have changed") << "doc.bin may have been changed on disk since it was opened."
                                               << QStringList{"&Yes", "&No"} << "&No";
        // Yes only shows the save dialog.
        QTest::newRow("save failed, Save As instead") << "Cannot save " << yesNo << "Yes";
        QTest::newRow("Save As over a file") << "other.bin already exists." << yesNo << "No";
        QTest::newRow("write to a mounted device") << "/dev/loop" << yesNo << "No";
    }
    void defaults()
    {
        QFETCH(QString, textStart);
        QFETCH(QStringList, buttons);
        QFETCH(QString, enter);
        if (!provoke(QString::fromLatin1(QTest::currentDataTag())))
            QSKIP(qPrintable(skipReason));
        const ScriptedUserServices::Message *asked = nullptr;
        // Other questions may have come first, such as the leftover question before the one about
        // discarding, so the text picks the message. If several match, the last one counts.
        for (const ScriptedUserServices::Message &m : services().messages) {
            if (m.text.startsWith(textStart))
                asked = &m;
        }
        QVERIFY2(asked, qPrintable(QStringLiteral("not asked: ") + textStart));
        QCOMPARE(buttonsOf(*asked), buttons);
        QCOMPARE(defaultOf(*asked), enter);
    }
};

QTEST_MAIN(TestQuestions)
#include "tst_questions.moc"
