// SPDX-License-Identifier: GPL-3.0-or-later
#include <QSet>
#include <algorithm>
#include <QTest>

#include "core/i18n/catalogue.h"

namespace {

// What each row sets, and its English text, row by row. A row whose number does not follow
// the one before names it.
struct EnglishRow
{
    // Compared letter for letter with the target column of the catalogue. The ending matters too:
    // column() takes a target that ends in "Text" for a message and spares it the access-letter
    // checks, so renaming one changes what is tested.
    const char *target;
    const char *text;
    // Because 0 stands for "not given", no row can be numbered 0 here. Giving a number also
    // restarts the count: after {"Form1.undom", ..., 200} a row without one would be 201.
    int number = 0; // where a feature's own range of rows begins; 0: the row after the one before
};
// The order must be that of the built-in catalogue, since the tests pair the two by position. A
// row inserted here raises the number of the rows after it up to the next one that names its own;
// tellingRows_data() and FirstMessageRow refer to rows by number and would have to follow.
const EnglishRow EnglishRows[] = {
    {"settings", "Eng"},
    {"Form7.gjuhac", "English"},
    {"Form1.skedarim", "&File"},
    {"Form1.qelem", "&Open..."},
    {"Form1.qelediskunm", "Open &Drive..."},
    {"Form1.majemenm", "&Save"},
    {"Form1.majemensim", "Save &As..."},
    {"Form1.mshelem", "E&xit"},
    {"Form1.ndryshom", "&Edit"},
    {"Form1.kopjom", "&Copy"},
    {"Form1.kopjopm", "Copy"},
    {"Form1.ngjitepm", "Paste (Replace)"},
    {"Form1.ngjitzavencom", "&Paste (Replace)"},
    {"Form1.lypm", "&Find..."},
    {"Form1.lypposhtm", "Find &Next"},
    {"Form1.lypnaltm", "Find Pre&vious"},
    {"Form1.zavencom", "&Replace..."},
    {"Form1.shkotem", "&Goto..."},
    {"Form1.shkoteposhtm", "G&oto Forwards"},
    {"Form1.shkotenaltm", "Goto &Backwards"},
    {"Form1.shkotenaltprejfunim", "Goto B&ackwards (From end)"},
    {"Form1.kalojzerotm", "&Skip (00 00 00 00)"},
    {"Form1.kopjopm", "Copy"},
    {"Form1.ngjitepm", "Paste (Replace)"},
    {"Form1.donacionm", "Do&nation"},
    {"Form1.donacionblejm", "&Donation/Buy"},
    {"Form1.vetitm", "Op&tions..."},
    {"Form1.saveChangesText", "Save changes to "},
    {"Form1.replaceExistingText", " already exists.\rDo you want to replace it?"},
    {"Form1.searchingText", "Searching...   "},
    {"Form2.cannotFindText", "Cannot find: "},
    {"Form2.findCaptionText", "Find"},
    {"Form2.searchingText", "Searching...   "},
    {"Form3.cannotFindText", "Cannot find: "},
    {"Form3.findCaptionText", "Find"},
    {"Form3.saveChangesText", "Save changes to "},
    {"Form3.searchingText", "Searching...   "},
    {"Form3.replaceCaptionText", "Replace"},
    {"Form3.replacedCountText", " occurences replaced."},
    {"Form2.Label2", "Find"},
    {"Form2.windowTitle", "Find"},
    {"Form2.RadioGroup1", "Find what:"},
    {"Form2.RadioGroup3", "Options"},
    {"Form2.RadioGroup2", "Direction"},
    {"Form2.Label1", "Type"},
    {"Form2.nalt", "Up"},
    {"Form2.posht", "Down"},
    {"Form2.fjala", "Match Case"},
    {"Form2.Button2", "Cancel"},
    {"Form3.RadioGroup1", "Replace"},
    {"Form3.RadioGroup2", "Direction"},
    {"Form3.RadioGroup3", "Options"},
    {"Form3.Label6", "Type"},
    {"Form3.Label7", "Find"},
    {"Form3.Label4", "Replace"},
    {"Form3.fjala", "Match Case"},
    {"Form3.posht", "Down"},
    {"Form3.nalt", "Up"},
    {"Form3.lypparab", "Find"},
    {"Form3.zavencob", "Replace"},
    {"Form3.zavencojtanab", "Replace All"},
    {"Form3.anulob", "Cancel"},
    {"Form3.windowTitle", "Replace"},
    {"Form6.Button1", "Cancel"},
    // The message boxes' buttons where Qt has no translation of its own.
    {"services.okText", "OK"},
    {"services.yesText", "Yes"},
    {"services.noText", "No"},
    {"services.cancelText", "Cancel"},
    // The texts of the further windows, the type lists' items and the main window's
    // headings and sector labels.
    {"Form2.ndryshimic[0]", "Text String"},
    {"Form2.ndryshimic[1]", "Hex"},
    {"Form2.ndryshimic[2]", "Decimal"},
    {"Form2.ndryshimic[3]", "Octal"},
    {"Form2.ndryshimic[4]", "Binary"},
    {"Form2.Label3", "Text"},
    {"Form2.Button1", "OK"},
    {"Form2.sectorOfText", "sector %1 of %2"},
    {"Form3.ndryshimic[0]", "Text String"},
    {"Form3.ndryshimic[1]", "Hex"},
    {"Form3.ndryshimic[2]", "Decimal"},
    {"Form3.ndryshimic[3]", "Octal"},
    {"Form3.ndryshimic[4]", "Binary"},
    {"Form3.Label3", "Text"},
    {"Form3.Label5", "Text"},
    {"Form3.sectorOfText", "sector %1 of %2"},
    {"Form4.Label2", "Copyright © 2026 the Morvanex developers"},
    {"Form4.Button1", "OK"},
    {"Form4.Button2", "Donate with Paypal."},
    {"Form5.windowTitle", "Open Drive"},
    {"Form5.RadioGroup1", "Physical Disk"},
    {"Form5.RadioGroup3", "Optical Disk"},
    {"Form5.RadioGroup2", "Logical Drives"},
    {"Form5.Button1", "OK"},
    {"Form5.Button2", "Cancel"},
    {"Form5.gigabytesText", " GB"},
    {"Form5.noAccessMarkText", " - no access"},
    {"Form5.bytesText", " bytes"},
    {"Form5.removableText", "removable"},
    {"Form5.readOnlyText", "read-only"},
    {"Form5.noAccessText", "no access for this user"},
    {"Form7.windowTitle", "Morvanex   (Select Language)"},
    {"Form7.Button1", "OK"},
    {"Form1.gjuham", "&Language"},
    {"Form1.Label1", "Sector:"},
    {"Form1.shkotesektorib", "ok"},
    {"Form1.Label2", "Total sectors:"},
    {"Form1.ndryshimic[0]", "Hex"},
    {"Form1.ndryshimic[1]", "Decimal"},
    {"Form1.ndryshimic[2]", "Octal"},
    {"Form1.ndryshimic[3]", "Binary"},
    {"Form1.caretHexText", "Caret(Hex): "},
    {"Form1.caretDecText", "Caret(Dec): "},
    {"Form1.bytesText", "Bytes: "},
    {"Form1.leftoverChangesText", "%1 holds changes that were not saved (last changed %2)."},
    {"Form1.changedSinceText", "%1 was changed on disk since these changes were made; Save will ask before replacing it."},
    {"Form1.unknownSinceText", "Whether %1 was changed on disk since these changes were made cannot be told; Save will ask before replacing it."},
    {"Form1.recoverText", "&Recover"},
    {"Form1.discardText", "&Discard"},
    {"Form1.cancelText", "Cancel"},
    {"Form1.discardQuestionText", "The changes in %1 will be lost. Discard them?"},
    {"Form1.openingText", "Opening %1..."},
    {"Form1.savingText", "Saving %1..."},
    {"Form1.savingCopyText", "Saving a copy to %1..."},
    {"Form1.allFilesText", "All Files (*.*)|*.*"},
    {"Form1.readOnlyFolderText", " (read-only folder: Save As to keep changes)"},
    {"Form1.isWorkingCopyText", "It is the working copy of the open document"},
    {"Form1.noCacheCopyText", "Its folder cannot be written, and no working copy can be made in the cache folder"},
    {"Form1.copyNameTooLongText", "The name of its working copy %1 is too long"},
    {"Form1.copyNotMadeText", "The working copy %1 cannot be made: %2"},
    {"Form1.changedOnDiskText", "%1 was changed on disk since it was opened. Save anyway? The version on disk will become %1.bak."},
    {"Form1.mayHaveChangedText", "%1 may have been changed on disk since it was opened. Save anyway? The version on disk will become %1.bak."},
    {"Form1.yesText", "&Yes"},
    {"Form1.noText", "&No"},
    {"Form1.saveElsewhereText", "\rSave a copy elsewhere with Save As?"},
    {"Form1.sectorOfText", "sector %1 of %2"},
    {"Form1.notANumberText", "\"%1\" is not a sector number."},
    {"Form1.writeRefusedText", "Opened read-only: %1. Editing %2 needs write access to it, for example as a member of %3."},
    {"Form1.kernelReadOnlyText", "Opened read-only: the kernel marks %1 read-only. Editing it needs the device made writable, for example with \"blockdev --setrw %1\", or the write protection of its medium lifted."},
    {"Form1.mountedText", "%1 is mounted at %2. Writing a sector under a mounted file system can damage it.\rWrite anyway?"},
    {"Form1.inUseText", "%1 is in use by the system (a mounted file system or a volume). Writing a sector under it can damage it.\rWrite anyway?"},
    {"Form1.ownerGroupText", "the group that owns it"},
    {"Form1.namedOwnerGroupText", "the group \"%1\" that owns it"},
    {"Form1.cannotOpenText", "Cannot open %1:"},
    {"Form1.cannotReadText", "Cannot read %1:"},
    {"Form1.cannotWriteText", "Cannot write %1:"},
    {"Form1.cannotSaveText", "Cannot save %1:"},
    {"Form1.cannotSaveCopyText", "Cannot save a copy to %1:"},
    {"Form1.failedSectorOfText", "sector %1 of %2"},
    {"Form1.deviceNeedsAccessText", "Reading %1 needs access to it, for example as a member of %2.", 149},
    {"Form1.noMemoryToCopyText", "Not enough memory to copy %1 bytes."},
    {"Form1.unreadableHexOffsetText", "\"%1\" is not a valid hexadecimal offset."},
    {"Form1.unreadableDecOffsetText", "\"%1\" is not a valid decimal offset."},
    {"Form1.noBrowserText", "No web browser could be started to open this page:"},
    {"Form1.copyAddressText", "Copy the address into a browser to visit it."},
    {"Form4.noBrowserText", "No web browser could be started to open this page:"},
    {"Form4.copyAddressText", "Copy the address into a browser to visit it."},
    // Texts of the windows that were still English in every language.
    {"Form1.selectedText", "Selected: ", 157},
    {"Form4.taglineText", "raw byte editor"},
    {"Form8.taglineText", "raw byte editor"},
    {"Form1.loopReadOnlyText", "Opened read-only: %1 is a loop device attached read-only. Editing it needs it attached again without -r, for example with \"losetup -d %1\" and then \"losetup %1 %2\"."},
    {"Form1.undom", "&Undo", 200},
    {"Form1.redom", "&Redo", 201},
    {"Form1.undopm", "Undo", 202},
    {"Form1.redopm", "Redo", 203},
    // The data inspector.
    {"Form1.viewm", "&View", 220},
    {"Form1.dataInspectorm", "&Data Inspector"},
    {"Form1.inspectorBigEndian", "Big-endian"},
    {"Form1.inspectorBinaryLabel", "Binary"},
    {"Form1.inspectorUnixTime32Label", "Unix time (32)"},
    {"Form1.inspectorUnixTime64Label", "Unix time (64)"},
    {"Form1.inspectorDosDateTimeLabel", "DOS date/time"},
    {"Form1.inspectorInvalidText", "invalid"},
    {"Form1.inspectorOutOfRangeText", "out of range"},
    {"Form1.inspectorNotValueText", "\"%1\" is not a value for %2."},
    {"Form1.inspectorDoesNotFitText", "%1 does not fit in %2."},
    {"Form1.inspectorPastEndText", "%1 needs %2 bytes at the caret; only %3 remain."},
};
// A count of positions, not the highest number: there are 175 rows here, while the last is
// numbered 231, because the numbering jumps from 147 to 149, from 160 to 200 and from 203 to 220.
constexpr int RowCount = int(std::size(EnglishRows));

// The number of the row at position i of EnglishRows.
int rowNumber(int i)
{
    // Walks back to the nearest row that names its number and counts up from there; the first row
    // falls back to 1, which ends the recursion. Position 10 gives 11. Position 147 names 149, so
    // position 148 gives 150.
    return EnglishRows[i].number ? EnglishRows[i].number : (i == 0 ? 1 : rowNumber(i - 1) + 1);
}
// The tooltips of the toolbar's images and the sector buttons, from row 280 on.
constexpr int FirstToolTipRow = 280;
// These rows take their number from their position alone, 280 + i, and the number field is not
// read. The 21 rows fill 280 to 300, so one more would run into FirstRecentRow. Where a key is
// given it stands last and in parentheses, as column() searches for it there.
const EnglishRow ToolTipRows[] = {
    {"Form1.qeleskedarb.toolTip", "Open (Ctrl+O)"},
    {"Form1.qelediskunb.toolTip", "Open Drive (Ctrl+D)"},
    {"Form1.majemenb.toolTip", "Save (Ctrl+S)"},
    {"Form1.majemensib.toolTip", "Save As (Ctrl+Shift+S)"},
    {"Form1.kopjob.toolTip", "Copy (Ctrl+C)"},
    {"Form1.ngjitezavencob.toolTip", "Paste (Replace) (Ctrl+V)"},
    {"Form1.lypb.toolTip", "Find (Ctrl+F)"},
    {"Form1.lypmasb.toolTip", "Find Previous (Shift+F3)"},
    {"Form1.lypparab.toolTip", "Find Next (F3)"},
    {"Form1.lypzavencob.toolTip", "Replace (Ctrl+H)"},
    {"Form1.ngalartposhtb.toolTip", "Goto (Ctrl+G)"},
    {"Form1.ngagjysaposhtb.toolTip", "Goto Forwards (F5)"},
    {"Form1.ngagjysanaltb.toolTip", "Goto Backwards (Ctrl+F5)"},
    {"Form1.ngaposhtlartb.toolTip", "Goto Backwards (From end) (Shift+Ctrl+F5)"},
    {"Form1.kalozerob.toolTip", "Skip (00 00 00 00) (F2)"},
    {"Form1.donacionb.toolTip", "Donation"},
    {"Form1.facebookb.toolTip", "Facebook"},
    {"Form1.sectorfillimb.toolTip", "First sector"},
    {"Form1.sectormasb.toolTip", "Previous sector"},
    {"Form1.sectorparab.toolTip", "Next sector"},
    {"Form1.sectorfunb.toolTip", "Last sector"},
};
// Also the distance from the first tooltip to the first row of the recent documents: in the
// catalogue the tooltips stand at positions 175 to 195.
constexpr int ToolTipCount = int(std::size(ToolTipRows));
// File > Open Recent, from row 301 on.
constexpr int FirstRecentRow = 301;
// Numbered 301 and 302, at positions 196 and 197 of the catalogue. The caption holds one '&' and
// the message one "%1"; column() asks the same counts of the translations.
const EnglishRow RecentRows[] = {
    {"Form1.recentm", "Open &Recent"},
    {"Form1.recentGoneText", "%1 no longer exists; it was removed from the recent documents."},
};
constexpr int RecentCount = int(std::size(RecentRows));
// The reasons of the program's own for a failure, from row 320 on.
constexpr int FirstFailureRow = 320;
// Numbered 320 to 338 without a gap, at positions 198 to 216 of the catalogue. Unlike some
// messages in EnglishRows, a reason has no space at either end, and column() holds the
// translations to that.
const EnglishRow FailureRows[] = {
    {"Form1.cancelledText", "Cancelled"},
    {"Form1.notOrdinaryFileText", "It is not an ordinary file"},
    {"Form1.heldByMorvanexText", "It is open in another Morvanex"},
    {"Form1.heldByAnotherProgramText", "It is open in another program"},
    {"Form1.fileBecameShorterText", "The file became shorter while it was copied"},
    {"Form1.copyIncompleteText", "The copy is incomplete"},
    {"Form1.stoppedAfterBackupText", "Stopped after the backup"},
    {"Form1.deviceEndedEarlyText", "the device ended early"},
    {"Form1.deviceEndedBeforeSectorText", "the device ended before the sector"},
    {"Form1.noSectorInMemoryText", "no sector is in memory"},
    {"Form1.documentEndsEarlyText", "The document ends early"},
    {"Form1.noDocumentText", "No document is open"},
    {"Form1.nothingToUndoText", "Nothing to undo"},
    {"Form1.nothingToRedoText", "Nothing to redo"},
    {"Form1.historyNotWrittenText", "The history of the edits cannot be written: %1"},
    {"Form1.historyDiffersText", "The bytes at offset %1 are no longer those the history holds"},
    {"Form1.kernelMarksReadOnlyText", "the kernel marks the device read-only"},
    {"Form1.sectorsTooSmallText", "Its sectors are smaller than 512 bytes"},
    {"Form1.noWholeSectorText", "It does not hold one whole sector"},
};
// The four counts add up to 175 + 21 + 2 + 19 = 217, the number of rows the catalogue must have
// below FirstFeatureRow.
constexpr int FailureCount = int(std::size(FailureRows));

// Start of the range, both ends included, in which column() demands a text that differs from the
// English: from 28, "Save changes to ", to 39, " occurences replaced.". Outside it an equal text
// may be right, as in row 22, where a translation may keep words of its own only around the zeros.
constexpr int FirstMessageRow = 28;
// Each feature numbers its rows in a range of its own from here on.
constexpr int FirstFeatureRow = 1000;
// Compared with the row's number, not its position. The two agree this far because the first jump
// in the numbering comes after row 147.
constexpr int LastMessageRow = 39;

// Characters of the Windows Western code page beyond Latin-1's printable range.
bool inWesternCodePage(QChar c)
{
    // The 27 characters that Windows-1252 places at 0x80 to 0x9F, where Latin-1 has control
    // characters. Their Unicode values lie elsewhere, so no range test finds them. The string is
    // static because the function is called for each character of many texts.
    static const QString extra = QStringLiteral(
        "\u20ac\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\u017d"
        "\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\u017e\u0178");
    // Tests one UTF-16 unit at a time. U+00E7 (ç) passes by the Latin-1 range and U+20AC (the euro
    // sign) by the list, while U+015F (ş) and U+0142 (ł) fail. The units U+0080 to U+009F fail as
    // well, so text decoded with the wrong code page shows up.
    return c.unicode() < 0x80 || (c.unicode() >= 0xa0 && c.unicode() <= 0xff)
        || c == QLatin1Char('\r') || extra.contains(c);
}

} // namespace

