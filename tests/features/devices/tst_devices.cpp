// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <memory>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "view/image_button.h"
#include "core/page/layout.h"
#include "view/pane_edit.h"
#include "app/tform1.h"
#include "features/devices/tform5.h"
#include "view/tform6.h"
#include "support/test_mounts.h"
#include "support/app_fixture.h"
#include "support/form1_controls.h"
#include "support/gui_helpers.h"
#include "support/gui_test_case.h"
#include "support/loop_device.h"

namespace {

constexpr int Sector = 512;

// An image of `sectors` sectors of sectorSize bytes, each beginning with its number in
// the form "S000007"; the rest is zeros.
QByteArray numberedSectors(int sectors, int sectorSize = Sector)
{
    QByteArray image(qsizetype(sectors) * sectorSize, '\0');
    for (int s = 0; s < sectors; ++s)
        image.replace(qsizetype(s) * sectorSize, 7, "S" + QByteArray::number(s).rightJustified(6, '0'));
    return image;
}

QString sectorMark(int s)
{
    return QStringLiteral("S") + QString::number(s).rightJustified(6, QLatin1Char('0'));
}

// Runs work with the effective user and group of "nobody", as a user without the rights
// of root would open devices.
class AsNobody
{
public:
    AsNobody()
    {
        ok = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    }
    ~AsNobody()
    {
        if (::seteuid(0) != 0 || ::setegid(0) != 0)
            qFatal("cannot become root again");
    }
    bool ok = false;
};

} // namespace

// Device documents on real loop devices: opening, the sector controls, editing, Save and
// Save As of a sector, the questions about unsaved edits, read-only devices, a mounted
// file system, a failing write, and the skip-zero scan across the device.
class TestDevices : public GuiTestCase
{
    Q_OBJECT
private:
    std::unique_ptr<LoopDevice> loop;
    QString image;

    // Writes the image and attaches it as a loop device; false with loop->error when the
    // machine cannot make one.
    bool attach(const QByteArray &bytes, const LoopOptions &options = LoopOptions(),
                const QString &folder = QString())
    {
        image = (folder.isEmpty() ? app->dir.path() : folder) + QStringLiteral("/device.img");
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(image));
        file.close();
        loop = std::make_unique<LoopDevice>();
        return loop->attach(image, options);
    }

    // A sparse image of `sectors` zero sectors with the given bytes at the given offsets.
    bool attachSparse(qint64 sectors, const QList<QPair<qint64, char>> &bytes)
    {
        image = app->dir.filePath(QStringLiteral("sparse.img"));
        QList<QPair<qint64, QByteArray>> placed;
        for (const auto &[at, value] : bytes)
            placed.append({at, QByteArray(1, value)});
        if (!writeSparseImage(image, sectors * Sector, placed))
            qFatal("cannot write %s", qPrintable(image));
        loop = std::make_unique<LoopDevice>();
        return loop->attach(image);
    }

    bool openLoop()
    {
        const bool opened = form->openDevice(loop->name);
        return opened;
    }

    QByteArray imageBytes() const { return AppFixture::readFile(image); }

    // The mark at the start of the sector on screen.
    QString shownMark() const { return teksti(form)->lineText(0).left(7); }

    void goToSector(int s)
    {
        Edit2(form)->setText(QString::number(s));
        QTest::mouseClick(shkotesektorib(form), Qt::LeftButton);
        QCOMPARE(shownMark(), sectorMark(s));
    }

    // Types digits over the first byte of the sector in the number pane.
    void typeOverFirstByte(const QString &digits)
    {
        hextek(form)->setFocus();
        hextek(form)->setCaret(0);
        for (const QChar c : digits)
            QTest::keyClick(hextek(form), c.toLatin1());
    }

    void click(QWidget *widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton);
    }

