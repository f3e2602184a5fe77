// SPDX-License-Identifier: GPL-3.0-or-later
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "core/document/file_document.h"
#include "platform/working_copy.h"
#include "core/search/search_engine.h"
#include "core/session/editor_session.h"
#include "support/file_helpers.h"
#include "support/memory_document.h"
#include "support/english_reason.h"

namespace {

// What the user does, as the commands drive the session.
enum class Act { Type, Click, Paste, Replace, ReplaceAll, Undo, Redo, Save, Reopen };
struct Action {
    Act act = Act::Click;
    qint64 offset = 0;
    QByteArray bytes;   // typed byte, pasted or replacing bytes, Replace All's replacement
    QByteArray pattern; // Replace All's
};
using Actions = QList<Action>;

Action type(qint64 offset, char value) { return {Act::Type, offset, QByteArray(1, value), {}}; }
Action click() { return {Act::Click, 0, {}, {}}; }
Action paste(qint64 offset, const char *bytes) { return {Act::Paste, offset, bytes, {}}; }
Action replace(qint64 offset, const char *bytes) { return {Act::Replace, offset, bytes, {}}; }
Action replaceAll(const char *pattern, const char *with) { return {Act::ReplaceAll, 0, with, pattern}; }
Action undo() { return {Act::Undo, 0, {}, {}}; }
Action redo() { return {Act::Redo, 0, {}, {}}; }
Action save() { return {Act::Save, 0, {}, {}}; }
Action reopen() { return {Act::Reopen, 0, {}, {}}; }

QString describe(const Action &a)
{
    static const char *names[] = {"type", "click", "paste", "replace", "replaceAll", "undo", "redo", "save", "reopen"};
    return QStringLiteral("%1(%2 %3 %4)")
        .arg(QLatin1String(names[int(a.act)]))
        .arg(a.offset)
        .arg(QString::fromLatin1(a.bytes.toHex()), QString::fromLatin1(a.pattern.toHex()));
}

// The history as the user expects it, kept plainly in memory: the bytes, the steps with
// the bytes each changed, how many stand, and which state was saved.
struct Model {
    struct Change {
        qint64 offset;
        QByteArray before;
        QByteArray after;
    };
    QByteArray bytes;
    QList<QList<Change>> steps;
    int applied = 0;
    int savedAt = 0;
    qint64 typedLast = -1; // a run of typing is open

    explicit Model(const QByteArray &content) : bytes(content) {}
    bool modified() const { return applied != savedAt; }
    bool canUndo() const { return applied > 0; }
    bool canRedo() const { return applied < steps.size(); }

    void newStep()
    {
        steps.resize(applied);
        if (savedAt > applied)
            savedAt = -1;
        steps.append(QList<Change>());
        ++applied;
    }
    void change(qint64 offset, const QByteArray &to)
    {
        steps.last().append({offset, bytes.mid(offset, to.size()), to});
        bytes.replace(offset, to.size(), to);
    }
    void apply(const Action &a)
    {
        // Any command ends a run of typing; Undo or Redo with nothing to do does not run.
        const bool idle = (a.act == Act::Undo && !canUndo()) || (a.act == Act::Redo && !canRedo());
        if (a.act != Act::Type && !idle)
            typedLast = -1;
        switch (a.act) {
        case Act::Type:
            if (typedLast < 0 || (a.offset != typedLast && a.offset != typedLast + 1))
                newStep();
            typedLast = a.offset;
            change(a.offset, a.bytes);
            break;
        case Act::Click:
            break;
        case Act::Paste:
        case Act::Replace:
            newStep();
            change(a.offset, a.bytes);
            break;
        case Act::ReplaceAll: {
            bool any = false;
            for (qint64 at = bytes.indexOf(a.pattern); at >= 0; at = bytes.indexOf(a.pattern, at + a.pattern.size())) {
                if (!any)
                    newStep();
                any = true;
                change(at, a.bytes);
            }
            break;
        }
        case Act::Undo:
            if (canUndo()) {
                --applied;
                const auto &step = steps[applied];
                for (auto c = step.crbegin(); c != step.crend(); ++c)
                    bytes.replace(c->offset, c->before.size(), c->before);
            }
            break;
        case Act::Redo:
            if (canRedo()) {
                for (const Change &c : steps[applied])
                    bytes.replace(c.offset, c.after.size(), c.after);
                ++applied;
            }
            break;
        case Act::Save:
            savedAt = applied;
            break;
        case Act::Reopen:
            break; // the harness tells what the reopened file keeps
        }
    }
    // The file opened afresh: no history, nothing changed.
    void freshOpen()
    {
        steps.clear();
        applied = 0;
        savedAt = 0;
        typedLast = -1;
    }
};

// The session under test over a real file (its working copy and log in a folder of the
// test's own) or over bytes in memory.
class Subject
{
public:
    Subject(const QByteArray &content, bool onDisk) : m_onDisk(onDisk)
    {
        if (!onDisk) {
            m_session.adopt(std::make_unique<MemoryDocument>(content));
            m_session.markUnchanged();
            return;
        }
        m_file = m_dir.filePath(QStringLiteral("doc.bin"));
        writeFile(m_file, content);
        openFresh();
    }
    ~Subject() { m_session.close(); }