// Qt Test calls the private slots by name: one with a partner ending in _data runs once for each
// row that partner adds. A failed QCOMPARE or QVERIFY2 leaves the slot at once, so the size checks
// placed first also guard the indexing after them. The tables above give the expected English,
// against which the built-in catalogue is checked first and the other languages are then measured;
// parse() alone works on small catalogues made in the test.
class TestCatalogue : public QObject
{
    Q_OBJECT
private slots:
    // Goes through the four tables in the order the catalogue holds them, each starting where the
    // one before ended. For each row it checks the number, the target and the English text, so a
    // row moved, renumbered or reworded on one side alone fails.
    void englishColumnIsTheProgramsOwnTexts()
    {
        // Bound by reference so that the rows compared below all come from the same object.
        const Catalogue &catalogue = Catalogue::builtIn();
        // Rows from FirstFeatureRow on belong to the features; their keys are checked
        // against the source by the message catalogue's own test.
        const auto coreRows = std::count_if(catalogue.rows().cbegin(), catalogue.rows().cend(),
                                            [](const CatalogueRow &row) { return row.number < FirstFeatureRow; });
        // Comes before the loops because they index rows() without a check of their own: with 217
        // rows counted, positions 0 to 216 exist. It also catches a core row added to the
        // catalogue but not to the tables. The cast gives both sides the same type, which QCOMPARE
        // needs.
        QCOMPARE(coreRows, qsizetype(RowCount + ToolTipCount + RecentCount + FailureCount));
        for (int i = 0; i < RowCount; ++i) {
            // Found by position, while the text below is asked for by number, so the two ways into
            // the catalogue are checked against each other.
            const CatalogueRow &row = catalogue.rows()[i];
            QCOMPARE(row.number, rowNumber(i));
            QCOMPARE(row.target, QString::fromLatin1(EnglishRows[i].target));
            QCOMPARE(catalogue.text(row.number, QStringLiteral("Eng")),
                     QString::fromUtf8(EnglishRows[i].text));
        }
        for (int i = 0; i < ToolTipCount; ++i) {
            // Position 175 + i, number 280 + i: the first tooltip is the 176th row of the
            // catalogue.
            const CatalogueRow &row = catalogue.rows()[RowCount + i];
            QCOMPARE(row.number, FirstToolTipRow + i);
            QCOMPARE(row.target, QString::fromLatin1(ToolTipRows[i].target));
            QCOMPARE(catalogue.text(row.number, QStringLiteral("Eng")), QString::fromUtf8(ToolTipRows[i].text));
        }
        for (int i = 0; i < RecentCount; ++i) {
            const CatalogueRow &row = catalogue.rows()[RowCount + ToolTipCount + i];
            QCOMPARE(row.number, FirstRecentRow + i);
            QCOMPARE(row.target, QString::fromLatin1(RecentRows[i].target));
            QCOMPARE(catalogue.text(row.number, QStringLiteral("Eng")), QString::fromUtf8(RecentRows[i].text));
        }
        for (int i = 0; i < FailureCount; ++i) {
            // The last core block, so its start is the sum of the three counts before it, 198.
            // Another table placed in between would have to be added to this offset here and in
            // column().
            const CatalogueRow &row = catalogue.rows()[RowCount + ToolTipCount + RecentCount + i];
            QCOMPARE(row.number, FirstFailureRow + i);
            QCOMPARE(row.target, QString::fromLatin1(FailureRows[i].target));
            QCOMPARE(catalogue.text(row.number, QStringLiteral("Eng")), QString::fromUtf8(FailureRows[i].text));
        }
    }

