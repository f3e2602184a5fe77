// SPDX-License-Identifier: GPL-3.0-or-later
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <memory>

#include "features/search/file_search.h"
#include "core/search/pattern_entry.h"
#include "features/search/search_host.h"
#include "core/session/editor_session.h"
#include "core/session/page_view.h"
#include "core/session/reporter.h"
#include "support/fake_page_view.h"
#include "support/memory_document.h"
#include "support/scripted_user_services.h"

using SearchEngine::Direction;
using Outcome = FileSearch::Outcome;

namespace {

// The page of the fake view: 4 bytes a row, 2 rows a page.
constexpr int W = 4;
constexpr int RowsPerPage = 2;

const QString DocumentPath = QStringLiteral("/memory/find.bin");
const QString Caption = QStringLiteral("Morvanex - find.bin");

// A case written as the document's bytes, one character each, with marks between them:
// "_" the caret (where a search starts), "[" and "]" around the selection (the caret on its
// first byte), "{" and "}" around the occurrence the search must select.
struct Markup {
    QByteArray bytes;
    qint64 caret = 0;
    qint64 selectionLength = 0;
    qint64 match = -1;
    qint64 matchLength = 0;
};

Markup parse(const QString &text)
{
    Markup m;
    qint64 selectionStart = -1;
    for (const QChar c : text) {
        const qint64 at = m.bytes.size();
        switch (c.unicode()) {
        case u'_': m.caret = at; break;
        case u'[': selectionStart = m.caret = at; break;
        case u']': m.selectionLength = at - selectionStart; break;
        case u'{': m.match = at; break;
        case u'}': m.matchLength = at - m.match; break;
        default:
            if (c.unicode() > 0xff)
                qFatal("not a byte: %s", qPrintable(text));
            m.bytes += char(c.unicode());
        }
    }
    return m;
}

// The view as the Find and Replace windows leave it before a search: the caret and the
// selection as the markup put them, the caret's row at the top where the document allows.
void place(FakePageView &view, const Markup &m)
{
    view.layOut(m.bytes.size(), W, RowsPerPage);
    view.view.caretOffset = m.caret;
    view.view.selectionLength = m.selectionLength;
    view.view.selectionAnchor = m.caret;
    view.firstRow = std::min(m.caret / W, view.maximum);
}

// The rest of the program as the searches see it: the document of the markup, unchanged,
// in a session; the fake view; scripted user services; no progress window.
class FakeHost : public SearchHost
{
public:
    explicit FakeHost(const QString &text) : markup(parse(text))
    {
        auto opened = std::make_unique<MemoryDocument>(markup.bytes);
        opened->documentPath = DocumentPath;
        document = opened.get();
        editor.adopt(std::move(opened));
        editor.markUnchanged();
        view.follow(editor);
        place(view, markup);
        messages.setCaption(Caption);
    }

    const Markup markup;
    EditorSession editor;
    MemoryDocument *document = nullptr;
    FakePageView view;
    ScriptedUserServices services;
    MessageCatalogue texts; // English
    Reporter messages{services, texts};
    QStringList unexpected; // calls a file search has no business making

    EditorSession &session() override { return editor; }
    PageView &pageView() override { return view; }
    const Reporter &reporter() const override { return messages; }
    QWidget *ownerWindow() override { return nullptr; }
    TForm6 *progressWindow() const override { return nullptr; }
    bool askToSaveChanges(const QString &) override { return askToSaveChanges(); }
    bool askToSaveChanges() override
    {
        unexpected << QStringLiteral("askToSaveChanges");
        return false;
    }
    bool showSector(quint64) override
    {
        unexpected << QStringLiteral("showSector");
        return false;
    }
    void stopDeviceScans() override { unexpected << QStringLiteral("stopDeviceScans"); }
    int progressInterval() const override { return 0; }
};

// A pattern and its echo, built from an entry the way the Find and Replace windows build
// them.
struct Entry {
    SearchPattern pattern;
    QString echo;
};

Entry entryOf(const QString &type, const QString &text, bool matchCase)
{
    const PatternEntry::InputType inputType = PatternEntry::typeOf(type);
    const PatternEntry::Validation validation = PatternEntry::validate(inputType, text);
    if (!validation.valid)
        qFatal("not a whole pattern: %s", qPrintable(text));
    return {PatternEntry::build(inputType, text, validation.echo, matchCase), validation.echo};
}

// The texts of the windows (in English, the language of the fake host's reporter).
const FileSearch::Texts FindTexts{"Form2.cannotFindText", "Form2.findCaptionText", "Form2.searchingText", 500,
                                  "Form2.sectorOfText"};
const FileSearch::ReplaceTexts ReplaceTexts{"Form3.searchingText", "Form3.replaceCaptionText",
                                            "Form3.replacedCountText", 500};

const QString WriteFailure = QStringLiteral("Cannot write /memory/find.bin:\nNo space left on device");
const QString ReadFailure = QStringLiteral("Cannot read /memory/find.bin:\nInput/output error");

} // namespace

