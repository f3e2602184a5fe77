// SPDX-License-Identifier: GPL-3.0-or-later
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "features/goto/goto_commands.h"
#include "core/session/editor_session.h"
#include "core/session/reporter.h"
#include "support/fake_page_view.h"
#include "support/memory_document.h"
#include "support/scripted_user_services.h"

namespace {

const QString DocumentPath = QStringLiteral("/memory/goto.bin");
const QString Caption = QStringLiteral("Morvanex - goto.bin");

constexpr OffsetRadix Hex = OffsetRadix::Hex;
constexpr OffsetRadix Dec = OffsetRadix::Decimal;

enum class Action { FromStart, Forwards, Backwards, FromEnd, SkipZero };

// What is open and on screen when a command runs. By default a file of 1000 zero bytes in
// pages of 4 rows of 16 bytes (64 bytes a page; the scroll maximum is row 59, whose page
// shows bytes 944 to 999), scrolled to the top with the caret on the first byte.
struct Start {
    Action command = Action::FromStart;
    QByteArray kind = "file"; // "file", "device", or empty: nothing open
    OffsetRadix radix = Hex;
    QString text = {};        // in the goto box
    qint64 size = 1000;
    QList<qint64> nonZero = {}; // the bytes that are not 0 (0x5a); the others are 0
    qint64 failReadAt = -1;   // a read that reaches this byte fails with EIO
    int bytesPerRow = 16;
    int rowsPerPage = 4;
    int layoutBytesPerRow = 0; // the rows a new layout gives (the window was resized); 0: as now
    qint64 position = 0;       // the first visible row
    qint64 caret = 0;
};

// What the user sees afterwards.
struct Expected {
    enum What {
        Shown,      // the page scrolled to row, the caret on offset
        Refused,    // the beep, the box's text selected
        Message,    // an error box with message
        Nothing,    // no change at all
        Stays,      // skip-zero found nothing: the caret stays, the status bar is refreshed
        DeviceScan, // the device's own skip-zero runs
    };
    What what = Nothing;
    qint64 row = 0;
    qint64 offset = 0;
    QString message = {};
};

Expected shows(qint64 row, qint64 offset) { return {Expected::Shown, row, offset, {}}; }
Expected says(const QString &message) { return {Expected::Message, 0, 0, message}; }
const Expected beeps{Expected::Refused};
const Expected nothing{Expected::Nothing};
const Expected stays{Expected::Stays};
const Expected deviceScan{Expected::DeviceScan};

const QString ReadFailure = QStringLiteral("Cannot read /memory/goto.bin:\nInput/output error");

// The goto box's events go to the feature, as the main window's event filter sends them.
class BoxFilter : public QObject
{
public:
    explicit BoxFilter(GotoCommands &commands) : m_commands(commands) {}
    bool eventFilter(QObject *, QEvent *event) override { return m_commands.boxEvent(event); }

private:
    GotoCommands &m_commands;
};

// The feature with what it works through: the session with the document of start, the
// fake page view, scripted user services and a goto box of its own.
struct Fixture {
    explicit Fixture(const Start &start)
    {
        reporter.setCaption(Caption);
        if (!start.kind.isEmpty()) {
            QByteArray bytes(start.size, '\0');
            for (const qint64 at : start.nonZero)
                bytes[at] = '\x5a';
            auto document = std::make_unique<MemoryDocument>(
                bytes, start.kind == Marker::Device ? Document::Kind::Device : Document::Kind::File);
            document->documentPath = DocumentPath;
            document->failReadAt = start.failReadAt;
            session.adopt(std::move(document));
            session.markUnchanged();
        }
        view.radix = start.radix;
        view.layOut(start.size, start.bytesPerRow, start.rowsPerPage);
        if (start.layoutBytesPerRow > 0) {
            view.onRelayout = [this, start] {
                view.layOut(start.size, start.layoutBytesPerRow, start.rowsPerPage);
            };
        }
        view.firstRow = start.position;
        view.view.caretOffset = view.view.selectionAnchor = start.caret;
        box.setText(start.text);
        box.installEventFilter(&filter);
    }