    void everyLanguageHasAColumn()
    {
        // Sets are compared, so the order of the columns may differ from that of languages().
        QSet<QString> expected;
        for (const Language &language : languages())
            expected << QString::fromLatin1(language.code);
        const QStringList codes = Catalogue::builtIn().codes();
        // Needed beside the comparison of sets, since a set drops duplicates: a code given twice
        // would make 17 columns and still the same set of 16.
        QCOMPARE(codes.size(), 16);
        QCOMPARE(QSet<QString>(codes.begin(), codes.end()), expected);
    }

    // One row for each language: its code, the name expected in row 2 of its column, and whether
    // its texts must stay within the Western code page. Polish and Turkish are false although they
    // use Latin letters, since ł and ş, for instance, are not in that page.
    void column_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("pickerName");
        QTest::addColumn<bool>("westernCodePage");
        // The code doubles as the tag of the test row, so a failure names the language. The
        // picker's name is read as UTF-8 for names such as "Français".
        auto row = [](const char *code, const char *picker, bool western) {
            QTest::newRow(code) << QString::fromLatin1(code) << QString::fromUtf8(picker)
                                << western;
        };
        row("Dar", "Dardan (Illyrian)", true);
        row("Alb", "Alban (Illyrian)", true);
        row("Chi", "Chinese", false);
        row("Dut", "Dutch", true);
        row("Eng", "English", true);
        row("Fra", "Français", true);
        row("Ger", "German", true);
        row("Hin", "Hindi", false);
        row("Ita", "Italiano", true);
        row("Kor", "Korean", false);
        row("Pol", "Polish", false);
        row("Por", "Portuguese", true);
        row("Rus", "Russian", false);
        row("Spa", "Spanish", true);
        row("Tha", "Thai", false);
        row("Tur", "Türkçe", false);
    }
    // Checks one language's whole core column against the English tables. It looks at the form of
    // the texts (markers, placeholders, spaces, keys, characters) and, for some rows, that they
    // are translated at all; whether the words are right is left to tellingRows().
    void column()
    {
        QFETCH(QString, code);
        QFETCH(QString, pickerName);
        QFETCH(bool, westernCodePage);
        const Catalogue &catalogue = Catalogue::builtIn();
        // A list of pairs in the order of rows(), the target first and the text second. It is
        // indexed by position below, never by row number.
        const auto texts = catalogue.column(code);
        QCOMPARE(texts.size(), catalogue.rows().size());
        // The recent documents' menu and message: in every language their own words, the
        // name where the English text places it.
        for (int i = 0; i < RecentCount; ++i) {
            const QString text = texts[RowCount + ToolTipCount + i].second;
            const QString english = QString::fromUtf8(RecentRows[i].text);
            QVERIFY2(!text.trimmed().isEmpty(), qPrintable(text));
            // The menu's caption has one access letter of its own; the message none.
            QCOMPARE(text.count(QLatin1Char('&')), english.count(QLatin1Char('&')));
            // English is exempt, since its column is the very text compared with. For another
            // language an equal text means the row was left untranslated.
            QVERIFY2(code == QLatin1String("Eng") || text != english, qPrintable(text));
            QCOMPARE(text.count(QLatin1String("%1")), english.count(QLatin1String("%1")));
            // Skipped for languages whose letters lie outside the code page. Where it applies, one
            // character outside fails the test and the whole text is printed.
            if (westernCodePage) {
                for (QChar c : text)
                    QVERIFY2(inWesternCodePage(c), qPrintable(text));
            }
        }
        // A tooltip names the command in the language and its key as the keyboard says it.
        for (int i = 0; i < ToolTipCount; ++i) {
            // A tooltip shows no access letter, so an '&' copied over from the menu's caption is
            // refused.
            const QString text = texts[RowCount + i].second;
            const QString english = QString::fromUtf8(ToolTipRows[i].text);
            QVERIFY2(!text.trimmed().isEmpty() && !text.contains(QLatin1Char('&')), qPrintable(text));
            const qsizetype key = english.lastIndexOf(QStringLiteral(" (Ctrl+"));
            // The last of the three openings is taken, because an earlier parenthesis may look
            // like a key. In "Goto Backwards (From end) (Shift+Ctrl+F5)" the search for " (F"
            // stops at 14, at "(From end)", but " (Shift+" is found at 25 and wins. In "Skip (00
            // 00 00 00) (F2)" it is " (F" at 18.
            const qsizetype other = std::max(key, std::max(english.lastIndexOf(QStringLiteral(" (Shift+")),
                                                             english.lastIndexOf(QStringLiteral(" (F"))));
            // Stays -1 when none of the three is found, as in "Donation", and then no ending is
            // asked for. Otherwise the translation must end in the same characters, the space
            // before the parenthesis included, so key names such as Ctrl and Shift are not
            // translated.
            if (other >= 0)
                QVERIFY2(text.endsWith(english.mid(other)), qPrintable(text));
            if (westernCodePage) {
                for (QChar c : text)
                    QVERIFY2(inWesternCodePage(c), qPrintable(text));
            }
        }
        // Row 1 of a column holds the language's own code: "Fra" in the French column. A column
        // filled under the wrong heading is caught here.
        QCOMPARE(texts[0].second, code);
        // Row 2 is the language's name as the picker lists it, which need not be in the language
        // itself: "German", but "Italiano".
        QCOMPARE(texts[1].second, pickerName);
        for (int index = 0; index < RowCount; ++index) {
            // Needed beside the index for the failure message and the range of message rows. From
            // index 147 on the two drift apart: that index is row 149, not 148.
            const int number = rowNumber(index);
            const QString text = texts[index].second;
            const QString english = QString::fromUtf8(EnglishRows[index].text);
            // A text of spaces alone counts as empty too. The row's number is printed, because the
            // text itself would show nothing.
            QVERIFY2(!text.trimmed().isEmpty(), qPrintable(QStringLiteral("row %1").arg(number)));
            // Access letters: a menu's caption has one in every language, so that the menus
            // open from the keyboard; the pop-up menu and the windows' labels have none. The
            // buttons of the program's own questions (message texts) keep theirs.
            if (!QLatin1String(EnglishRows[index].target).endsWith(QLatin1String("Text"))) {
                // Equal counts cover both cases: "&File" asks for one marker in each language, and
                // the pop-up menu's "Copy" for none.
                QVERIFY2(text.count(QLatin1Char('&')) == english.count(QLatin1Char('&')), qPrintable(text));
                // Checks the table above rather than the translation, so that the equal count
                // means at most one marker.
                QVERIFY2(english.count(QLatin1Char('&')) <= 1, qPrintable(english));
                // The marker must stand before a letter of any script: "Save &As..." passes by its
                // A, while an '&' before a space or a digit fails.
                if (text.contains(QLatin1Char('&')))
                    QVERIFY2(text.at(text.indexOf(QLatin1Char('&')) + 1).isLetter(), qPrintable(text));
            }
            // Spaces that join a message to the name or number beside it are kept.
            QCOMPARE(text.startsWith(QLatin1Char(' ')), english.startsWith(QLatin1Char(' ')));
            // The same for the end, where a name or number follows: "Save changes to " and
            // "Caret(Hex): ". The placeholders below are counted rather than just looked for,
            // since a text may use one twice, as Form1.changedOnDiskText does with "%1".
            QCOMPARE(text.endsWith(QLatin1Char(' ')), english.endsWith(QLatin1Char(' ')));
            // The numbers a text places go where its placeholders stand.
            for (const QLatin1String placeholder : {QLatin1String("%1"), QLatin1String("%2")})
                QCOMPARE(text.count(placeholder), english.count(placeholder));
            // Every language has its own messages, those of the scripts beyond the Western
            // code page too.
            if (code != QLatin1String("Eng") && number >= FirstMessageRow && number <= LastMessageRow)
                QVERIFY2(text != english, qPrintable(text));
            // Applies to messages as well as captions, so typographic quotes and dashes are
            // accepted in both, while a letter from another script is not.
            if (westernCodePage) {
                for (QChar c : text)
                    QVERIFY2(inWesternCodePage(c), qPrintable(text));
            }
        }
        // The reasons of a failure: each in the language's own words, with its placeholders.
        for (int i = 0; i < FailureCount; ++i) {
            const QString text = texts[RowCount + ToolTipCount + RecentCount + i].second;
            const QString english = QString::fromUtf8(FailureRows[i].text);
            // The targets are checked again here because the texts are found by offset alone: if
            // the blocks had shifted, the comparisons below would pair a reason with the wrong
            // English.
            QCOMPARE(texts[RowCount + ToolTipCount + RecentCount + i].first, QString::fromLatin1(FailureRows[i].target));
            // No space at either end is allowed, unlike the joined messages in EnglishRows, where
            // an outer space must be kept.
            QVERIFY2(!text.trimmed().isEmpty() && text.trimmed() == text, qPrintable(text));
            // Two of the reasons, Form1.historyNotWrittenText and Form1.historyDiffersText, hold
            // one "%1"; for the others the count asked for is zero.
            QCOMPARE(text.count(QLatin1String("%1")), english.count(QLatin1String("%1")));
            if (code != QLatin1String("Eng"))
                QVERIFY2(text != english, qPrintable(text));
            if (westernCodePage) {
                for (QChar c : text)
                    QVERIFY2(inWesternCodePage(c), qPrintable(text));
            }
        }
        // A target set by two rows gets the same text from both.
        for (int a = 1; a <= RowCount; ++a) {
            // Both a and b are positions counted from 1, not row numbers, hence the - 1 at each
            // access. Starting b after a compares each pair once.
            for (int b = a + 1; b <= RowCount; ++b) {
                // Form1.kopjopm, for example, is set by rows 11 and 23 and Form1.ngjitepm by rows
                // 12 and 24. With two different texts, the one shown would depend on which row was
                // applied last.
                if (qstrcmp(EnglishRows[a - 1].target, EnglishRows[b - 1].target) == 0)
                    QCOMPARE(texts[a - 1].second, texts[b - 1].second);
            }
        }
    }

    // A sample of rows with their exact words in two languages. It catches what the checks of form
    // in column() cannot, such as two columns swapped or a text moved to the row beside it.
    void tellingRows_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("dardan");
        QTest::addColumn<QString>("alban");
        auto row = [](int number, const char *dardan, const char *alban) {
            // addRow() formats its tag like printf, so a failure is reported as "row 14".
            QTest::addRow("row %d", number) << number << QString::fromUtf8(dardan)
                                            << QString::fromUtf8(alban);
        };
        row(3, "Skedari", "Skedari");
        row(4, "Qele...", "Hap...");
        row(6, "Majemen", "Ruaj");
        row(14, "Lyp...", "Gjej...");
        row(22, "Kaloj (00 00 00 00)", "Kaloj (00 00 00 00)");
        // The three spaces at the end are compared exactly here, while column() asks only that the
        // text ends in a space. Row 39 does the same for a space at the front.
        row(30, "Tu lyp...   ", "Duke kerkuar...   ");
        row(39, " copa u zavencun.", " copa u zavencun.");
        row(61, "Zavencoj Tana", "Zev. Te gjitha");
    }
    void tellingRows()
    {
        QFETCH(int, number);
        QFETCH(QString, dardan);
        QFETCH(QString, alban);
        // The words as they stand; a menu's access-letter marker is no part of them.
        QCOMPARE(Catalogue::builtIn().text(number, QStringLiteral("Dar")).remove(QLatin1Char('&')), dardan);
        QCOMPARE(Catalogue::builtIn().text(number, QStringLiteral("Alb")).remove(QLatin1Char('&')), alban);
    }

    // The lookup is exact: a code in other letter case, cut short or unknown gives -1, never a
    // near match. The indexes run from 0 to 15, one for each of the 16 languages.
    void languageCodes_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<int>("index");
        QTest::newRow("first") << QByteArray("Alb") << 0;
        QTest::newRow("last") << QByteArray("Tur") << 15;
        QTest::newRow("lower case") << QByteArray("fra") << -1;
        QTest::newRow("short") << QByteArray("Fr") << -1;
        QTest::newRow("empty") << QByteArray() << -1;
        QTest::newRow("unknown") << QByteArray("Xyz") << -1;
        // Three bytes long like a real code, so its length alone does not give it away. None of
        // the bytes is ASCII, and the lookup must still answer with -1.
        QTest::newRow("not ASCII") << QByteArray("\xff\xfe\x80", 3) << -1;
        // Built with a length, since a C string would end at the first zero byte and only repeat
        // the "empty" case.
        QTest::newRow("zero bytes") << QByteArray(3, '\0') << -1;
    }
    void languageCodes()
    {
        QFETCH(QByteArray, code);
        QFETCH(int, index);
        QCOMPARE(languageIndex(code), index);
    }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("text"); // row 1, second language
        const QByteArray header = "# comment\nrow\ttarget\tEng\tFra\n";
        QTest::newRow("escapes") << header + "1\tx\t\"a\"\t\"\\\"b\\\\\\rc \"\n" << QString()
                                 << QStringLiteral("\"b\\\rc ");
        // The carriage return before the line feed belongs to the line's end. Left in the last
        // cell, it would stand after the closing quote and the cell would no longer count as
        // quoted.
        QTest::newRow("line ends of another system") << header + "1\tx\t\"a\"\t\"b\"\r\n"
                                                     << QString() << QStringLiteral("b");
        // The line holds 1, x and "a", three cells, while the header names four. A short row is
        // refused, not filled up with an empty text.
        QTest::newRow("missing cell") << header + "1\tx\t\"a\"\n"
                                      << QStringLiteral("line 3: 3 cells instead of 4") << QString();
        QTest::newRow("unquoted") << header + "1\tx\t\"a\"\tb\n"
                                  << QStringLiteral("line 3: the text of Fra is not a quoted text") << QString();
        // The file holds a backslash and the letter n, not a line feed. It must be refused as an
        // error instead of being passed on as it stands.
        QTest::newRow("unknown escape") << header + "1\tx\t\"a\"\t\"\\n\"\n"
                                        << QStringLiteral("line 3: the text of Fra is not a quoted text") << QString();
        // A quote within the text needs its backslash. Here the cell begins and ends with a quote,
        // so looking at both ends alone would let it through.
        QTest::newRow("bare quote inside") << header + "1\tx\t\"a\"\t\"a\"b\"\n"
                                           << QStringLiteral("line 3: the text of Fra is not a quoted text") << QString();
        QTest::newRow("row number") << header + "one\tx\t\"a\"\t\"b\"\n"
                                    << QStringLiteral("line 3: the row number is not a number") << QString();
        QTest::newRow("no header") << QByteArray("1\tx\t\"a\"\n")
                                   << QStringLiteral("line 1: the header must name row, target and the languages") << QString();
    }
    // Each case gives either a text or an error, and the error column decides which branch is
    // checked.
    void parse()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, error);
        QFETCH(QString, text);
        QString why;
        const Catalogue catalogue = Catalogue::parse(data, &why);
        // Compared in both cases: on success the message must have stayed empty, since a null and
        // an empty QString compare equal.
        QCOMPARE(why, error);
        if (error.isEmpty()) {
            // The names row and target in the header are not languages and must not appear among
            // the codes; the rest keep the order of the header.
            QCOMPARE(catalogue.codes(), QStringList({QStringLiteral("Eng"), QStringLiteral("Fra")}));
            QCOMPARE(catalogue.text(1, QStringLiteral("Fra")), text);
        } else {
            // After an error no rows are handed out, not even those read before the faulty line,
            // so a caller cannot end up with half a catalogue.
            QVERIFY(catalogue.rows().isEmpty());
        }
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc file included after it
// is required because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