    EditorSession &session() { return m_session; }
    QString file() const { return m_file; }
    QString copyPath() const { return FileDocument::workingCopyPathOf(m_file); }
    QString logPath() const { return WorkingCopy::journalPathOf(copyPath()); }

    QByteArray bytes() const
    {
        QByteArray out(m_session.size(), '\0');
        const ReadResult got = m_session.document()->read(0, out.data(), out.size());
        return got.ok() ? out.left(got.count) : QByteArray("<unreadable>");
    }

    // Does what the user does; for a reopen, returns whether the changes were recovered
    // (false: the file was opened afresh).
    bool perform(const Action &a)
    {
        switch (a.act) {
        case Act::Type:
            return m_session.typeByte(a.offset, a.bytes[0]).ok();
        case Act::Click:
            m_session.endStep();
            return true;
        case Act::Paste: {
            const EditStep step(m_session);
            return m_session.write(a.offset, a.bytes).ok();
        }
        case Act::Replace:
            return m_session.write(a.offset, a.bytes).ok();
        case Act::ReplaceAll: {
            const EditStep step(m_session);
            const SearchEngine::ChunkWriter write = [this](qint64 offset, const char *data, qint64 length) {
                return m_session.write(offset, data, length);
            };
            const SearchPattern pattern{a.pattern, a.pattern.size(), true};
            return !SearchEngine::replaceAll(m_session.document()->scanReader(), write, m_session.size(),
                                             pattern, a.bytes)
                        .failed();
        }
        case Act::Undo:
            return !m_session.canUndo() || m_session.undo().status.ok();
        case Act::Redo:
            return !m_session.canRedo() || m_session.redo().status.ok();
        case Act::Save:
            return m_session.save({}).ok();
        case Act::Reopen:
            return reopen();
        }
        return false;
    }

    // As the program does when it is killed and started again: the working copy and its
    // log stay; the next open recovers them when they hold changes.
    bool reopen()
    {
        Q_ASSERT(m_onDisk);
        m_session.release();
        const WorkingCopy::Existing existing = WorkingCopy::existingAt(m_file, copyPath());
        if (existing.kind == WorkingCopy::Existing::Kind::Leftover && !existing.sameAsFile) {
            FileDocument::Opened made = FileDocument::recover(m_file, copyPath());
            if (!made.object)
                qFatal("cannot recover: %s", qPrintable(englishReason(made.status)));
            m_session.adopt(std::move(made.object));
            m_session.markModified(); // as the open command does after Recover
            return true;
        }
        openFresh();
        return false;
    }

private:
    void openFresh()
    {
        FileDocument::Opened made = FileDocument::open(m_file, copyPath(), {}, nullptr);
        if (!made.object)
            qFatal("cannot open: %s", qPrintable(englishReason(made.status)));
        m_session.adopt(std::move(made.object));
        m_session.markUnchanged();
    }

