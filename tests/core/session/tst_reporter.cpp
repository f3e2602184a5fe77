// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>
#include <cerrno>
#include <optional>

#include "core/i18n/catalogue.h"
#include "core/session/reporter.h"
#include "support/scripted_user_services.h"

using Action = Reporter::Action;
using Cause = IoStatus::Cause;

// Checks the error sentences that Reporter builds from an action, a path, an IoStatus and an
// optional sector, and the boxes it shows with them. The data functions pair those inputs with the
// expected text; the test functions compare it with what the static text functions return and with
// the boxes that reach a ScriptedUserServices, which collects them in a list. The words come from
// a MessageCatalogue, and the language set in it decides the wording. The metatype declarations
// let these types travel through the QTest columns.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(std::optional<quint64>)
Q_DECLARE_METATYPE(IoStatus)

namespace {

// The message texts in the language with this catalogue code, as the language switch sets
// it.
MessageCatalogue textsIn(const char *code)
{
    MessageCatalogue texts;
    texts.setLanguage(QString::fromLatin1(code));
    return texts;
}

} // namespace

// The sentences the user reads about a failed open, read, write or save, and the one box
// each failure shows.
class TestReporter : public QObject
{
    Q_OBJECT
private slots:
    void failureText_data()
    {
        // Each row must stream its values in the order of these columns, and QFETCH finds them
        // again by these names, so a change here has to be made in the rows and in the test
        // function as well.
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("error");
        QTest::addColumn<std::optional<quint64>>("sector");
        QTest::addColumn<QString>("text");
        // An empty optional stands for a failure that concerns the whole file, and its sentence
        // names no sector. It is a typed variable because QTest checks the type of each value
        // against its column, and a bare std::nullopt has a type of its own.
        const std::optional<quint64> file;
        // QTest turns a streamed char literal into a QString, read as UTF-8, so the paths and
        // texts need no wrapping, not even the one with a letter outside ASCII. The reasons on the
        // second line are the C library's English words for the errno values.
        QTest::newRow("open a file") << Action::Open << "/home/ana/disk.img" << EACCES << file
                                     << "Cannot open /home/ana/disk.img:\nPermission denied";
        QTest::newRow("read the working copy") << Action::Read << "/tmp/a b/x.bin.temp" << EIO << file
                                               << "Cannot read /tmp/a b/x.bin.temp:\nInput/output error";
        QTest::newRow("write the working copy") << Action::Write << "/data/ç.bin.temp" << ENOSPC << file
                                                << "Cannot write /data/ç.bin.temp:\nNo space left on device";
        QTest::newRow("save") << Action::Save << "/data/x.bin" << EXDEV << file
                              << "Cannot save /data/x.bin:\nInvalid cross-device link";
        // For SaveCopy the path is the target of the copy, so the sentence says "to" before it.
        QTest::newRow("save a copy") << Action::SaveCopy << "/mnt/usb/7.dmp" << EROFS << file
                                     << "Cannot save a copy to /mnt/usb/7.dmp:\nRead-only file system";
        // Sector 0 is a value and not an absence: code that tested the number instead of the
        // optional would lose "sector 0 of" from the sentence.
        QTest::newRow("read sector 0") << Action::Read << "/dev/loop3" << EIO
                                       << std::optional<quint64>(0)
                                       << "Cannot read sector 0 of /dev/loop3:\nInput/output error";
        // 8589934591 is 2^33 - 1. Cut to 32 bits it would read 4294967295, so this row shows that
        // the whole 64-bit number is printed.
        QTest::newRow("write a far sector") << Action::Write << "/dev/sdb" << EIO
                                            << std::optional<quint64>(Q_UINT64_C(8589934591))
                                            << "Cannot write sector 8589934591 of /dev/sdb:\nInput/output error";
        QTest::newRow("save a device's sector") << Action::Save << "/dev/sdb1" << EACCES
                                                << std::optional<quint64>(12)
                                                << "Cannot save sector 12 of /dev/sdb1:\nPermission denied";
    }
    void failureText()
    {
        QFETCH(Action, action);
        QFETCH(QString, path);
        QFETCH(int, error);
        QFETCH(std::optional<quint64>, sector);
        QFETCH(QString, text);
        const IoStatus status = IoStatus::fromErrno(error);
        QCOMPARE(Reporter::failureText(textsIn("Eng"), action, path, status, sector), text);

        // The same sentence in one error box with the program's caption, and nothing else.
        ScriptedUserServices services;
        // No language is set here; that the box must show the same English text as above makes
        // English the language a new catalogue starts with.
        MessageCatalogue texts;
        Reporter reporter(services, texts);
        reporter.setCaption(QStringLiteral("Morvanex - disk.img"));
        reporter.failure(action, path, status, sector);
        // QCOMPARE leaves the test function when it fails, so first() below is reached only when
        // there is a box in the list.
        QCOMPARE(services.messages.size(), 1);
        QCOMPARE(services.messages.first().text, text);
        QCOMPARE(services.messages.first().caption, QStringLiteral("Morvanex - disk.img"));
        QCOMPARE(services.messages.first().icon, UserServices::Icon::Error);
        QCOMPARE(services.messages.first().buttons, UserServices::Buttons::Ok);
        QCOMPARE(services.beeps, 0);
    }

