/*
 * Checks the wording of failure messages twice over: as strings returned by the static functions
 * of Reporter, and as boxes a Reporter instance shows. The boxes go to ScriptedUserServices, which
 * records text, caption, icon and buttons, so nobody has to answer them. The table-driven tests
 * take their rows from the function of the same name ending in _data, which QTest runs first.
 * Failures are built from errno values, so no file or device named here is ever opened.
 */
#include <QTest>
#include <cerrno>
#include <optional>

#include "session/reporter.h"
#include "support/scripted_user_services.h"

using Action = Reporter::Action;

// QTest keeps row values as meta types, so both types are declared before the first addColumn or
// QFETCH that uses them.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(std::optional<quint64>)

// The sentences the user reads about a failed open, read, write or save, and the one box
// each failure shows.
class TestReporter : public QObject
{
    Q_OBJECT
private slots:
    void failureText_data()
    {
        // Each row must stream its values in this column order and with these exact types, and
        // QFETCH finds them by the same names. The expected reasons are the system's English
        // sentences, so the rows need an environment where errno texts are not translated.
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason"); // empty: the system's own sentence for error
        QTest::addColumn<std::optional<quint64>>("sector");
        QTest::addColumn<QString>("text");
        // No value means the failure concerns the file as a whole, and the sentence then names the
        // path alone.
        const std::optional<quint64> file;
        QTest::newRow("open a file") << Action::Open << "/home/ana/disk.img" << EACCES << QString() << file
                                     << "Cannot open /home/ana/disk.img:\nPermission denied";
        QTest::newRow("read the working copy") << Action::Read << "/tmp/a b/x.bin.temp" << EIO << QString() << file
                                               << "Cannot read /tmp/a b/x.bin.temp:\nInput/output error";
        QTest::newRow("write the working copy") << Action::Write << "/data/ç.bin.temp" << ENOSPC << QString() << file
                                                << "Cannot write /data/ç.bin.temp:\nNo space left on device";
        // The given reason replaces the system's sentence: the text for EXDEV must not appear
        // although the status carries that error.
        QTest::newRow("save") << Action::Save << "/data/x.bin" << EXDEV << "The file changed while it was saved"
                              << file << "Cannot save /data/x.bin:\nThe file changed while it was saved";
        QTest::newRow("save a copy") << Action::SaveCopy << "/mnt/usb/7.dmp" << EROFS << QString() << file
                                     << "Cannot save a copy to /mnt/usb/7.dmp:\nRead-only file system";
        // Sector 0 is a real sector, so the optional must be tested for having a value; testing
        // the number itself would drop "sector 0 of".
        QTest::newRow("read sector 0") << Action::Read << "/dev/loop3" << EIO << QString()
                                       << std::optional<quint64>(0)
                                       << "Cannot read sector 0 of /dev/loop3:\nInput/output error";
        // The number is 2^33 - 1, beyond 32 bits: cut to 32 bits it would read 4294967295.
        QTest::newRow("write a far sector") << Action::Write << "/dev/sdb" << EIO << QString()
                                            << std::optional<quint64>(Q_UINT64_C(8589934591))
                                            << "Cannot write sector 8589934591 of /dev/sdb:\nInput/output error";
        QTest::newRow("save a device's sector") << Action::Save << "/dev/sdb1" << EACCES << QString()
                                                << std::optional<quint64>(12)
                                                << "Cannot save sector 12 of /dev/sdb1:\nPermission denied";
    }
    void failureText()
    {
        QFETCH(Action, action);
        QFETCH(QString, path);
        QFETCH(int, error);
        QFETCH(QString, reason);
        QFETCH(std::optional<quint64>, sector);
        QFETCH(QString, text);
        // An empty reason selects the errno sentence, so a row cannot express a failure whose
        // explicit reason is empty.
        const IoStatus status = reason.isEmpty() ? IoStatus::fromErrno(error) : IoStatus::failure(error, reason);
        QCOMPARE(Reporter::failureText(action, path, status, sector), text);

        // The same sentence in one error box with the program's caption, and nothing else.
        ScriptedUserServices services;
        Reporter reporter(services);
        reporter.setCaption(QStringLiteral("Morvanex - disk.img"));
        reporter.failure(action, path, status, sector);
        // QCOMPARE leaves the function on a mismatch, so first() below is never reached with an
        // empty list.
        QCOMPARE(services.messages.size(), 1);
        QCOMPARE(services.messages.first().text, text);
        QCOMPARE(services.messages.first().caption, QStringLiteral("Morvanex - disk.img"));
        QCOMPARE(services.messages.first().icon, UserServices::Icon::Error);
        QCOMPARE(services.messages.first().buttons, UserServices::Buttons::Ok);
        QCOMPARE(services.beeps, 0);
    }

    // A device that could not be opened: the reason, and for a refusal what reading it
    // needs.
    void deviceOpenFailureText_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        // The carriage return sets the advice apart from the reason. The part from "the group" on
        // is the argument the test passes; the closing full stop is added to it.
        const QString needs = QStringLiteral("\rReading /dev/sdb needs access to it, for example as a member of "
                                             "the group \"disk\" that owns it.");
        // EACCES and EPERM both count as refusals and get the advice; the two rows after them fail
        // for causes that access rights would not cure, so their text ends with the reason.
        QTest::newRow("refused") << EACCES << "Cannot open /dev/sdb: Permission denied." + needs;
        QTest::newRow("not permitted") << EPERM << "Cannot open /dev/sdb: Operation not permitted." + needs;
        QTest::newRow("gone") << ENOENT << "Cannot open /dev/sdb: No such file or directory.";
        QTest::newRow("no medium") << ENOMEDIUM << "Cannot open /dev/sdb: No medium found.";
    }
    void deviceOpenFailureText()
    {
        QFETCH(int, error);
        QFETCH(QString, text);
        QCOMPARE(Reporter::deviceOpenFailureText(QStringLiteral("/dev/sdb"), IoStatus::fromErrno(error),
                                                 QStringLiteral("the group \"disk\" that owns it")),
                 text);
    }

    // Each box carries the caption as it stands when the box shows: the caption follows the
    // document's name.
    void captionFollows()
    {
        ScriptedUserServices services;
        Reporter reporter(services);
        reporter.setCaption(QStringLiteral("Morvanex - a.bin"));
        reporter.error(QStringLiteral("first"));
        reporter.setCaption(QStringLiteral("Morvanex - b.bin"));
        // With the sector left out, this is a failure of the whole file. It goes through failure()
        // where the first box used error(), so both ways are shown to pick up the current caption.
        reporter.failure(Action::Write, QStringLiteral("/b.bin.temp"), IoStatus::fromErrno(ENOSPC));
        QCOMPARE(services.messages.size(), 2);
        QCOMPARE(services.messages[0].text, QStringLiteral("first"));
        QCOMPARE(services.messages[0].caption, QStringLiteral("Morvanex - a.bin"));
        QCOMPARE(services.messages[0].icon, UserServices::Icon::Error);
        QCOMPARE(services.messages[1].caption, QStringLiteral("Morvanex - b.bin"));
    }
};

// A core application is enough here, as the boxes are only recorded; the test needs no display.
QTEST_GUILESS_MAIN(TestReporter)
#include "tst_reporter.moc"