    bool m_onDisk;
    QTemporaryDir m_dir;
    QString m_file;
    EditorSession m_session;
};

const QByteArray Original("0123456789abcdef-ab-ab-ab-xyzxyz");

// Runs the actions against the session and the model alike, comparing what the user sees
// after every one.
void runAgainstModel(const QByteArray &content, const Actions &actions, bool onDisk)
{
    Subject subject(content, onDisk);
    Model model(content);
    QString done;
    for (const Action &a : actions) {
        done += describe(a) + QLatin1Char(' ');
        const bool ok = subject.perform(a);
        QVERIFY2(ok || a.act == Act::Reopen, qPrintable(done));
        model.apply(a);
        if (a.act == Act::Reopen && !ok)
            model.freshOpen(); // no changes were left to recover
        QVERIFY2(subject.bytes() == model.bytes,
                 qPrintable(done + QStringLiteral("\nbytes ") + QString::fromLatin1(subject.bytes())
                            + QStringLiteral(" expected ") + QString::fromLatin1(model.bytes)));
        QVERIFY2(subject.session().isModified() == model.modified(), qPrintable(done + QStringLiteral("modified")));
        QVERIFY2(subject.session().canUndo() == model.canUndo(), qPrintable(done + QStringLiteral("undo")));
        QVERIFY2(subject.session().canRedo() == model.canRedo(), qPrintable(done + QStringLiteral("redo")));
        if (onDisk && a.act == Act::Save)
            QVERIFY2(readFile(subject.file()) == model.bytes, qPrintable(done + QStringLiteral("saved")));
    }
}

// A random action over a document of size bytes.
Action randomAction(QRandomGenerator &random, qint64 size, bool withReopen)
{
    const int kinds = withReopen ? 9 : 8;
    const auto act = Act(random.bounded(kinds));
    const auto offset = qint64(random.bounded(int(size)));
    const char letters[] = "ab-xyz01";
    auto letter = [&] { return letters[random.bounded(8)]; };
    switch (act) {
    case Act::Type:
        return type(offset, letter());
    case Act::Paste:
    case Act::Replace: {
        const qint64 length = 1 + random.bounded(int(std::min<qint64>(4, size - offset)));
        QByteArray bytes;
        for (qint64 i = 0; i < length; ++i)
            bytes += letter();
        return {act, offset, bytes, {}};
    }
    case Act::ReplaceAll: {
        // Two different bytes: an occurrence never overlaps the next one.
        static const char *patterns[] = {"ab", "-a", "xy", "z-", "b-"};
        static const char *with[] = {"AB", "ba", "--", "Zz", "12"};
        return replaceAll(patterns[random.bounded(5)], with[random.bounded(5)]);
    }
    default:
        return {act, 0, {}, {}};
    }
}

} // namespace

Q_DECLARE_METATYPE(Actions)