    // The program's own reasons read in the language chosen, within the same sentence as
    // the system's; the system's reason inside one of them stays the system's.
    void programsOwnReason_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("path");
        QTest::addColumn<IoStatus>("status");
        QTest::addColumn<std::optional<quint64>>("sector");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        const std::optional<quint64> file;
        // The German sentence begins with the path while the English one has it after the verb, so
        // the place of the path has to come from the catalogue's text and cannot be fixed in code.
        QTest::newRow("a folder") << Action::Open << "/srv/data" << IoStatus::failure(Cause::NotOrdinaryFile) << file
                                  << "Cannot open /srv/data:\nIt is not an ordinary file"
                                  << "/srv/data lässt sich nicht öffnen:\nDas ist keine gewöhnliche Datei";
        QTest::newRow("held") << Action::Open << "/a.bin" << IoStatus::failure(Cause::HeldByMorvanex) << file
                              << "Cannot open /a.bin:\nIt is open in another Morvanex"
                              << "/a.bin lässt sich nicht öffnen:\nEs ist in einem anderen Morvanex geöffnet";
        // This failure carries the path of the copy and a nested status. The nested errno keeps
        // the system's words, so both columns end with "No space left on device".
        QTest::newRow("copy not made, the system's reason")
            << Action::Open << "/a.bin"
            << IoStatus::failure(Cause::CopyNotMade, "/a.bin.temp", IoStatus::fromErrno(ENOSPC)) << file
            << "Cannot open /a.bin:\nThe working copy /a.bin.temp cannot be made: No space left on device"
            << "/a.bin lässt sich nicht öffnen:\nDie Arbeitskopie /a.bin.temp lässt sich nicht anlegen: No space left "
               "on device";
        // The "%2" in the path tests how the text is put together: with chained arg() calls, a
        // path inserted first would have its own "%2" replaced by the next argument. The nested
        // reason is one of the program's own here, so it is translated too.
        QTest::newRow("copy not made, a reason of its own")
            << Action::Open << "/a %2.bin"
            << IoStatus::failure(Cause::CopyNotMade, "/a %2.bin.temp", IoStatus::failure(Cause::FileBecameShorter))
            << file
            << "Cannot open /a %2.bin:\nThe working copy /a %2.bin.temp cannot be made: The file became shorter "
               "while it was copied"
            << "/a %2.bin lässt sich nicht öffnen:\nDie Arbeitskopie /a %2.bin.temp lässt sich nicht anlegen: Die "
               "Datei wurde beim Kopieren kürzer";
        // The detail is left empty, as this reason names neither a path nor an offset; the nested
        // errno follows as the third argument.
        QTest::newRow("history") << Action::Write << "/b.bin.temp"
                                 << IoStatus::failure(Cause::HistoryNotWritten, {}, IoStatus::fromErrno(EDQUOT))
                                 << file
                                 << "Cannot write /b.bin.temp:\nThe history of the edits cannot be written: Disk "
                                    "quota exceeded"
                                 << "/b.bin.temp lässt sich nicht schreiben:\nDer Verlauf der Änderungen lässt sich "
                                    "nicht schreiben: Disk quota exceeded";
        // The detail is text, so the offset is handed over already formatted and stands in the
        // middle of the sentence in both languages.
        QTest::newRow("history differs") << Action::Write << "/b.bin.temp"
                                         << IoStatus::failure(Cause::HistoryDiffers, "4096") << file
                                         << "Cannot write /b.bin.temp:\nThe bytes at offset 4096 are no longer those "
                                            "the history holds"
                                         << "/b.bin.temp lässt sich nicht schreiben:\nDie Bytes an Position 4096 sind "
                                            "nicht mehr die des Verlaufs";
        // The reason begins in lower case in this row and the next, in both languages. The
        // comparison is exact, so a change of case in the catalogue fails here.
        QTest::newRow("device ended") << Action::Read << "/dev/loop3" << IoStatus::failure(Cause::DeviceEndedEarly)
                                      << std::optional<quint64>(7)
                                      << "Cannot read sector 7 of /dev/loop3:\nthe device ended early"
                                      << "Sektor 7 von /dev/loop3 lässt sich nicht lesen:\ndas Gerät endete zu früh";
        QTest::newRow("no sector") << Action::Save << "/dev/sdb" << IoStatus::failure(Cause::NoSectorInMemory)
                                   << std::optional<quint64>(12)
                                   << "Cannot save sector 12 of /dev/sdb:\nno sector is in memory"
                                   << "Sektor 12 von /dev/sdb lässt sich nicht speichern:\nkein Sektor ist im Speicher";
        // worded() brings a text and no cause to look up, so the German sentence too ends with
        // "Device busy".
        QTest::newRow("a library's words") << Action::SaveCopy << "/mnt/7.dmp"
                                           << IoStatus::worded(QStringLiteral("Device busy")) << file
                                           << "Cannot save a copy to /mnt/7.dmp:\nDevice busy"
                                           << "Kopie lässt sich nicht in /mnt/7.dmp speichern:\nDevice busy";
    }
    void programsOwnReason()
    {
        QFETCH(Action, action);
        QFETCH(QString, path);
        QFETCH(IoStatus, status);
        QFETCH(std::optional<quint64>, sector);
        QFETCH(QString, english);
        QFETCH(QString, german);
        QCOMPARE(Reporter::failureText(textsIn("Eng"), action, path, status, sector), english);
        QCOMPARE(Reporter::failureText(textsIn("Ger"), action, path, status, sector), german);

        // The box shows the sentence in the language the reporter holds now.
        ScriptedUserServices services;
        // The language is changed on this catalogue after the reporter was built with it. The
        // second box turns German only if the reporter still refers to this object and looks the
        // words up for each box, without keeping a copy from the start.
        MessageCatalogue texts;
        Reporter reporter(services, texts);
        reporter.failure(action, path, status, sector);
        texts.setLanguage(QStringLiteral("Ger"));
        reporter.failure(action, path, status, sector);
        texts.setLanguage(QStringLiteral("Eng"));
        reporter.failure(action, path, status, sector);
        QCOMPARE(services.messages.size(), 3);
        QCOMPARE(services.messages[0].text, english);
        QCOMPARE(services.messages[1].text, german);
        QCOMPARE(services.messages[2].text, english);
    }

    // Every reason of the program's own has its words in every language: none stays in
    // English when another language is chosen.
    void everyCauseIsTranslated()
    {
        const IoStatus::CauseTexts english = Reporter::causeTexts(textsIn("Eng"));
        for (const char *code : {"Ger", "Kor", "Alb"}) {
            const IoStatus::CauseTexts other = Reporter::causeTexts(textsIn(code));
            // Runs over the enum's numbers after Worded and before Count, so a cause added between
            // the two is tested without a change here. Worded itself is left out because its text
            // comes from the caller and is the same in each language.
            for (int c = int(Cause::Worded) + 1; c < int(Cause::Count); ++c) {
                // Both languages get the same detail "X" and no nested status, so a difference
                // between the two reasons can come only from the translated words.
                const IoStatus status = IoStatus::failure(Cause(c), QStringLiteral("X"));
                const QString reason = status.reason(other);
                // An untranslated cause may show as an empty reason or as the English one; both
                // fail, and the message names the language code and the number of the cause.
                QVERIFY2(!reason.isEmpty() && reason != status.reason(english),
                         qPrintable(QStringLiteral("%1, cause %2: %3").arg(QLatin1String(code)).arg(c).arg(reason)));
            }
        }
    }

    // A device that could not be opened reads as every other failure does: the reason on
    // the line after "Cannot open <path>:", and for a refusal what reading it needs on a
    // line of its own.
    void deviceOpenFailureText_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        // Begins with a line break because it is joined to the end of the reason. Only the EACCES
        // and EPERM rows expect it: for a missing device or medium, access rights are not the
        // obstacle.
        const QString needs = QStringLiteral("\nReading /dev/sdb needs access to it, for example as a member of "
                                             "the group \"disk\" that owns it.");
        // The + binds tighter than <<, so the literal and needs are joined first and the column
        // receives one QString.
        QTest::newRow("refused") << EACCES << "Cannot open /dev/sdb:\nPermission denied" + needs;
        QTest::newRow("not permitted") << EPERM << "Cannot open /dev/sdb:\nOperation not permitted" + needs;
        QTest::newRow("gone") << ENOENT << "Cannot open /dev/sdb:\nNo such file or directory";
        QTest::newRow("no medium") << ENOMEDIUM << "Cannot open /dev/sdb:\nNo medium found";
    }
    void deviceOpenFailureText()
    {
        QFETCH(int, error);
        QFETCH(QString, text);
        const IoStatus status = IoStatus::fromErrno(error);
        const QString path = QStringLiteral("/dev/sdb");
        // The caller supplies the words that follow "as a member of". They are passed for the last
        // two rows as well, whose expected texts must leave them out.
        const QString shown = Reporter::deviceOpenFailureText(textsIn("Eng"), path, status, QStringLiteral("the group \"disk\" that owns it"));
        QCOMPARE(shown, text);
        // Ties the two functions together: the device's text has to begin with the sentence
        // failureText gives for the same status, so wording changed in only one of them is
        // noticed.
        QVERIFY(shown.startsWith(Reporter::failureText(textsIn("Eng"), Action::Open, path, status)));
    }

    // Each box carries the caption as it stands when the box shows: the caption follows the
    // document's name.
    void captionFollows()
    {
        ScriptedUserServices services;
        MessageCatalogue texts;
        Reporter reporter(services, texts);
        reporter.setCaption(QStringLiteral("Morvanex - a.bin"));
        reporter.error(QStringLiteral("first"));
        reporter.setCaption(QStringLiteral("Morvanex - b.bin"));
        reporter.failure(Action::Write, QStringLiteral("/b.bin.temp"), IoStatus::fromErrno(ENOSPC));
        // Both boxes are looked at after the second caption was set, so the first entry also shows
        // that a later setCaption does not alter a box already shown.
        QCOMPARE(services.messages.size(), 2);
        QCOMPARE(services.messages[0].text, QStringLiteral("first"));
        QCOMPARE(services.messages[0].caption, QStringLiteral("Morvanex - a.bin"));
        QCOMPARE(services.messages[0].icon, UserServices::Icon::Error);
        QCOMPARE(services.messages[1].caption, QStringLiteral("Morvanex - b.bin"));
    }
};

QTEST_GUILESS_MAIN(TestReporter)
#include "tst_reporter.moc"