Q_DECLARE_METATYPE(Outcome)

// Find, Replace and Replace All of a file through the narrow interface the Find and
// Replace windows use, over a document in memory: the match shown, the messages, the bytes
// and the modified marker.
class TestSearchHost : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<FakeHost> host;

    // A host over the document of the markup, whose reads and writes fail where asked.
    FakeHost &make(const QString &markup, qint64 failReadAt = -1, qint64 failWriteAt = -1)
    {
        host = std::make_unique<FakeHost>(markup);
        host->document->failReadAt = failReadAt;
        host->document->failWriteAt = failWriteAt;
        return *host;
    }

private slots:
    void cleanup()
    {
        if (host) {
            QCOMPARE(host->unexpected, QStringList());
            QCOMPARE(host->view.called("showNewDocument"), 0);
        }
        host.reset();
    }

    // Down starts at the first byte after the selection (the caret's byte when nothing is
    // selected), Up takes the occurrence that ends there or before it, Find Previous first
    // drops the selection; both wrap once around the document. A match is shown on the
    // first row of the page, or on its own row when it lies below the last page's top.
    void find_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QString>("direction"); // "down", "up" or "previous"
        QTest::addColumn<qint64>("failReadAt");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<qint64>("row");        // of the page showing the match
        QTest::addColumn<QString>("message");
        auto found = [](const char *name, const QString &markup, const char *type, const QString &entry,
                        bool matchCase, const char *direction, qint64 row) {
            QTest::newRow(name) << markup << type << entry << matchCase << direction << qint64(-1)
                                << Outcome::Found << row << QString();
        };
        auto notFound = [](const char *name, const QString &markup, const char *type, const QString &entry,
                           bool matchCase, const char *direction, const QString &message) {
            QTest::newRow(name) << markup << type << entry << matchCase << direction << qint64(-1)
                                << Outcome::NotFound << qint64(-1) << message;
        };
        found("at the caret", "ab_{cd}xcd", "Text String", "cd", true, "down", 0);
        found("after the selection", "[cd]x{cd}cd", "Text String", "cd", true, "down", 0);
        found("hex entry", "xx_xx{cd}xxxxxxxx", "Hex", "6364", true, "down", 1);
        found("wraps to the start", "x{cd}x_xx", "Text String", "cd", true, "down", 0);
        found("the only one, selected, again", "xx[{cd}]xx", "Text String", "cd", true, "down", 0);
        found("ends at the last byte", "_xxxxxxxx{cd}", "Text String", "cd", true, "down", 1);
        found("caret at the end wraps at once", "{cd}xxxx_", "Text String", "cd", true, "down", 0);
        found("too few bytes left wraps at once", "{cd}xxx_x", "Text String", "cd", true, "down", 0);
        found("on the last page's own row", "_xxxxxxxxxxxxx{cd}", "Text String", "cd", true, "down", 2);
        found("across a row end", "_xxx{xyz}xxxxxxxx", "Hex", "78797a", true, "down", 0);
        found("case off matches upper case", "_{ABC}abc", "Text String", "abc", false, "down", 0);
        found("case off matches mixed case", "_x{aBc}", "Text String", "ABC", false, "down", 0);
        found("case on skips other cases", "_ABCaBc{abc}", "Text String", "abc", true, "down", 1);
        found("up finds the selected one again", "xx[{cd}]xcd", "Text String", "cd", true, "up", 0);
        found("up from the caret: ends at it", "cdx{cd}_cd", "Text String", "cd", true, "up", 0);
        found("up from the start wraps to the end", "_cdxxxxxx{cd}", "Text String", "cd", true, "up", 1);
        found("previous finds the one before", "x{cd}x[cd]x", "Text String", "cd", true, "previous", 0);
        found("previous wraps past the start", "x[cd]xxxxx{cd}", "Text String", "cd", true, "previous", 1);
        notFound("none", "_abab", "Text String", "cd", true, "down", "Cannot find: cd");
        notFound("none upwards", "aba_b", "Hex", "6364", true, "up", "Cannot find: cd");
        notFound("cut off by the end", "_xxxxc", "Text String", "cd", true, "down", "Cannot find: cd");
        notFound("longer than the document", "_cd", "Text String", "cde", true, "down", "Cannot find: cde");
        notFound("case on", "_ABC", "Text String", "abc", true, "down", "Cannot find: abc");
        notFound("case off leaves bytes above 0x7f", QStringLiteral("_\u00c0"), "Text String",
                 QStringLiteral("\u00e0"), false, "down", QStringLiteral("Cannot find: \u00e0"));
        notFound("empty pattern", "_abc", "Hex", "", true, "down", "Cannot find: ");
        QTest::newRow("a bad sector") << "_abcd" << "Text String" << "cd" << true << "down" << qint64(2)
                                      << Outcome::Failed << qint64(-1) << ReadFailure;
    }
    void find()
    {
        QFETCH(QString, markup);
        QFETCH(QString, type);
        QFETCH(QString, entry);
        QFETCH(bool, matchCase);
        QFETCH(QString, direction);
        QFETCH(qint64, failReadAt);
        QFETCH(Outcome, outcome);
        QFETCH(qint64, row);
        QFETCH(QString, message);
        FakeHost &h = make(markup, failReadAt);
        const Entry e = entryOf(type, entry, matchCase);
        if (direction == QLatin1String("previous"))
            h.view.collapseSelection();
        const Direction d = direction == QLatin1String("down") ? Direction::Forward : Direction::Backward;
        const FakePageView::Shown before{h.view.firstRow, h.view.view.caretOffset, h.view.view.selectionLength};

        QCOMPARE(FileSearch::find(h, e.pattern, e.echo, d, FindTexts), outcome);

        if (outcome == Outcome::Found) {
            QCOMPARE(h.view.shown, QList<FakePageView::Shown>({{row, h.markup.match, h.markup.matchLength}}));
            QCOMPARE(h.services.messages.size(), 0);
        } else {
            // The view stays as it was; one box says why.
            QCOMPARE(h.view.shown.size(), 0);
            QCOMPARE((FakePageView::Shown{h.view.firstRow, h.view.view.caretOffset, h.view.view.selectionLength}),
                     before);
            QCOMPARE(h.services.messageTexts(), QStringList{message});
            const auto &box = h.services.messages.first();
            if (outcome == Outcome::NotFound) {
                QCOMPARE(box.caption, QStringLiteral("Find"));
                QCOMPARE(box.icon, UserServices::Icon::Information);
            } else {
                QCOMPARE(box.caption, Caption);
                QCOMPARE(box.icon, UserServices::Icon::Error);
            }
        }
        // Finding changes nothing.
        QCOMPARE(h.document->bytes, h.markup.bytes);
        QCOMPARE(h.editor.modifiedMarker(), QByteArray("kurgjo"));
        QCOMPARE(h.view.called("bytesWritten"), 0);
    }

    // Each Down starts after the match shown before: the occurrences come in order and the
    // first comes again after the last; Find Previous goes back through them.
    void stepThrough()
    {
        FakeHost &h = make("xA_..A.....A..");
        const Entry e = entryOf(QStringLiteral("Hex"), QStringLiteral("41"), true);
        QList<qint64> offsets;
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(FileSearch::find(h, e.pattern, e.echo, Direction::Forward, FindTexts), Outcome::Found);
            offsets << h.view.view.caretOffset;
        }
        QCOMPARE(offsets, (QList<qint64>{4, 10, 1, 4}));
        offsets.clear();
        for (int i = 0; i < 3; ++i) {
            h.view.collapseSelection();
            QCOMPARE(FileSearch::find(h, e.pattern, e.echo, Direction::Backward, FindTexts), Outcome::Found);
            offsets << h.view.view.caretOffset;
        }
        QCOMPARE(offsets, (QList<qint64>{1, 10, 4}));
        QCOMPARE(h.view.shown.last(), (FakePageView::Shown{1, 4, 1}));
        QCOMPARE(h.services.messages.size(), 0);
    }

    // Replace writes the replacement at the caret (the start of the match selected), only
    // as far as the document reaches; a write that fails says so and changes nothing.
    void replaceAtCaret_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QByteArray>("replacement");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<qint64>("failWriteAt");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("the selection") << "ab[cd]ef" << QByteArray("XY") << false << qint64(-1)
                                       << QByteArray("abXYef") << QStringList();
        QTest::newRow("at the caret") << "ab_cdef" << QByteArray("XY") << false << qint64(-1)
                                      << QByteArray("abXYef") << QStringList();
        QTest::newRow("zero bytes") << "a[bc]d" << QByteArray(2, '\0') << false << qint64(-1)
                                    << QByteArray("a\0\0d", 4) << QStringList();
        QTest::newRow("only what fits") << "abcde_f" << QByteArray("XY") << false << qint64(-1)
                                        << QByteArray("abcdeX") << QStringList();
        QTest::newRow("read-only") << "ab[cd]ef" << QByteArray("XY") << true << qint64(-1)
                                   << QByteArray("abcdef") << QStringList();
        QTest::newRow("disk full") << "ab[cd]ef" << QByteArray("XY") << false << qint64(3)
                                   << QByteArray("abcdef") << QStringList{WriteFailure};
    }
    void replaceAtCaret()
    {
        QFETCH(QString, markup);
        QFETCH(QByteArray, replacement);
        QFETCH(bool, readOnly);
        QFETCH(qint64, failWriteAt);
        QFETCH(QByteArray, after);
        QFETCH(QStringList, messages);
        FakeHost &h = make(markup, -1, failWriteAt);
        h.document->readOnly = readOnly;
        FileSearch::replaceAtCaret(h, replacement);
        QCOMPARE(h.document->bytes, after);
        const bool wrote = after != h.markup.bytes;
        QCOMPARE(h.editor.modifiedMarker(), wrote ? QByteArray("undryshu") : QByteArray("kurgjo"));
        QCOMPARE(h.view.called("bytesWritten"), wrote ? 1 : 0);
        QCOMPARE(h.services.messageTexts(), messages);
        if (!messages.isEmpty()) {
            QCOMPARE(h.services.messages.first().caption, Caption);
            QCOMPARE(h.services.messages.first().icon, UserServices::Icon::Error);
        }
        // The selection stays on the replaced bytes.
        QCOMPARE(h.view.view.caretOffset, h.markup.caret);
        QCOMPARE(h.view.view.selectionLength, h.markup.selectionLength);
    }

    // Find, Replace, Find, as the Replace window steps through a file: the next Find starts
    // after the bytes replaced, and wraps to the start.
    void findReplaceFind()
    {
        FakeHost &h = make("A_.A..A");
        const Entry find = entryOf(QStringLiteral("Hex"), QStringLiteral("41"), true);
        const Entry replacement = entryOf(QStringLiteral("Hex"), QStringLiteral("42"), true);
        QSignalSpy flips(&h.editor, &EditorSession::modifiedChanged);
        const QByteArray steps[] = {"A.B..A", "A.B..B", "B.B..B"};
        for (const QByteArray &after : steps) {
            QCOMPARE(FileSearch::find(h, find.pattern, find.echo, Direction::Forward, FindTexts), Outcome::Found);
            FileSearch::replaceAtCaret(h, replacement.pattern.data);
            QCOMPARE(h.document->bytes, after);
        }
        QCOMPARE(h.view.called("bytesWritten"), 3);
        QCOMPARE(h.editor.modifiedMarker(), QByteArray("undryshu"));
        QCOMPARE(flips.count(), 1);
        QCOMPARE(FileSearch::find(h, find.pattern, find.echo, Direction::Forward, FindTexts), Outcome::NotFound);
        QCOMPARE(h.services.messageTexts(), QStringList{QStringLiteral("Cannot find: A")});
    }

    // Replace All replaces every occurrence of the document as it was, wherever the caret
    // stands, and says how many; a run that ends normally marks the document modified even
    // when it found nothing, a failed one only when it wrote.
    void replaceAll_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<qint64>("failReadAt");
        QTest::addColumn<qint64>("failWriteAt");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QByteArray>("marker");
        const QByteArray modified("undryshu"), unchanged("kurgjo");
        auto row = [](const char *name, const QString &markup, const char *type, const char *find, const char *replacement,
                      bool matchCase, qint64 failReadAt, qint64 failWriteAt, const QByteArray &after,
                      const QStringList &messages, const QByteArray &marker) {
            QTest::newRow(name) << markup << type << find << replacement << matchCase << failReadAt << failWriteAt
                                << after << messages << marker;
        };
        const QStringList none{QStringLiteral("0 occurences replaced.")};
        row("three", "A_.A..A", "Hex", "41", "42", true, -1, -1, "B.B..B", {"3 occurences replaced."}, modified);
        row("caret after the last", "A.A..A_", "Hex", "41", "42", true, -1, -1, "B.B..B",
            {"3 occurences replaced."}, modified);
        row("selection elsewhere", "A.[A.].A", "Hex", "41", "42", true, -1, -1, "B.B..B",
            {"3 occurences replaced."}, modified);
        row("none", "A_.A..A", "Hex", "43", "44", true, -1, -1, "A.A..A", none, modified);
        row("overlapping", "_aaa", "Hex", "6161", "6262", true, -1, -1, "bbb", {"2 occurences replaced."}, modified);
        row("case off", "_ABC-abc-aBc-abd", "Text String", "abc", "XYZ", false, -1, -1, "xyz-xyz-xyz-abd",
            {"3 occurences replaced."}, modified);
        row("case on", "_ABC-abc-aBc-abd", "Text String", "abc", "XYZ", true, -1, -1, "ABC-XYZ-aBc-abd",
            {"1 occurences replaced."}, modified);
        row("zero bytes", "_-AB-", "Hex", "4142", "0000", true, -1, -1, QByteArray("-\0\0-", 4),
            {"1 occurences replaced."}, modified);
        row("longer than the document", "_ab", "Text String", "abc", "xyz", true, -1, -1, "ab", none, modified);
        // Occurrences close together are written in one go; these lie far apart.
        const QByteArray gap(5000, '.');
        row("the disk fills after the first", "A_" + gap + "A" + gap + "A", "Hex", "41", "42", true, -1,
            gap.size() + 1, "B" + gap + "A" + gap + "A",
            {WriteFailure, "1 occurences replaced.\rThe run ended early, when a write failed: the occurrences after "
                           "these were not replaced."},
            modified);
        row("the disk is full", "A_.A..A", "Hex", "41", "42", true, -1, 0, "A.A..A", {WriteFailure, none.first()},
            unchanged);
        row("a bad sector", "A_.A..A", "Hex", "41", "42", true, 4, -1, "A.A..A", {ReadFailure, none.first()},
            unchanged);
    }
    void replaceAll()
    {
        QFETCH(QString, markup);
        QFETCH(QString, type);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(bool, matchCase);
        QFETCH(qint64, failReadAt);
        QFETCH(qint64, failWriteAt);
        QFETCH(QByteArray, after);
        QFETCH(QStringList, messages);
        QFETCH(QByteArray, marker);
        FakeHost &h = make(markup, failReadAt, failWriteAt);
        const Entry pattern = entryOf(type, find, matchCase);
        const Entry with = entryOf(type, replacement, matchCase);
        QCOMPARE(with.pattern.length, pattern.pattern.length);

        FileSearch::replaceAll(h, pattern.pattern, with.pattern.data, ReplaceTexts);

        QCOMPARE(h.document->bytes, after);
        QCOMPARE(h.services.messageTexts(), messages);
        const auto &count = h.services.messages.last();
        QCOMPARE(count.caption, QStringLiteral("Replace"));
        QCOMPARE(count.icon, UserServices::Icon::Information);
        if (messages.size() > 1) {
            QCOMPARE(h.services.messages.first().caption, Caption);
            QCOMPARE(h.services.messages.first().icon, UserServices::Icon::Error);
        }
        QCOMPARE(h.editor.modifiedMarker(), marker);
        // However many occurrences, the page is drawn once; when nothing changed, not at all.
        QCOMPARE(h.view.called("bytesWritten"), after != h.markup.bytes ? 1 : 0);
        QCOMPARE(h.view.shown.size(), 0);
    }
};

QTEST_MAIN(TestSearchHost)
#include "tst_search_host.moc"