// Undo and Redo over the session's history, against a plain model of what the user expects:
// the bytes, the modified marker and what can be undone or redone after every step, over a
// document in memory and over a real file whose history lives in a log beside its working
// copy (and survives a kill).
class TestEditHistory : public QObject
{
    Q_OBJECT
private slots:
    void sequences_data()
    {
        QTest::addColumn<Actions>("actions");
        QTest::addColumn<bool>("reopens");
        QTest::newRow("a run of typing is one step")
            << Actions{type(0, 'x'), type(1, 'y'), type(2, 'z'), undo(), redo(), undo()} << false;
        QTest::newRow("both digits of a byte and the next byte are one run")
            << Actions{type(4, 'A'), type(4, 'B'), type(5, 'C'), undo()} << false;
        QTest::newRow("a click ends the run")
            << Actions{type(0, 'x'), click(), type(1, 'y'), undo(), undo(), redo(), redo()} << false;
        QTest::newRow("typing elsewhere starts a step")
            << Actions{type(0, 'x'), type(9, 'y'), type(10, 'z'), undo(), undo()} << false;
        QTest::newRow("another command ends the run")
            << Actions{type(0, 'x'), paste(4, "PP"), type(1, 'y'), undo(), undo(), undo(), redo()} << false;
        QTest::newRow("paste and replace")
            << Actions{paste(2, "QQQ"), replace(3, "r"), undo(), undo(), redo(), redo()} << false;
        QTest::newRow("replace all is one step")
            << Actions{replaceAll("ab", "XY"), undo(), redo(), undo(), redo()} << false;
        QTest::newRow("replace all that finds nothing is no step")
            << Actions{type(0, 'q'), replaceAll("QZ", "zz"), undo(), redo()} << false;
        QTest::newRow("undo back to the open is unmodified")
            << Actions{type(0, 'x'), paste(5, "yy"), undo(), undo(), redo()} << false;
        QTest::newRow("typing the byte that was there is still a step")
            << Actions{type(0, '0'), undo(), redo()} << false;
        QTest::newRow("save keeps the history; undo past it modifies")
            << Actions{type(0, 'x'), save(), undo(), redo(), paste(3, "zz"), undo(), undo(), redo(), redo()} << false;
        QTest::newRow("a new edit after undo drops the redo")
            << Actions{type(0, 'x'), type(5, 'y'), undo(), paste(8, "P"), redo(), undo(), undo()} << false;
        QTest::newRow("the saved state undone and left by a new edit is lost")
            << Actions{type(0, 'x'), save(), undo(), paste(2, "Z"), undo(), redo()} << false;
        QTest::newRow("undo and redo with nothing to do")
            << Actions{undo(), redo(), type(1, 'a'), redo(), undo(), undo()} << false;
        QTest::newRow("overlapping writes within a step")
            << Actions{paste(0, "ab"), replaceAll("ab", "cd"), replace(1, "Q"), undo(), undo(), undo(), redo(),
                       redo(), redo()}
            << false;
        QTest::newRow("reopen after a kill keeps every step")
            << Actions{type(0, 'x'), type(1, 'y'), click(), paste(6, "PPP"), replaceAll("ab", "AB"), reopen(), undo(),
                       undo(), undo(), redo(), undo(), undo()}
            << true;
        QTest::newRow("reopen keeps the state of the last save")
            << Actions{type(0, 'x'), save(), paste(3, "zz"), reopen(), undo(), redo(), undo(), undo()} << true;
        QTest::newRow("reopen after undo keeps what can be redone")
            << Actions{paste(1, "AA"), paste(5, "BB"), undo(), reopen(), redo(), undo(), undo()} << true;
        QTest::newRow("reopen twice")
            << Actions{type(0, 'x'), reopen(), type(1, 'y'), reopen(), undo(), undo()} << true;
        QTest::newRow("reopen with no changes opens afresh")
            << Actions{type(0, 'x'), undo(), reopen(), redo(), type(2, 'y'), undo()} << true;
        QTest::newRow("reopen after save with nothing since opens afresh")
            << Actions{type(0, 'x'), save(), reopen(), undo()} << true;
    }
    void sequences()
    {
        QFETCH(Actions, actions);
        QFETCH(bool, reopens);
        if (!reopens) {
            runAgainstModel(Original, actions, false);
            if (QTest::currentTestFailed())
                return;
        }
        runAgainstModel(Original, actions, true);
    }