private slots:
    void init()
    {
        resetView(form, 888, 554);
        app->services.reset();
        form->setProgressInterval(0);
    }

    void cleanup()
    {
        // The device is closed before it is detached: a plain file becomes the document,
        // and unsaved edits are dropped.
        app->services.reset();
        app->services.answers = {UserServices::Answer::No};
        app->services.openAnswers = {app->writeFile(QStringLiteral("plain.bin"), "plain")};
        click(qeleskedarb(form));
        QCOMPARE(form->windowTitle(), QStringLiteral("Morvanex - ") + app->services.openAnswers.value(0, app->dir.filePath(QStringLiteral("plain.bin"))));
        loop.reset();
    }

    void openShowsSectorZero()
    {
        if (!attach(numberedSectors(40)))
            QSKIP(qPrintable(loop->error));
        QVERIFY(openLoop());
        QCOMPARE(form->windowTitle(), QStringLiteral("Morvanex - [") + loop->name + QLatin1Char(']'));
        QCOMPARE(Label3(form)->text(), QStringLiteral("39"));
        QCOMPARE(Edit2(form)->text(), QStringLiteral("0"));
        QCOMPARE(shownMark(), sectorMark(0));
        for (QWidget *w : std::initializer_list<QWidget *>{sectorfillimb(form), sectormasb(form), sectorparab(form),
                                                          sectorfunb(form), Label1(form), Edit2(form),
                                                          shkotesektorib(form), Label2(form), Label3(form)})
            QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
        for (QWidget *w : std::initializer_list<QWidget *>{ngalartposhtb(form), ngagjysaposhtb(form),
                                                          ngagjysanaltb(form), ngaposhtlartb(form), shkotetek(form)})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(majemenb(form)->isEnabled());
        QVERIFY(form->statusPanelText().isEmpty());
        QVERIFY(app->services.messages.isEmpty());
        // 512 bytes at 21 a row: 25 rows, 23 of them in view; the sector scrolls.
        QCOMPARE(form->scrollMaximum(), qint64(2));
        form->setPosition(2);
        QCOMPARE(teksti(form)->lineCount(), 23);
    }

    // The sector page from the row scrolled to, in the number and text panes; the offset
    // column stays empty. A sector of at most one row more than a page is shown whole.
    void sectorPage_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("first"); // the sector index of the first byte shown
        QTest::addColumn<int>("count"); // bytes shown
        // 512 bytes at 21 a row: 24 full rows and one of 8 bytes.
        QTest::newRow("23 rows, from the top") << 554 << 0 << 0 << 23 * 21;
        QTest::newRow("23 rows, scrolled to the end") << 554 << 2 << 42 << 512 - 42;
        QTest::newRow("24 rows: one row more, shown whole") << 571 << 0 << 0 << 512;
        QTest::newRow("25 rows: shown whole") << 588 << 0 << 0 << 512;
    }
    void sectorPage()
    {
        QFETCH(int, height);
        QFETCH(int, position);
        QFETCH(int, first);
        QFETCH(int, count);
        QByteArray bytes(4 * Sector, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7 + 3) % 256);
        if (!attach(bytes))
            QSKIP(qPrintable(loop->error));
        QVERIFY(openLoop());
        Edit2(form)->setText(QStringLiteral("1"));
        click(shkotesektorib(form));
        resetView(form, 888, height);
        QCOMPARE(form->viewState().bytesPerRow, 21);
        form->setPosition(position);
        QCOMPARE(form->position(), qint64(position));

        QStringList numbers, text;
        for (int k = 0; k < count; ++k) {
            if (k % 21 == 0) {
                numbers.append(QString());
                text.append(QString());
            }
            const uchar v = uchar(bytes.at(Sector + first + k));
            numbers.last() += QString::number(v, 16).rightJustified(2, QLatin1Char('0')) + QLatin1Char(' ');
            text.last() += v >= 0x20 && v < 0x7f ? QChar(v) : QChar(u'.');
        }
        QCOMPARE(hextek(form)->toPlainText(), numbers.join(QLatin1Char('\n')));
        QCOMPARE(teksti(form)->toPlainText(), text.join(QLatin1Char('\n')));
        QCOMPARE(anashtek(form)->toPlainText(), QString());
    }

    void navigation_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("message");
        QTest::newRow("next") << 0 << "sectorparab" << "" << 1 << "";
        QTest::newRow("previous at sector 0") << 0 << "sectormasb" << "" << 0 << "";
        QTest::newRow("previous") << 5 << "sectormasb" << "" << 4 << "";
        QTest::newRow("next at the last sector") << 39 << "sectorparab" << "" << 39 << "";
        QTest::newRow("last") << 5 << "sectorfunb" << "" << 39 << "";
        QTest::newRow("first") << 5 << "sectorfillimb" << "" << 0 << "";
        QTest::newRow("ok") << 5 << "shkotesektorib" << "12" << 12 << "";
        QTest::newRow("Enter") << 5 << "Enter" << "7" << 7 << "";
        QTest::newRow("ok on the last sector") << 5 << "shkotesektorib" << "39" << 39 << "";
        QTest::newRow("Enter beyond the last sector") << 5 << "Enter" << "40" << 5 << "";
        QTest::newRow("ok with no number") << 5 << "shkotesektorib" << "12x" << 5
                                           << "\"12x\" is not a sector number.";
        QTest::newRow("next with no number") << 5 << "sectorparab" << "" << 5
                                             << "\"\" is not a sector number.";
    }
    void navigation()
    {
        QFETCH(int, start);
        QFETCH(QString, command);
        QFETCH(QString, typed);
        QFETCH(int, shown);
        QFETCH(QString, message);
        if (!attach(numberedSectors(40)))
            QSKIP(qPrintable(loop->error));
        QVERIFY(openLoop());
        goToSector(start);
        if (!typed.isEmpty() || !message.isEmpty())
            Edit2(form)->setText(typed);
        if (command == QLatin1String("Enter"))
            QTest::keyClick(Edit2(form), Qt::Key_Return);
        else
            click(form->findChild<QWidget *>(command));
        QCOMPARE(shownMark(), sectorMark(shown));
        if (message.isEmpty()) {
            QVERIFY(app->services.messages.isEmpty());
        } else {
            QCOMPARE(app->services.messages.size(), 1);
            QCOMPARE(app->services.messages[0].text, message);
        }
        QCOMPARE(form->documentState().modified == "undryshu", false);
    }

    void typingAndSaveWriteOneSector()
    {
        const QByteArray original = numberedSectors(40);
        if (!attach(original))
            QSKIP(qPrintable(loop->error));
        QVERIFY(openLoop());
        goToSector(3);
        typeOverFirstByte(QStringLiteral("a1"));
        // The text pane types too: a "z" over byte 9 of the sector.
        teksti(form)->setFocus();
        teksti(form)->setCaret(9);
        QTest::keyClick(teksti(form), 'z');
        QCOMPARE(hextek(form)->lineText(0).left(3), QStringLiteral("a1 "));
        QCOMPARE(teksti(form)->lineText(0).at(9), QLatin1Char('z'));
        QCOMPARE(form->documentState().modified, QByteArray("undryshu"));
        QCOMPARE(imageBytes(), original); // nothing written before Save

        // The sector box may show another number by now: the sector goes back where it came from.
        Edit2(form)->setText(QStringLiteral("9"));
        QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
        QByteArray expected = original;
        expected[3 * Sector] = char(0xa1);
        expected[3 * Sector + 9] = 'z';
        QCOMPARE(imageBytes(), expected);
        QCOMPARE(form->documentState().modified, QByteArray("kurgjo"));
        QVERIFY(app->services.messages.isEmpty());
    }

    void saveAsWritesTheSector()
    {
        const QByteArray original = numberedSectors(40);
        if (!attach(original))
            QSKIP(qPrintable(loop->error));
        QVERIFY(openLoop());
        goToSector(3);
        typeOverFirstByte(QStringLiteral("b2"));
        const QString target = app->writeFile(QStringLiteral("sector.dmp"), "old");
        // Replacing an existing file is declined once, then agreed.
        app->services.saveAnswers = {target, target};
        app->services.answers = {UserServices::Answer::No, UserServices::Answer::Yes};
        form->majemensibClick();
        QCOMPARE(app->services.saveProposals, QStringList({QStringLiteral("3.dmp"), QStringLiteral("3.dmp")}));
        QCOMPARE(app->services.saveFilters.first(), QStringLiteral("All Files (*.*)|*.*"));
        QCOMPARE(app->services.messages.size(), 2);
        QCOMPARE(app->services.messages[0].text,
                 QStringLiteral("sector.dmp already exists.\rDo you want to replace it?"));
        QByteArray sector = original.mid(3 * Sector, Sector);
        sector[0] = char(0xb2);
        QCOMPARE(AppFixture::readFile(target), sector);
        // The device is not touched and the edits are still unsaved.
        QCOMPARE(imageBytes(), original);
        QCOMPARE(form->documentState().modified, QByteArray("undryshu"));
    }

    void questions_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<UserServices::Answer>("answer");
        using A = UserServices::Answer;
        for (const char *command : {"next", "open file", "open drive", "close"}) {
            QTest::addRow("%s, Yes", command) << command << A::Yes;
            QTest::addRow("%s, No", command) << command << A::No;
            QTest::addRow("%s, Cancel", command) << command << A::Cancel;
        }
    }
    void questions()
    {
        QFETCH(QString, command);
        QFETCH(UserServices::Answer, answer);
        const QByteArray original = numberedSectors(40);
        if (!attach(original))
            QSKIP(qPrintable(loop->error));
        QVERIFY(openLoop());
        goToSector(3);
        typeOverFirstByte(QStringLiteral("c3"));
        const QString other = app->writeFile(QStringLiteral("other.bin"), "other");
        app->services.answers = {answer};
        app->services.openAnswers = {other};
        bool closed = false;
        if (command == QLatin1String("next")) {
            click(sectorparab(form));
        } else if (command == QLatin1String("open file")) {
            click(qeleskedarb(form));
        } else if (command == QLatin1String("open drive")) {
            click(qelediskunb(form));
        } else {
            QCloseEvent event;
            QCoreApplication::sendEvent(form, &event);
            closed = event.isAccepted();
        }
        QCOMPARE(app->services.messages.size(), 1);
        QCOMPARE(app->services.messages[0].text, QStringLiteral("Save changes to ") + loop->name + QStringLiteral(" ?"));
        QCOMPARE(app->services.messages[0].buttons, UserServices::Buttons::YesNoCancel);
        QByteArray saved = original;
        saved[3 * Sector] = char(0xc3);
        QCOMPARE(imageBytes(), answer == UserServices::Answer::Yes ? saved : original);
        if (answer == UserServices::Answer::Cancel) {
            QCOMPARE(hextek(form)->lineText(0).left(3), QStringLiteral("c3 "));
            QCOMPARE(form->documentState().modified, QByteArray("undryshu"));
            QVERIFY(!closed);
            QVERIFY(!app->windows->form5->isVisible());
            return;
        }
        if (command == QLatin1String("open drive") && answer == UserServices::Answer::No) {
            // Given up, the edits go only when a device from the list takes their place,
            // and choosing it asks no second time.
            QCOMPARE(form->documentState().modified, QByteArray("undryshu"));
            QCOMPARE(form->windowTitle(), QStringLiteral("Morvanex - *[") + loop->name + QLatin1Char(']'));
            TForm5 *dialog = app->windows->form5.get();
            QVERIFY(dialog->isVisible());
            const QList<QListWidgetItem *> items =
                dialog->ListBox1->findItems(loop->name + QStringLiteral(" (0 GB)"), Qt::MatchExactly);
            QCOMPARE(items.size(), 1);
            dialog->ListBox1->setCurrentItem(items[0]);
            click(dialog->Button1);
            QCOMPARE(app->services.messages.size(), 1);
            QCOMPARE(form->documentState().modified, QByteArray("kurgjo"));
            QCOMPARE(form->windowTitle(), QStringLiteral("Morvanex - [") + loop->name + QLatin1Char(']'));
            QCOMPARE(shownMark(), sectorMark(0));
            QCOMPARE(imageBytes(), original);
            return;
        }
        QCOMPARE(form->documentState().modified == "undryshu", false);
        if (command == QLatin1String("next"))
            QCOMPARE(shownMark(), sectorMark(4));
        else if (command == QLatin1String("open file"))
            QCOMPARE(form->windowTitle(), QStringLiteral("Morvanex - ") + other);
        else if (command == QLatin1String("open drive"))
            QVERIFY(app->windows->form5->isVisible());
        else
            QVERIFY(closed);
        app->windows->form5->hide();
    }

    void openDriveFromTheList()
    {
        if (!attach(numberedSectors(40)))
            QSKIP(qPrintable(loop->error));
        TForm5 *dialog = app->windows->form5.get();
        click(qelediskunb(form));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->pos(), form->pos() + QPoint(133, 133));
        const QList<QListWidgetItem *> items =
            dialog->ListBox1->findItems(loop->name + QStringLiteral(" (0 GB)"), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        QTest::mouseClick(dialog->ListBox1->viewport(), Qt::LeftButton, {},
                          dialog->ListBox1->visualItemRect(items[0]).center());
        click(dialog->Button1);
        QVERIFY(!dialog->isVisible());
        QVERIFY(!form->isAuxWindowOpen());
        QCOMPARE(form->windowTitle(), QStringLiteral("Morvanex - [") + loop->name + QLatin1Char(']'));
        QCOMPARE(shownMark(), sectorMark(0));
    }

    // On a machine with several disks the one highlighted is the one that opens, however
    // the highlight got there: a click on one loop device, then the keyboard to another.
    void openDriveChosenWithTheKeyboard()
    {
        if (!attach(numberedSectors(40)))
            QSKIP(qPrintable(loop->error));
        const QString otherImage = app->dir.filePath(QStringLiteral("other.img"));
        QByteArray otherBytes(40 * Sector, '\0');
        otherBytes.replace(0, 7, "OTHER00");
        QVERIFY(writeSparseImage(otherImage, otherBytes.size(), {{0, otherBytes.left(7)}}));
        LoopDevice other;
        if (!other.attach(otherImage))
            QSKIP(qPrintable(other.error));

        TForm5 *dialog = app->windows->form5.get();
        click(qelediskunb(form));
        QVERIFY(dialog->isVisible());
        QListWidget *disks = dialog->ListBox1;
        const QList<QListWidgetItem *> clicked =
            disks->findItems(loop->name + QStringLiteral(" (0 GB)"), Qt::MatchExactly);
        QCOMPARE(clicked.size(), 1);
        QTest::mouseClick(disks->viewport(), Qt::LeftButton, {}, disks->visualItemRect(clicked[0]).center());
        QTest::keyClicks(disks, other.name + QStringLiteral(" ("));
        QCOMPARE(disks->selectedItems().size(), 1);
        QCOMPARE(disks->selectedItems()[0]->text(), other.name + QStringLiteral(" (0 GB)"));
        QTest::keyClick(disks, Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(form->windowTitle(), QStringLiteral("Morvanex - [") + other.name + QLatin1Char(']'));
        QCOMPARE(shownMark(), QStringLiteral("OTHER00"));

        // An edit saved there lands on the disk that is shown, and on no other.
        typeOverFirstByte(QStringLiteral("61"));
        form->majemenbClick();
        QCOMPARE(AppFixture::readFile(otherImage).left(7), QByteArray("aTHER00"));
        QCOMPARE(imageBytes(), numberedSectors(40));
    }

    void largeSectorsAreReadOnly()
    {
        const QByteArray original = numberedSectors(64, 2048);
        if (!attach(original, {.sectorSize = 2048}))
            QSKIP(qPrintable(loop->error));
        QVERIFY(openLoop());
        QCOMPARE(Label3(form)->text(), QStringLiteral("63"));
        QCOMPARE(shownMark(), sectorMark(0));
        QVERIFY(app->services.messages.isEmpty());
        for (QWidget *w : std::initializer_list<QWidget *>{majemenb(form), ngjitezavencob(form), lypzavencob(form)})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        typeOverFirstByte(QStringLiteral("ff"));
        // Bytes copied from the sector itself are pasted over its start.
        {
            PaneEdit *pane = teksti(form);
            QTextCursor at(pane->document());
            at.setPosition(textPos(30, 21));
            QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, pane->cursorRect(at).center() + QPoint(1, 0));
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(pane, Qt::Key_Right, Qt::ShiftModifier);
        }
        form->kopjobClick();
        QCOMPARE(form->copiedBytes(), QByteArray(3, '\0'));
        teksti(form)->setCaret(0);
        form->ngjitezavencobClick();
        QCOMPARE(shownMark(), sectorMark(0));
        QCOMPARE(form->documentState().modified == "undryshu", false);
        form->majemenbClick();
        QCOMPARE(imageBytes(), original);
    }

    void readOnlyDevice()
    {
        const QByteArray original = numberedSectors(40);
        if (!attach(original, {.readOnly = true}))
            QSKIP(qPrintable(loop->error));
        QVERIFY(openLoop());
        QCOMPARE(app->services.messages.size(), 1);
        // Attached with losetup -r: only attaching it again makes it writable.
        QCOMPARE(app->services.messages[0].text,
                 QStringLiteral("Opened read-only: ") + loop->path
                     + QStringLiteral(" is a loop device attached read-only. Editing it needs it attached again "
                                      "without -r, for example with \"losetup -d ")
                     + loop->path + QStringLiteral("\" and then \"losetup ") + loop->path + QLatin1Char(' ')
                     + QFileInfo(image).canonicalFilePath()
                     + QStringLiteral("\"."));
        QVERIFY(!majemenb(form)->isEnabled());
        typeOverFirstByte(QStringLiteral("ff"));
        QCOMPARE(shownMark(), sectorMark(0));
        QCOMPARE(form->documentState().modified == "undryshu", false);
    }

    // A user without write access to the device node: the device opens for reading only and
    // says what to do; without read access it does not open and the document stays.
    void withoutAccess()
    {
        const QByteArray original = numberedSectors(40);
        if (!attach(original))
            QSKIP(qPrintable(loop->error));
        // A node of the device in a folder of the test, so that its rights are the test's.
        struct stat device {};
        QVERIFY(::stat(QFile::encodeName(loop->path).constData(), &device) == 0);
        QDir().mkpath(app->dir.filePath(QStringLiteral("nodes")));
        QVERIFY(::chmod(QFile::encodeName(app->dir.path()).constData(), 0755) == 0);
        const QString readable = app->dir.filePath(QStringLiteral("nodes/readable"));
        const QString closed = app->dir.filePath(QStringLiteral("nodes/closed"));
        QVERIFY(::mknod(QFile::encodeName(readable).constData(), S_IFBLK | 0644, device.st_rdev) == 0);
        QVERIFY(::mknod(QFile::encodeName(closed).constData(), S_IFBLK | 0600, device.st_rdev) == 0);
        QVERIFY(::chmod(QFile::encodeName(app->dir.filePath(QStringLiteral("nodes"))).constData(), 0755) == 0);

        QVERIFY(openLoop());
        const QString caption = form->windowTitle();
        {
            AsNobody nobody;
            QVERIFY(nobody.ok);
            QVERIFY(!form->openDeviceAt(closed, loop->name));
        }
        QCOMPARE(form->windowTitle(), caption); // the device that was open stays open
        QCOMPARE(app->services.messages.size(), 1);
        QCOMPARE(app->services.messages[0].text,
                 QStringLiteral("Cannot open ") + closed + QStringLiteral(":\nPermission denied\nReading ")
                     + closed + QStringLiteral(" needs access to it, for example as a member of the group that owns it."));
        app->services.reset();
        {
            AsNobody nobody;
            QVERIFY(nobody.ok);
            QVERIFY(form->openDeviceAt(readable, loop->name));
        }
        QCOMPARE(app->services.messages.size(), 1);
        QCOMPARE(app->services.messages[0].text,
                 QStringLiteral("Opened read-only: Permission denied. Editing ") + readable
                     + QStringLiteral(" needs write access to it, for example as a member of the group that owns it."));
        QCOMPARE(shownMark(), sectorMark(0));
        typeOverFirstByte(QStringLiteral("ff"));
        QCOMPARE(shownMark(), sectorMark(0));
        QVERIFY(!majemenb(form)->isEnabled());
    }

    void mountedFileSystemIsWarnedOf()
    {
        QTemporaryDir work;
        if (!attachSparse((4 << 20) / Sector, {}))
            QSKIP(qPrintable(loop->error));
        const QString mountPoint = work.filePath(QStringLiteral("mnt"));
        TestMounts mounts;
        if (!mounts.ext2(*loop, mountPoint))
            QSKIP(qPrintable(mounts.error));

        QVERIFY(openLoop());
        const QByteArray sectorBefore = imageBytes().left(Sector);
        typeOverFirstByte(QStringLiteral("d4"));
        const QString warning = loop->path + QStringLiteral(" is mounted at ") + mountPoint
            + QStringLiteral(". Writing a sector under a mounted file system can damage it.\rWrite anyway?");
        app->services.answers = {UserServices::Answer::No};
        form->majemenbClick();
        QCOMPARE(app->services.messages.size(), 1);
        QCOMPARE(app->services.messages[0].text, warning);
        QCOMPARE(app->services.messages[0].icon, UserServices::Icon::Warning);
        QCOMPARE(app->services.messages[0].buttons, UserServices::Buttons::YesNo);
        QCOMPARE(imageBytes().left(Sector), sectorBefore);
        QCOMPARE(form->documentState().modified, QByteArray("undryshu"));

        app->services.answers = {UserServices::Answer::Yes};
        form->majemenbClick();
        QCOMPARE(app->services.messages[1].text, warning);
        // A kernel built to protect mounted file systems refuses the write; the user is told
        // why and keeps the edits.
        if (app->services.messages.size() == 3) {
            QCOMPARE(app->services.messages[2].text,
                     QStringLiteral("Cannot save ") + loop->path + QStringLiteral(":\nDevice or resource busy"));
            QCOMPARE(imageBytes().left(Sector), sectorBefore);
            QCOMPARE(form->documentState().modified, QByteArray("undryshu"));
        } else {
            QCOMPARE(app->services.messages.size(), 2);
            QCOMPARE(quint8(imageBytes().at(0)), quint8(0xd4));
            QCOMPARE(form->documentState().modified, QByteArray("kurgjo"));
        }
    }

    // The image lies on a full file system, so the device cannot store a sector where
    // its image has a hole.
    void failedWriteKeepsTheEdits()
    {
        TestMounts mounts;
        const QString small = app->dir.filePath(QStringLiteral("small"));
        if (!mounts.tmpfs(small, 256 * 1024))
            QSKIP(qPrintable(mounts.error));
        {
            QVERIFY(writeSparseImage(small + QStringLiteral("/device.img"), 1 << 20, {}));
            QVERIFY(TestMounts::fill(small));
        }
        image = small + QStringLiteral("/device.img");
        loop = std::make_unique<LoopDevice>();
        if (!loop->attach(image))
            QSKIP(qPrintable(loop->error));
        QVERIFY(openLoop());
        Edit2(form)->setText(QStringLiteral("100"));
        click(shkotesektorib(form));
        typeOverFirstByte(QStringLiteral("e5"));
        form->majemenbClick();
        QCOMPARE(app->services.messages.size(), 1);
        QVERIFY2(app->services.messages[0].text.startsWith(QStringLiteral("Cannot save ") + loop->path
                                                           + QStringLiteral(":\n")),
                 qPrintable(app->services.messages[0].text));
        QCOMPARE(form->documentState().modified, QByteArray("undryshu"));
        QCOMPARE(hextek(form)->lineText(0).left(3), QStringLiteral("e5 "));
        // The next move still asks about the edits.
        app->services.answers = {UserServices::Answer::Cancel};
        click(sectorparab(form));
        QCOMPARE(app->services.messages.size(), 2);
        QCOMPARE(app->services.messages[1].text, QStringLiteral("Save changes to ") + loop->name + QStringLiteral(" ?"));
        QCOMPARE(hextek(form)->lineText(0).left(3), QStringLiteral("e5 "));
    }

    void skipZeroInTheSector()
    {
        if (!attachSparse(40, {{3 * Sector + 300, 'x'}}))
            QSKIP(qPrintable(loop->error));
        QVERIFY(openLoop());
        Edit2(form)->setText(QStringLiteral("3"));
        click(shkotesektorib(form));
        teksti(form)->setFocus();
        teksti(form)->setCaret(20);
        QTest::keyClick(form, Qt::Key_F2);
        QVERIFY(!app->windows->form6->isVisible());
        // Byte 300 is on row 14, which is in view: no scrolling.
        QCOMPARE(form->position(), qint64(0));
        QCOMPARE(teksti(form)->selStart(), textPos(300, 21));
        QCOMPARE(Edit2(form)->text(), QStringLiteral("3"));
    }

    // In the smallest window the sector controls fill the row beside the view boxes: the
    // goto group, disabled while a device is open, gives way and skip-zero stays whole; a
    // file brings the goto group back.
    void smallestWindowKeepsSkipZero()
    {
        if (!attach(numberedSectors(4)))
            QSKIP(qPrintable(loop->error));
        resizeToLayout(form, Layout::MinimumWidth, Layout::MinimumHeight);
        // The offscreen platform hands the activation to the drive list, hidden by then, when
        // the main window changes size; the tests after this one type into the main window.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QVERIFY(openLoop());
        QVERIFY(showsWhole(kalozerob(form)));
        QVERIFY(kalozerob(form)->isEnabled());
        app->openDocument(QStringLiteral("after.bin"), AppFixture::counting(100));
        QVERIFY(showsWhole(shkotetek(form)));
        QVERIFY(showsWhole(ngalartposhtb(form)));
        QVERIFY(showsWhole(kalozerob(form)));
    }

    void skipZeroAcrossSlices()
    {
        // 30000 sectors, the byte in sector 25000: the third slice after sector 0 finds it.
        if (!attachSparse(30000, {{25000LL * Sector + 500, 'y'}, {10, 'a'}}))
            QSKIP(qPrintable(loop->error));
        QVERIFY(openLoop());
        teksti(form)->setFocus();
        teksti(form)->setCaret(textPos(11, 21));
        QTest::keyClick(form, Qt::Key_F2);
        QVERIFY(app->windows->form6->isVisible());
        QTRY_COMPARE(Edit2(form)->text(), QStringLiteral("25000"));
        QVERIFY(!app->windows->form6->isVisible());
        QVERIFY(!Timer3(form)->isActive());
        QCOMPARE(app->windows->form6->windowTitle(), QStringLiteral("Searching...   sector 19332 of 29999"));
        // Byte 500 is on row 23; it becomes the last row in view.
        QCOMPARE(form->position(), qint64(1));
        QCOMPARE(teksti(form)->selStart(), textPos(500 - 21, 21));
        QVERIFY(app->services.messages.isEmpty());
    }

    void cancelStopsTheScan()
    {
        // A large empty device with one byte at its very end.
        const qint64 sectors = (qint64(2) << 30) / Sector;
        if (!attachSparse(sectors, {{sectors * Sector - 1, 'z'}}))
            QSKIP(qPrintable(loop->error));
        QVERIFY(openLoop());
        teksti(form)->setFocus();
        teksti(form)->setCaret(5);
        QTest::keyClick(form, Qt::Key_F2);
        QTRY_VERIFY(app->windows->form6->position() > 0);
        click(app->windows->form6->Button1);
        QVERIFY(!Timer3(form)->isActive());
        QVERIFY(!app->windows->form6->isVisible());
        QCOMPARE(Edit2(form)->text(), QStringLiteral("0"));
        QCOMPARE(teksti(form)->selStart(), 5);
        // A new scan runs to the end.
        click(kalozerob(form));
        QTRY_VERIFY_WITH_TIMEOUT(!Timer3(form)->isActive(), 60000);
        QCOMPARE(Edit2(form)->text(), QString::number(sectors - 1));
    }
};

QTEST_MAIN(TestDevices)
#include "tst_devices.moc"