    ScriptedUserServices services;
    MessageCatalogue texts;
    Reporter reporter{services, texts};
    EditorSession session;
    FakePageView view;
    QLineEdit box;
    int deviceScans = 0;
    GotoCommands commands{&box, session, view, reporter, [this] { ++deviceScans; }};
    BoxFilter filter{commands};
};

// What the user sees after a command: the box, the beeps, the messages, the page and the
// caret, as expected.
void verify(Fixture &f, const QString &text, int beepCount, const Expected &expected)
{
    QCOMPARE(f.box.text(), text);
    QCOMPARE(f.box.selectedText(), expected.what == Expected::Refused ? text : QString());
    QCOMPARE(f.services.beeps, beepCount);
    QStringList messages;
    for (const auto &m : f.services.messages) {
        messages << m.text;
        QCOMPARE(m.caption, Caption);
        QCOMPARE(m.icon, UserServices::Icon::Error);
        QCOMPARE(m.buttons, UserServices::Buttons::Ok);
    }
    QCOMPARE(messages, expected.what == Expected::Message ? QStringList{expected.message} : QStringList());
    QCOMPARE(f.deviceScans, expected.what == Expected::DeviceScan ? 1 : 0);

    QList<FakePageView::Shown> shown;
    QStringList calls;
    if (expected.what == Expected::Shown) {
        shown << FakePageView::Shown{expected.row, expected.offset, 0};
        calls << QStringLiteral("showSelected");
    }
    if (expected.what == Expected::Stays)
        calls << QStringLiteral("refreshStatusBar") << QStringLiteral("returnFocusToPane");
    QCOMPARE(f.view.shown, shown);
    if (expected.what == Expected::Shown) {
        // The caret's byte lies on the page of that row, which the scroll bar reaches.
        const qint64 pageIndex = expected.offset - expected.row * f.view.view.bytesPerRow;
        QVERIFY(pageIndex >= 0 && pageIndex < f.view.view.pageSize);
        QVERIFY(expected.row <= f.view.scrollMaximum());
    }
    // A new layout shows nothing by itself (Goto lays the page out before it reads the box).
    QStringList made = f.view.calls;
    made.removeAll(QStringLiteral("relayout"));
    QCOMPARE(made, calls);
    // Going somewhere changes no byte.
    QCOMPARE(f.session.modifiedMarker(), f.session.isOpen() ? QByteArray("kurgjo") : QByteArray());
}

// Types keys into the box as the keyboard sends them: characters as they stand, and
// named keys in angle brackets ("<Enter>", "<Ctrl+V>", ...) with the text a keyboard
// gives them; "<Paste>" pastes the clipboard through the box's own menu, which sends no key.
void type(QLineEdit &box, const QString &keys)
{
    struct Named {
        const char *name;
        Qt::Key key;
        const char *text;
        Qt::KeyboardModifiers modifiers;
    };
    static const Named named[] = {
        {"Enter", Qt::Key_Return, "\r", Qt::NoModifier},
        {"KeypadEnter", Qt::Key_Enter, "\r", Qt::KeypadModifier},
        {"Backspace", Qt::Key_Backspace, "\b", Qt::NoModifier},
        {"Delete", Qt::Key_Delete, "\x7f", Qt::NoModifier},
        {"Esc", Qt::Key_Escape, "\x1b", Qt::NoModifier},
        {"Home", Qt::Key_Home, "", Qt::NoModifier},
        {"End", Qt::Key_End, "", Qt::NoModifier},
        {"Ctrl+C", Qt::Key_C, "\x03", Qt::ControlModifier},
        {"Ctrl+V", Qt::Key_V, "\x16", Qt::ControlModifier},
    };
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i] != u'<') {
            const QChar c = keys[i];
            const char16_t upper = c.toUpper().unicode();
            const Qt::Key key = upper < 0x80 ? Qt::Key(upper) : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Click, &box, key, QString(c), Qt::NoModifier);
            continue;
        }
        const qsizetype end = keys.indexOf(u'>', i);
        const QString name = keys.mid(i + 1, end - i - 1);
        i = end;
        if (name == QLatin1String("Paste")) {
            box.paste();
            continue;
        }
        const auto it = std::find_if(std::begin(named), std::end(named),
                                     [&](const Named &n) { return name == QLatin1String(n.name); });
        if (it == std::end(named))
            qFatal("no such key: %s", qPrintable(name));
        QTest::sendKeyEvent(QTest::Click, &box, it->key, QString::fromLatin1(it->text), it->modifiers);
    }
}

} // namespace