    // Many random sequences: in memory, and fewer over real files with kills between.
    void randomSequences_data()
    {
        QTest::addColumn<bool>("onDisk");
        QTest::addColumn<int>("count");
        QTest::newRow("in memory") << false << 3000;
        QTest::newRow("real file, killed and reopened") << true << 300;
    }
    void randomSequences()
    {
        QFETCH(bool, onDisk);
        QFETCH(int, count);
        QRandomGenerator random(20261215);
        for (int n = 0; n < count; ++n) {
            Actions actions;
            const int length = 5 + random.bounded(30);
            for (int i = 0; i < length; ++i)
                actions.append(randomAction(random, Original.size(), onDisk));
            runAgainstModel(Original, actions, onDisk);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // The log lives beside the working copy and goes with it.
    void logFollowsTheWorkingCopy()
    {
        auto subject = std::make_unique<Subject>(Original, true);
        const QString copy = subject->copyPath();
        const QString log = subject->logPath();
        QCOMPARE(log, copy + QStringLiteral(".undo"));
        QVERIFY(exists(copy));
        QVERIFY(exists(log));
        QVERIFY(subject->perform(type(0, 'x')));
        subject->session().close();
        QVERIFY(!exists(copy));
        QVERIFY(!exists(log));

        // Killed with changes: both stay; without: both go.
        subject = std::make_unique<Subject>(Original, true);
        QVERIFY(subject->perform(type(0, 'x')));
        subject->session().release();
        QVERIFY(exists(subject->copyPath()));
        QVERIFY(exists(subject->logPath()));
        QVERIFY(subject->reopen());
        QVERIFY(subject->perform(undo()));
        subject->session().release();
        QVERIFY(!exists(subject->copyPath()));
        QVERIFY(!exists(subject->logPath()));
    }

    // A log the last run left beside a working copy that is opened afresh (the changes
    // discarded) is no history of the new copy.
    void staleLogIsNotTakenUp()
    {
        Subject subject(Original, true);
        QVERIFY(subject.perform(paste(0, "ZZ")));
        subject.session().release();
        writeFile(subject.copyPath(), Original); // as good as the file: opened afresh
        QVERIFY(!subject.reopen());
        QVERIFY(!subject.session().canUndo());
        QCOMPARE(subject.bytes(), Original);
    }

    // The program killed while it wrote a record: the record cut short, or damaged, is
    // ignored, and every step before it is still undone back to the original bytes.
    void tornLastRecord_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<bool>("damage");
        QTest::addColumn<bool>("sparse"); // a record that keeps only the bytes that changed
        QTest::newRow("head cut") << 10 << false << false;
        QTest::newRow("bytes cut") << 40 << false << false;
        QTest::newRow("checksum cut") << 3 << false << false;
        QTest::newRow("whole but damaged") << 0 << true << false;
        QTest::newRow("sparse, stretches cut") << 12 << false << true;
        QTest::newRow("sparse, whole but damaged") << 0 << true << true;
    }
    void tornLastRecord()
    {
        QFETCH(int, cut);
        QFETCH(bool, damage);
        QFETCH(bool, sparse);
        Subject subject(Original, true);
        QVERIFY(subject.perform(type(0, 'x')));
        QVERIFY(subject.perform(type(1, 'y')));
        QVERIFY(subject.perform(paste(10, "PPPP")));
        const QByteArray edited = subject.bytes();
        subject.session().release();
        const QByteArray log = readFile(subject.logPath());
        // The next record, as a Paste of 20 bytes at 4 would have written it, torn: the
        // kill came before the working copy was written. A Paste that changes two of the
        // 20 bytes is kept sparse.
        QByteArray pasted = sparse ? Original.mid(4, 20) : QByteArray(20, '_');
        if (sparse)
            pasted[3] = pasted[15] = '!';
        Subject other(Original, true);
        QVERIFY(other.perform(paste(4, pasted.constData())));
        const QByteArray otherLog = readFile(other.logPath());
        QByteArray record = otherLog.mid(16);
        if (damage)
            record[40] = char(record[40] ^ 0x01);
        record.chop(cut);
        writeFile(subject.logPath(), log + record);

        QVERIFY(subject.reopen());
        QCOMPARE(subject.bytes(), edited);
        QVERIFY(!subject.session().canRedo());
        QVERIFY(subject.session().undo().status.ok());
        QCOMPARE(subject.bytes(), QByteArray("xy") + Original.mid(2));
        QVERIFY(subject.session().undo().status.ok());
        QCOMPARE(subject.bytes(), Original);
        QVERIFY(!subject.session().canUndo());
        QVERIFY(!subject.session().isModified());
        // What follows the cut is written where the torn record stood.
        QVERIFY(subject.perform(type(3, 'q')));
        QVERIFY(subject.reopen());
        QVERIFY(subject.session().undo().status.ok());
        QCOMPARE(subject.bytes(), Original);
    }

    // Bytes that no longer hold what the history says they were changed to (another
    // program wrote the working copy) are never overwritten: Undo refuses and says why.
    void undoWritesOnlyWhatItCanProve()
    {
        Subject subject(Original, true);
        QVERIFY(subject.perform(type(0, 'x')));
        QVERIFY(subject.perform(paste(4, "PQ")));
        {
            const int fd = ::open(QFile::encodeName(subject.copyPath()).constData(), O_WRONLY | O_CLOEXEC);
            QVERIFY(fd >= 0);
            QCOMPARE(::pwrite(fd, "!", 1, 5), ssize_t(1));
            QCOMPARE(::close(fd), 0);
        }
        const QByteArray before = subject.bytes();
        const EditorSession::Replayed undone = subject.session().undo();
        QVERIFY(!undone.status.ok());
        QCOMPARE(englishReason(undone.status), QStringLiteral("The bytes at offset 4 are no longer those the history holds"));
        QCOMPARE(subject.bytes(), before);
        QVERIFY(subject.session().canUndo());
        QVERIFY(subject.session().isModified());
    }

    // A Replace All over a large file with an occurrence every few bytes: its history
    // takes less room than the file (not twice the runs it wrote), outlives the program
    // killed after it, and Undo and Redo give back the bytes before and after it.
    void denseReplaceAllAcrossARestart()
    {
        QByteArray content(600 * 1024, '.');
        for (qsizetype at = 5; at + 2 <= content.size(); at += 37)
            content.replace(at, 2, "QZ");
        Subject subject(content, true);
        QVERIFY(subject.perform(replaceAll("QZ", "zq")));
        QByteArray replaced = content;
        replaced.replace("QZ", "zq");
        QCOMPARE(subject.bytes() == replaced, true);
        QVERIFY(QFileInfo(subject.logPath()).size() < content.size() / 2);

        QVERIFY(subject.reopen());
        QCOMPARE(subject.bytes() == replaced, true);
        QVERIFY(subject.session().undo().status.ok());
        QCOMPARE(subject.bytes() == content, true);
        QVERIFY(!subject.session().isModified());
        QVERIFY(subject.session().redo().status.ok());
        QCOMPARE(subject.bytes() == replaced, true);
    }

    // Undo and Redo tell which bytes they changed, for the window to select them.
    void replayedRange()
    {
        Subject subject(Original, false);
        QVERIFY(subject.perform(replaceAll("ab", "AB")));
        EditorSession::Replayed undone = subject.session().undo();
        QVERIFY(undone.status.ok());
        QCOMPARE(undone.first, qint64(10));
        QCOMPARE(undone.last, qint64(24));
        EditorSession::Replayed redone = subject.session().redo();
        QCOMPARE(redone.first, qint64(10));
        QCOMPARE(redone.last, qint64(24));
    }

    // A device's sector: its history ends with the save or with another sector; a read-only
    // document has none.
    void deviceAndReadOnly()
    {
        EditorSession session;
        session.adopt(std::make_unique<MemoryDocument>(Original, Document::Kind::Device));
        QVERIFY(session.typeByte(0, 'x').ok());
        QVERIFY(session.canUndo());
        QVERIFY(session.undo().status.ok());
        QVERIFY(session.redo().status.ok());
        QVERIFY(session.save({}).ok());
        QVERIFY(!session.canUndo());
        QVERIFY(!session.canRedo());
        QVERIFY(session.write(1, QByteArray("y")).ok());
        QVERIFY(session.canUndo());
        session.reloaded();
        QVERIFY(!session.canUndo());

        auto readOnly = std::make_unique<MemoryDocument>(Original);
        readOnly->readOnly = true;
        session.adopt(std::move(readOnly));
        QVERIFY(!session.write(0, QByteArray("x")).ok());
        QVERIFY(!session.canUndo());
        QVERIFY(!session.undo().status.ok());
    }
};

QTEST_GUILESS_MAIN(TestEditHistory)
#include "tst_edit_history.moc"