Q_DECLARE_METATYPE(Start)
Q_DECLARE_METATYPE(Expected)
Q_DECLARE_METATYPE(OffsetRadix)

// Goto, the goto box and skip-zero without the main window: the feature over a document in
// memory and a fake page view, the user's side through scripted services.
class TestGotoCommands : public QObject
{
    Q_OBJECT
private slots:
    // Each command from a start -> the page and the caret shown, the beep, a message, or
    // nothing. Placements: a target on the first page shows the first page; a target on the
    // page in view (forwards, backwards) moves the caret without scrolling; otherwise the
    // target's row comes to the top, or the last page shows when that row lies beyond the
    // scroll maximum. From the end, the last byte is at distance 1.
    void commands_data()
    {
        QTest::addColumn<Start>("start");
        QTest::addColumn<Expected>("expected");
        auto row = [](const char *name, const Start &start, const Expected &expected) {
            QTest::newRow(name) << start << expected;
        };
        using enum Action;

        row("goto 1f0 in hex", {.text = "1f0"}, shows(31, 496));
        row("goto 496 in decimal", {.radix = Dec, .text = "496"}, shows(31, 496));
        row("goto 0", {.text = "0"}, shows(0, 0));
        row("goto the last byte of the first page", {.text = "3f"}, shows(0, 63));
        row("goto the first byte after the first page", {.text = "40"}, shows(4, 64));
        row("goto onto the first page from further down", {.text = "5", .position = 20, .caret = 330}, shows(0, 5));
        row("goto the row above the last page", {.text = "3af"}, shows(58, 943));
        row("goto the first byte of the last page", {.text = "3b0"}, shows(59, 944));
        row("goto the last byte", {.text = "3e7"}, shows(59, 999));
        row("goto the size beeps", {.text = "3e8"}, beeps);
        row("goto the size in decimal beeps", {.radix = Dec, .text = "1000"}, beeps);
        row("goto with leading zeros", {.text = "00000000000000000001f0"}, shows(31, 496));
        row("goto 17 hex digits beeps, not wrapped to 0x123", {.text = "10000000000000123"}, beeps);
        row("goto 2^63 beeps", {.text = "8000000000000000"}, beeps);
        row("goto the largest 64-bit number beeps", {.radix = Dec, .text = "9223372036854775807"}, beeps);
        row("goto 2^64 + 291 in decimal beeps, not wrapped to 291", {.radix = Dec, .text = "18446744073709551907"},
            beeps);

        // Page in view: rows 10 to 13, bytes 160 to 223; the caret on byte 170.
        row("forwards by 0", {.command = Forwards, .text = "0", .position = 10, .caret = 170}, shows(10, 170));
        row("forwards on the page", {.command = Forwards, .text = "a", .position = 10, .caret = 170}, shows(10, 180));
        row("forwards to the page's last byte", {.command = Forwards, .text = "35", .position = 10, .caret = 170},
            shows(10, 223));
        row("forwards just past the page", {.command = Forwards, .text = "36", .position = 10, .caret = 170},
            shows(14, 224));
        row("forwards to the last byte",
            {.command = Forwards, .radix = Dec, .text = "829", .position = 10, .caret = 170}, shows(59, 999));
        row("forwards to the size beeps",
            {.command = Forwards, .radix = Dec, .text = "830", .position = 10, .caret = 170}, beeps);
        row("forwards by the largest number beeps",
            {.command = Forwards, .text = "7fffffffffffffff", .position = 10, .caret = 170}, beeps);

        row("backwards by 0", {.command = Backwards, .text = "0", .position = 10, .caret = 170}, shows(10, 170));
        row("backwards to the page's first byte", {.command = Backwards, .text = "a", .position = 10, .caret = 170},
            shows(10, 160));
        row("backwards just past the page", {.command = Backwards, .text = "b", .position = 10, .caret = 170},
            shows(9, 159));
        row("backwards to the row after the first page",
            {.command = Backwards, .radix = Dec, .text = "106", .position = 10, .caret = 170}, shows(4, 64));
        row("backwards onto the first page",
            {.command = Backwards, .radix = Dec, .text = "110", .position = 10, .caret = 170}, shows(0, 60));
        row("backwards to 0", {.command = Backwards, .radix = Dec, .text = "170", .position = 10, .caret = 170},
            shows(0, 0));
        row("backwards past 0 beeps", {.command = Backwards, .radix = Dec, .text = "171", .position = 10, .caret = 170},
            beeps);
        row("backwards on the last page", {.command = Backwards, .text = "1", .position = 59, .caret = 999},
            shows(59, 998));
        row("backwards by the largest number beeps",
            {.command = Backwards, .text = "7fffffffffffffff", .position = 10, .caret = 170}, beeps);

        row("from end 1: the last byte", {.command = FromEnd, .text = "1"}, shows(59, 999));
        row("from end 0: after the last byte", {.command = FromEnd, .text = "0"}, shows(59, 1000));
        row("from end to the first byte of the last page", {.command = FromEnd, .radix = Dec, .text = "56"},
            shows(59, 944));
        row("from end to the row above the last page", {.command = FromEnd, .radix = Dec, .text = "57"},
            shows(58, 943));
        row("from end to the second byte", {.command = FromEnd, .text = "3e7"}, shows(0, 1));
        row("from end the size beeps", {.command = FromEnd, .text = "3e8"}, beeps);
        row("from end whatever the caret", {.command = FromEnd, .text = "1", .position = 10, .caret = 170},
            shows(59, 999));

        // 40 bytes: three rows, less than a page.
        row("short: goto the last byte", {.text = "27", .size = 40}, shows(0, 39));
        row("short: from end 30", {.command = FromEnd, .radix = Dec, .text = "30", .size = 40}, shows(0, 10));
        row("short: from end 0", {.command = FromEnd, .text = "0", .size = 40}, shows(0, 40));
        row("short: from end the size beeps", {.command = FromEnd, .radix = Dec, .text = "40", .size = 40}, beeps);
        row("short: backwards", {.command = Backwards, .text = "5", .size = 40, .caret = 39}, shows(0, 34));
        row("empty document: goto 0 beeps", {.text = "0", .size = 0}, beeps);
        row("empty document: from end 0 beeps", {.command = FromEnd, .text = "0", .size = 0}, beeps);
        row("empty document: forwards by 0 beeps", {.command = Forwards, .text = "0", .size = 0}, beeps);

        row("empty box: goto", {.text = ""}, nothing);
        row("empty box: forwards", {.command = Forwards, .text = "", .position = 10, .caret = 170}, nothing);
        row("empty box: backwards", {.command = Backwards, .text = "", .position = 10, .caret = 170}, nothing);
        row("empty box: from end", {.command = FromEnd, .text = ""}, nothing);

        // Characters the key filter never sees (pasted through the box's menu).
        row("unreadable: letters in decimal", {.radix = Dec, .text = "12x4"},
            says("\"12x4\" is not a valid decimal offset."));
        row("unreadable: hex digits in decimal", {.command = Forwards, .radix = Dec, .text = "1f"},
            says("\"1f\" is not a valid decimal offset."));
        row("unreadable: a sign", {.command = Backwards, .radix = Dec, .text = "-5", .caret = 10},
            says("\"-5\" is not a valid decimal offset."));
        row("unreadable: a space", {.command = FromEnd, .text = " 5"},
            says("\" 5\" is not a valid hexadecimal offset."));
        row("unreadable: a letter beyond f", {.text = "1g"}, says("\"1g\" is not a valid hexadecimal offset."));
        row("unreadable: a digit of another script", {.text = QStringLiteral("1\u0663")},
            says(QStringLiteral("\"1\u0663\" is not a valid hexadecimal offset.")));

        // Goto lays the page out before it places the caret.
        row("goto after the window widened", {.text = "1f0", .layoutBytesPerRow = 32}, shows(15, 496));
        row("goto before the first layout", {.text = "1f0", .bytesPerRow = 0, .layoutBytesPerRow = 16},
            shows(31, 496));
        row("forwards before the first layout", {.command = Forwards, .text = "1f0", .bytesPerRow = 0}, nothing);
        row("skip-zero before the first layout", {.command = SkipZero, .nonZero = {500}, .bytesPerRow = 0}, nothing);

        // A device goes to other sectors through its own commands.
        row("device: goto", {.kind = "device", .text = "1f0"}, nothing);
        row("device: from end beyond 64 bits", {.command = FromEnd, .kind = "device", .text = "10000000000000123"},
            nothing);
        row("device: skip-zero walks the device", {.command = SkipZero, .kind = "device", .nonZero = {500}},
            deviceScan);
        row("nothing open: goto", {.kind = "", .text = "1f0"}, nothing);
        row("nothing open: skip-zero", {.command = SkipZero, .kind = ""}, nothing);

        // Skip-zero: the first byte that is not 0 from the caret on, wrapping to the start
        // and stopping at the page in view; its row comes to the top.
        row("skip: caret on a non-zero byte", {.command = SkipZero, .nonZero = {500}, .position = 20, .caret = 500},
            shows(31, 500));
        row("skip: the next non-zero byte further on", {.command = SkipZero, .nonZero = {30, 600, 700}, .caret = 100},
            shows(37, 600));
        row("skip: a byte on the page comes to the top",
            {.command = SkipZero, .nonZero = {120}, .position = 5, .caret = 100}, shows(7, 120));
        row("skip: a byte on the last page", {.command = SkipZero, .nonZero = {990}}, shows(59, 990));
        row("skip: the last byte", {.command = SkipZero, .nonZero = {999}, .position = 59, .caret = 944},
            shows(59, 999));
        row("skip: zeros to the end wrap to the start",
            {.command = SkipZero, .nonZero = {5, 350}, .position = 20, .caret = 360}, shows(0, 5));
        row("skip: wraps to the byte before the page",
            {.command = SkipZero, .nonZero = {319}, .position = 20, .caret = 360}, shows(19, 319));
        row("skip: caret after the last byte wraps",
            {.command = SkipZero, .nonZero = {600}, .position = 59, .caret = 1000}, shows(37, 600));
        row("skip: the page before the caret is not looked at",
            {.command = SkipZero, .nonZero = {320, 359}, .position = 20, .caret = 360}, stays);
        row("skip: all zero", {.command = SkipZero, .position = 20, .caret = 360}, stays);
        row("skip: empty document", {.command = SkipZero, .size = 0}, stays);
        row("skip: the box plays no part", {.command = SkipZero, .text = "zz", .nonZero = {600}, .caret = 100},
            shows(37, 600));
        row("skip: a read failure", {.command = SkipZero, .nonZero = {800}, .failReadAt = 700, .caret = 100},
            says(ReadFailure));
        row("skip: a read failure after the wrap",
            {.command = SkipZero, .failReadAt = 50, .position = 20, .caret = 360}, says(ReadFailure));
        row("skip: a bad byte the scan does not reach",
            {.command = SkipZero, .nonZero = {800}, .failReadAt = 50, .caret = 100}, shows(50, 800));
    }
    void commands()
    {
        QFETCH(Start, start);
        QFETCH(Expected, expected);
        Fixture f(start);

        switch (start.command) {
        case Action::FromStart: f.commands.run(GotoRules::Command::FromStart); break;
        case Action::Forwards: f.commands.run(GotoRules::Command::Forwards); break;
        case Action::Backwards: f.commands.run(GotoRules::Command::Backwards); break;
        case Action::FromEnd: f.commands.run(GotoRules::Command::FromEnd); break;
        case Action::SkipZero: f.commands.skipZero(); break;
        }

        verify(f, start.text, expected.what == Expected::Refused ? 1 : 0, expected);
    }

    // Keys typed into the goto box: the digits of the radix go in (letters in lower case),
    // every other character beeps and stays out, Backspace and the keys that type nothing
    // are the box's own, and Enter runs Goto from the start. The caret stands on byte 170,
    // so that Goto forwards would land elsewhere.
    void box_data()
    {
        QTest::addColumn<OffsetRadix>("radix");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("beepCount");
        QTest::addColumn<Expected>("expected");
        auto row = [](const char *name, OffsetRadix radix, const QString &keys, const QString &text, int beepCount,
                      const Expected &expected = nothing, const QString &clipboard = QString()) {
            QTest::newRow(name) << radix << clipboard << keys << text << beepCount << expected;
        };
        row("hex digits", Hex, "0123456789abcdef", "0123456789abcdef", 0);
        row("hex capitals show in lower case", Hex, "1ABCDEF", "1abcdef", 0);
        row("hex: a letter beyond f", Hex, "1g2", "12", 1);
        row("hex: a space", Hex, "1 2", "12", 1);
        row("hex: a sign", Hex, "-1", "1", 1);
        row("hex: a digit of another script", Hex, QStringLiteral("1\u0663"), "1", 1);
        row("hex: a full-width digit", Hex, QStringLiteral("1\uff13"), "1", 1);
        row("decimal digits", Dec, "0123456789", "0123456789", 0);
        row("decimal: hex letters", Dec, "4a9f6", "496", 2);
        row("decimal: capital hex letters", Dec, "4A9F6", "496", 2);
        row("Backspace deletes", Hex, "1ab<Backspace>", "1a", 0);
        row("Escape", Hex, "1<Esc>", "1", 1);
        row("Ctrl+V pastes nothing", Hex, "1<Ctrl+V>", "1", 1, nothing, "77");
        row("Ctrl+C", Hex, "1<Ctrl+C>", "1", 1);
        row("keys that type nothing", Hex, "1ab<Home><Delete><End><Backspace>", "a", 0);
        row("pasted capitals show in lower case", Hex, "<Paste>", "1abcdef", 0, nothing, "1ABCDEF");
        row("Enter goes to the number", Hex, "1f0<Enter>", "1f0", 0, shows(31, 496));
        row("Enter in decimal", Dec, "496<Enter>", "496", 0, shows(31, 496));
        row("the keypad's Enter", Hex, "1F0<KeypadEnter>", "1f0", 0, shows(31, 496));
        row("Enter beyond the end", Hex, "3e8<Enter>", "3e8", 1, beeps);
        row("Enter in an empty box", Hex, "<Enter>", "", 0);
        row("Enter after a pasted sign", Dec, "<Paste><Enter>", "-5", 0,
            says("\"-5\" is not a valid decimal offset."), "-5");
    }
    void box()
    {
        QFETCH(OffsetRadix, radix);
        QFETCH(QString, clipboard);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, beepCount);
        QFETCH(Expected, expected);
        Fixture f({.radix = radix, .position = 10, .caret = 170});
        if (!clipboard.isNull())
            QGuiApplication::clipboard()->setText(clipboard);

        type(f.box, keys);

        verify(f, text, beepCount, expected);
    }

    // A click selects the whole number, so that the next one typed replaces it.
    void clickSelectsTheNumber()
    {
        Fixture f({.text = "1f0"});
        f.box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.box));
        f.box.deselect();
        QTest::mouseClick(&f.box, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_COMPARE(f.box.selectedText(), QStringLiteral("1f0"));
        QCOMPARE(f.services.beeps, 0);
    }
};

QTEST_MAIN(TestGotoCommands)
#include "tst_goto_commands.moc"
