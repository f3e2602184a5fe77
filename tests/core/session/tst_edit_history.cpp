// SPDX-License-Identifier: GPL-3.0-or-later
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/xattr.h>
#include <unistd.h>

#include "core/document/file_document.h"
#include "platform/working_copy.h"
#include "core/search/search_engine.h"
#include "core/session/editor_session.h"
#include "support/file_helpers.h"
#include "support/test_mounts.h"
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
    // folder: where the file goes (a folder of the subject's own when empty).
    Subject(const QByteArray &content, bool onDisk, const QString &folder = {}) : m_onDisk(onDisk)
    {
        if (!onDisk) {
            m_session.adopt(std::make_unique<MemoryDocument>(content));
            m_session.markUnchanged();
            return;
        }
        m_file = (folder.isEmpty() ? m_dir.path() : folder) + QStringLiteral("/doc.bin");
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

// The CRC-32 of zlib, bit by bit: how a forger gives a changed record a checksum that holds.
quint32 plainCrc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

// A record's bytes end with the checksum of all before it and the record's size (both
// 32-bit, little-endian): the record at [start, end) of log gets a checksum that holds.
void forgeChecksum(QByteArray &log, qsizetype start, qsizetype end)
{
    const quint32 crc = plainCrc32(log.mid(start, end - start - 8));
    for (int i = 0; i < 4; ++i)
        log[end - 8 + i] = char(crc >> (8 * i));
}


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
        const qint64 headerSize = QFileInfo(other.logPath()).size(); // a log with no record yet
        QVERIFY(other.perform(paste(4, pasted.constData())));
        const QByteArray otherLog = readFile(other.logPath());
        QByteArray record = otherLog.mid(headerSize);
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

    // An Undo that is refused writes nothing at all. Typed "XYZ", undone, then "Q" typed:
    // the log, cut back to how it stood after the typing (a power cut can lose its tail),
    // says "XYZ" stands while the working copy holds "Qaa". Undo finds the first byte
    // holding neither value and leaves every byte as it was; Redo likewise.
    void refusedUndoWritesNothing()
    {
        Subject subject(QByteArray(64, 'a'), true);
        QVERIFY(subject.perform(type(0, 'X')));
        QVERIFY(subject.perform(type(1, 'Y')));
        QVERIFY(subject.perform(type(2, 'Z')));
        const qint64 afterTyping = QFileInfo(subject.logPath()).size();
        QVERIFY(subject.perform(undo()));
        QVERIFY(subject.perform(type(0, 'Q')));
        const QByteArray typed = QByteArray("Q") + QByteArray(63, 'a');
        QCOMPARE(subject.bytes(), typed);
        subject.session().release();
        QCOMPARE(::truncate(QFile::encodeName(subject.logPath()).constData(), afterTyping), 0);

        QVERIFY(subject.reopen());
        QCOMPARE(subject.bytes(), typed);
        QVERIFY(subject.session().canUndo());
        const EditorSession::Replayed undone = subject.session().undo();
        QCOMPARE(englishReason(undone.status), QStringLiteral("The bytes at offset 0 are no longer those the history holds"));
        QCOMPARE(subject.bytes(), typed);
        QCOMPARE(readFile(subject.copyPath()), typed);
        QVERIFY(subject.session().canUndo());
    }

    // The program killed while a long write reached the working copy: the record of the
    // last piece is whole in the log, but only part of its bytes (a multiple of nothing in
    // particular) reached the working copy. Every byte holds either the piece's old or its
    // new value, so Undo can prove what to write and gives back the original bytes. A byte
    // that holds neither is refused, and nothing is written.
    void partlyWrittenLastRecord_data()
    {
        QTest::addColumn<int>("reached");  // bytes of the last piece that reached the copy
        QTest::addColumn<bool>("sparse");  // the change keeps only the bytes that changed
        QTest::addColumn<bool>("foreign"); // one byte past them holds neither value
        QTest::newRow("none of it") << 0 << false << false;
        QTest::newRow("65520 bytes") << 65520 << false << false;
        QTest::newRow("all but one byte") << 256 * 1024 - 1 << false << false;
        QTest::newRow("all of it") << 256 * 1024 << false << false;
        QTest::newRow("sparse, 65520 bytes") << 65520 << true << false;
        QTest::newRow("65520 bytes and a foreign byte") << 65520 << false << true;
        QTest::newRow("sparse, 65520 bytes and a foreign byte") << 65520 << true << true;
    }
    void partlyWrittenLastRecord()
    {
        QFETCH(int, reached);
        QFETCH(bool, sparse);
        QFETCH(bool, foreign);
        constexpr qsizetype Piece = 256 * 1024;
        QByteArray content(2 * Piece + 100, '\0');
        for (qsizetype i = 0; i < content.size(); ++i)
            content[i] = char('a' + i % 23);
        QByteArray changed = content;
        for (qsizetype i = 10; i < 2 * Piece + 10; i += sparse ? 97 : 1)
            changed[i] = char(changed[i] ^ 0x20);
        Subject subject(content, true);
        QVERIFY(subject.perform(paste(10, changed.mid(10, 2 * Piece).constData()))); // two pieces
        QCOMPARE(subject.bytes() == changed, true);
        subject.session().release();
        // What the kill left: the second piece only partly written.
        QByteArray left = changed;
        const qsizetype lastPiece = 10 + Piece;
        left.replace(lastPiece + reached, Piece - reached, content.mid(lastPiece + reached, Piece - reached));
        if (foreign) {
            // On a byte the change changed: of the others, a sparse change keeps nothing.
            const qsizetype every = sparse ? 97 : 1;
            qsizetype at = lastPiece + reached + 5;
            at += (every - (at - 10) % every) % every;
            left[at] = '#';
        }
        writeFile(subject.copyPath(), left);

        QVERIFY(subject.reopen());
        const EditorSession::Replayed undone = subject.session().undo();
        if (foreign) {
            QVERIFY(!undone.status.ok());
            QCOMPARE(subject.bytes() == left, true);
            QVERIFY(subject.session().canUndo());
            return;
        }
        QVERIFY2(undone.status.ok(), qPrintable(englishReason(undone.status)));
        QCOMPARE(subject.bytes() == content, true);
        QVERIFY(!subject.session().isModified());
        QVERIFY(subject.session().redo().status.ok());
        QCOMPARE(subject.bytes() == changed, true);
    }

    // A log is taken up only with the working copy it was written for: the log of another
    // file of the same size, one of an earlier version (which tied nothing), or one beside
    // a copy that keeps no tag is refused, with the reason, and the recovered bytes stay as
    // they are with a history begun afresh, which is tied again.
    void logOfAnotherWorkingCopy_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<int>("refused");
        QTest::newRow("another file's, same size") << "other" << int(HistoryNotice::Refused::OtherDocument);
        QTest::newRow("header's size forged") << "size" << int(HistoryNotice::Refused::OtherDocument);
        QTest::newRow("earlier version") << "earlier" << int(HistoryNotice::Refused::EarlierVersion);
        QTest::newRow("copy keeps no tag") << "untied" << int(HistoryNotice::Refused::NotTied);
    }
    void logOfAnotherWorkingCopy()
    {
        QFETCH(QString, log);
        QFETCH(int, refused);
        const QByteArray theirs = QByteArray(Original).replace('a', 'A');
        Subject other(theirs, true);
        const qint64 headerSize = QFileInfo(other.logPath()).size();
        QVERIFY(other.perform(paste(0, "QQQQ")));
        const QByteArray otherLog = readFile(other.logPath());
        Subject subject(Original, true);
        QVERIFY(subject.perform(paste(0, "QQQQ")));
        QVERIFY(subject.perform(paste(10, "WW")));
        const QByteArray edited = subject.bytes();
        subject.session().release();
        QByteArray planted = readFile(subject.logPath());
        if (log == QLatin1String("other")) {
            planted = otherLog;
        } else if (log == QLatin1String("size")) {
            // The header claims another size; its own checksum made to hold.
            planted[8] = char(planted[8] + 1);
            const quint32 crc = plainCrc32(planted.left(headerSize - 8));
            for (int i = 0; i < 4; ++i)
                planted[headerSize - 8 + i] = char(crc >> (8 * i));
        } else if (log == QLatin1String("earlier")) {
            // The earlier layout: 8 bytes of magic and the size, then the same records.
            QByteArray earlier("MVXJRNL1");
            const qint64 size = Original.size();
            earlier.append(reinterpret_cast<const char *>(&size), 8);
            planted = earlier + planted.mid(headerSize);
        } else {
            QCOMPARE(::removexattr(QFile::encodeName(subject.copyPath()).constData(), "user.morvanex.history"), 0);
        }
        writeFile(subject.logPath(), planted);

        QVERIFY(subject.reopen());
        const HistoryNotice notice = subject.session().takeHistoryNotice();
        QCOMPARE(int(notice.refused), refused);
        QCOMPARE(notice.logPath, subject.logPath());
        QCOMPARE(subject.bytes(), edited);
        QVERIFY(!subject.session().canUndo());
        QVERIFY(!subject.session().undo().status.ok());
        QCOMPARE(subject.bytes(), edited);
        // The history begun afresh is this copy's own.
        QVERIFY(subject.perform(type(20, 'n')));
        QVERIFY(subject.reopen());
        QVERIFY(!subject.session().takeHistoryNotice().any());
        QVERIFY(subject.session().undo().status.ok());
        QCOMPARE(subject.bytes(), edited);
        QVERIFY(!subject.session().canUndo());
    }

    // Where the file system keeps no extended attributes (exFAT) the working copy keeps no
    // tag: the history is taken up when its last step stands in the working copy, and the
    // log of another file of the same size is refused.
    void untaggedFileSystem()
    {
        QTemporaryDir dir;
        TestMounts mounts;
        const QString folder = dir.filePath(QStringLiteral("stick"));
        if (!mounts.exfat(folder, dir.filePath(QStringLiteral("stick.img")), 32 << 20))
            QSKIP(qPrintable(mounts.error));
        {
            Subject subject(Original, true, folder);
            QVERIFY(subject.perform(paste(0, "QQQQ")));
            QVERIFY(subject.perform(paste(8, "WW")));
            QVERIFY(subject.reopen());
            QVERIFY(!subject.session().takeHistoryNotice().any());
            QVERIFY(subject.session().undo().status.ok());
            QVERIFY(subject.session().undo().status.ok());
            QCOMPARE(subject.bytes(), Original);
            QVERIFY(subject.perform(paste(4, "PP")));
            const QByteArray edited = subject.bytes();
            subject.session().release();
            // Another file's log of the same size, whose bytes are all others.
            QTemporaryDir elsewhere;
            Subject other(QByteArray(Original.size(), 'k'), true, elsewhere.path());
            QVERIFY(other.perform(paste(20, "ZZ")));
            other.session().release();
            writeFile(subject.logPath(), readFile(other.logPath()));
            QVERIFY(subject.reopen());
            QCOMPARE(int(subject.session().takeHistoryNotice().refused), int(HistoryNotice::Refused::OtherDocument));
            QVERIFY(!subject.session().canUndo());
            QCOMPARE(subject.bytes(), edited);
        }
    }

    // The program killed in the middle of an Undo or a Redo of a step of several records
    // (a Paste of three pieces): the log tells of it, the working copy holds it half done.
    // The next start finishes it and says so; a byte that holds neither value leaves the
    // bytes as they are, and says that.
    void replayCutShort_data()
    {
        QTest::addColumn<bool>("undoing");
        QTest::addColumn<int>("piecesDone"); // of three, in the order the replay writes them
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<int>("cut");
        QTest::newRow("undo, none written") << true << 0 << false << int(HistoryNotice::Cut::Finished);
        QTest::newRow("undo, one of three") << true << 1 << false << int(HistoryNotice::Cut::Finished);
        QTest::newRow("undo, two of three") << true << 2 << false << int(HistoryNotice::Cut::Finished);
        QTest::newRow("undo, all three") << true << 3 << false << int(HistoryNotice::Cut::No);
        QTest::newRow("redo, one of three") << false << 1 << false << int(HistoryNotice::Cut::Finished);
        QTest::newRow("redo, two of three") << false << 2 << false << int(HistoryNotice::Cut::Finished);
        QTest::newRow("undo, one of three, a foreign byte") << true << 1 << true << int(HistoryNotice::Cut::Left);
    }
    void replayCutShort()
    {
        QFETCH(bool, undoing);
        QFETCH(int, piecesDone);
        QFETCH(bool, foreign);
        QFETCH(int, cut);
        constexpr qsizetype Piece = 256 * 1024;
        // A byte typed first keeps the document modified when the Paste is undone (else the
        // working copy would go with the program).
        QByteArray content(1 + 3 * Piece, '\0');
        for (qsizetype i = 0; i < content.size(); ++i)
            content[i] = char('a' + i % 19);
        Subject subject(content, true);
        QVERIFY(subject.perform(type(0, '!')));
        content[0] = '!';
        QByteArray changed = content;
        for (qsizetype i = 1; i < changed.size(); ++i)
            changed[i] = char(changed[i] ^ 0x20);
        QVERIFY(subject.perform(paste(1, changed.mid(1).constData())));
        QVERIFY(subject.perform(undo()));
        if (!undoing)
            QVERIFY(subject.perform(redo()));
        const QByteArray before = undoing ? changed : content; // what the replay started from
        const QByteArray after = undoing ? content : changed;
        QCOMPARE(subject.bytes() == after, true);
        subject.session().release();
        // Undo writes the last piece first, Redo the first.
        QByteArray left = before;
        for (int k = 0; k < piecesDone; ++k) {
            const qsizetype piece = undoing ? 2 - k : k;
            left.replace(1 + piece * Piece, Piece, after.mid(1 + piece * Piece, Piece));
        }
        const qsizetype untouched = undoing ? 1 : 1 + 2 * Piece; // a piece not yet replayed
        if (foreign)
            left[untouched + 7] = '#';
        writeFile(subject.copyPath(), left);

        QVERIFY(subject.reopen());
        const HistoryNotice notice = subject.session().takeHistoryNotice();
        QCOMPARE(int(notice.cut), cut);
        QVERIFY(!notice.damaged);
        if (foreign) {
            QVERIFY(notice.cutWasUndo);
            QCOMPARE(subject.bytes() == left, true);
            return;
        }
        if (cut != int(HistoryNotice::Cut::No))
            QCOMPARE(notice.cutWasUndo, undoing);
        QCOMPARE(subject.bytes() == after, true);
        // The history goes on from there: the step can be replayed both ways.
        QVERIFY(undoing ? subject.session().redo().status.ok() : subject.session().undo().status.ok());
        QCOMPARE(subject.bytes() == before, true);
        QVERIFY(undoing ? subject.session().undo().status.ok() : subject.session().redo().status.ok());
        QCOMPARE(subject.bytes() == after, true);
        QVERIFY(subject.reopen());
        QVERIFY(!subject.session().takeHistoryNotice().any()); // settled once
    }

    // Damaged logs. A log made by a few steps (typing, a Paste, a Replace All, an Undo and
    // a Redo) is cut at every record boundary and inside every record, as a kill leaves it
    // (the working copy then holds what the records before the cut wrote), or has a bit
    // flipped or a record forged with a checksum that holds. Whatever the damage, the bytes
    // are not changed by taking the log up, every Undo from there either succeeds and gives
    // a state the user had or refuses and changes nothing, a log cut where a kill cuts is
    // taken up whole up to the cut without a word, and a damaged one is told of with how
    // many steps were kept, and left in place.
    void damagedLogs()
    {
        Subject subject(Original, true);
        const qint64 headerSize = QFileInfo(subject.logPath()).size();
        const Actions actions{type(0, 'x'), type(1, 'y'), click(), paste(6, "PPP"), replaceAll("ab", "AB"),
                              undo(), redo(), type(30, 'q')};
        QList<QByteArray> states{Original}; // every state the user had
        QList<qint64> boundaries{headerSize};
        QList<QByteArray> stateAt{Original}; // the bytes once the records up to a boundary were written
        for (const Action &a : actions) {
            QVERIFY(subject.perform(a));
            const qint64 size = QFileInfo(subject.logPath()).size();
            states.append(subject.bytes());
            if (size != boundaries.last()) {
                boundaries.append(size);
                stateAt.append(subject.bytes());
            }
        }
        subject.session().release();
        const QByteArray log = readFile(subject.logPath());
        const QByteArray final = states.last();
        // The tag the working copy keeps, given back with its bytes to the copy of each case.
        char tag[256];
        const ssize_t tagLength = ::getxattr(QFile::encodeName(subject.copyPath()).constData(), "user.morvanex.history",
                                             tag, sizeof tag);
        QVERIFY(tagLength > 0);

        struct Case {
            QString name;
            QByteArray log;
            QByteArray bytes; // the working copy
            bool killed;      // as a kill leaves it: no word, every step up to the cut kept
        };
        QList<Case> cases;
        for (qsizetype b = 0; b < boundaries.size(); ++b) {
            cases.append({QStringLiteral("cut at boundary %1").arg(b), log.left(boundaries[b]), stateAt[b], true});
            if (b + 1 < boundaries.size()) {
                const qint64 next = boundaries[b + 1];
                for (qint64 inside : {qint64(1), qint64(31), qint64(33), next - boundaries[b] - 1})
                    cases.append({QStringLiteral("cut %1 into the record after boundary %2").arg(inside).arg(b),
                                  log.left(boundaries[b] + inside), stateAt[b], true});
            }
        }
        for (qsizetype b = 0; b + 1 < boundaries.size(); ++b) {
            // The last record damaged is as a kill before its change leaves it: the working
            // copy without the change.
            const bool last = b + 2 == boundaries.size();
            for (qint64 at : {qint64(0), qint64(20), qint64(33), boundaries[b + 1] - boundaries[b] - 3}) {
                QByteArray flipped = log;
                flipped[boundaries[b] + at] = char(flipped[boundaries[b] + at] ^ 0x10);
                cases.append({QStringLiteral("bit flipped at %1 of the record after boundary %2").arg(at).arg(b),
                              flipped, last ? stateAt[b] : final, false});
            }
            // A record's bytes changed and its checksum made to hold: the log's word is taken,
            // but never over bytes that do not hold what it says.
            QByteArray forged = log;
            for (qint64 i = boundaries[b] + 32; i < boundaries[b + 1] - 8; ++i)
                forged[i] = char(forged[i] ^ 0x01);
            forgeChecksum(forged, boundaries[b], boundaries[b + 1]);
            cases.append({QStringLiteral("record after boundary %1 forged").arg(b), forged, final, false});
        }
        QByteArray header = log;
        header[3] = char(header[3] ^ 0x04);
        cases.append({QStringLiteral("header damaged"), header, final, false});

        for (const Case &c : cases) {
            subject.session().close();
            writeFile(subject.logPath(), c.log);
            writeFile(subject.copyPath(), c.bytes);
            QCOMPARE(::setxattr(QFile::encodeName(subject.copyPath()).constData(), "user.morvanex.history", tag,
                                size_t(tagLength), 0),
                     0);
            const bool recovered = subject.reopen();
            if (!recovered) {
                // Nothing was left to recover: the working copy held the file's bytes.
                QVERIFY2(c.bytes == Original, qPrintable(c.name));
                continue;
            }
            const HistoryNotice notice = subject.session().takeHistoryNotice();
            QVERIFY2(subject.bytes() == c.bytes, qPrintable(c.name));
            if (c.killed) {
                QVERIFY2(!notice.damaged && notice.refused == HistoryNotice::Refused::No, qPrintable(c.name));
            } else {
                QVERIFY2(notice.damaged || notice.refused != HistoryNotice::Refused::No
                             || c.name.contains(QLatin1String("forged")),
                         qPrintable(c.name));
                QVERIFY2(notice.stepsKept <= notice.stepsFound, qPrintable(c.name));
                if (notice.damaged && notice.damagedAt > headerSize && notice.damagedAt < boundaries[boundaries.size() - 2])
                    QVERIFY2(readFile(subject.logPath()).size() >= c.log.size(), qPrintable(c.name)); // nothing cut away
            }
            for (int n = 0; subject.session().canUndo() && n < 20; ++n) {
                const QByteArray before = subject.bytes();
                const EditorSession::Replayed undone = subject.session().undo();
                if (!undone.status.ok()) {
                    QVERIFY2(subject.bytes() == before, qPrintable(c.name));
                    break;
                }
                QVERIFY2(states.contains(subject.bytes()), qPrintable(c.name + QStringLiteral(": ") + QString::fromLatin1(subject.bytes())));
            }
            if (c.killed)
                QVERIFY2(subject.bytes() == Original, qPrintable(c.name + QStringLiteral(": ") + QString::fromLatin1(subject.bytes())));
        }
    }

    // One bit flipped in the first record of a log of four steps: the records after it are
    // whole and stay in the log. The step right after the damage may have begun inside it
    // and goes; the two after that are kept and undo one by one, and the user is told that
    // 2 of the 4 steps were kept. What is typed next follows them, and survives again.
    void damagedFirstRecordKeepsTheStepsAfterIt()
    {
        Subject subject(Original, true);
        const qint64 headerSize = QFileInfo(subject.logPath()).size();
        QVERIFY(subject.perform(type(0, 'x')));
        QVERIFY(subject.perform(click()));
        QVERIFY(subject.perform(type(5, 'y')));
        QVERIFY(subject.perform(click()));
        QVERIFY(subject.perform(type(9, 'z')));
        const QByteArray twoSteps = subject.bytes();
        QVERIFY(subject.perform(paste(12, "PP")));
        const QByteArray threeSteps = subject.bytes();
        QVERIFY(subject.perform(type(20, 'w')));
        const QByteArray edited = subject.bytes();
        subject.session().release();
        QByteArray log = readFile(subject.logPath());
        log[headerSize + 33] = char(log[headerSize + 33] ^ 0x04); // the byte typed first
        writeFile(subject.logPath(), log);

        QVERIFY(subject.reopen());
        const HistoryNotice notice = subject.session().takeHistoryNotice();
        QVERIFY(notice.damaged);
        QCOMPARE(notice.damagedAt, headerSize);
        QCOMPARE(notice.stepsFound, qint64(5));
        QCOMPARE(notice.stepsKept, qint64(3));
        QCOMPARE(readFile(subject.logPath()), log); // nothing was cut away
        QCOMPARE(subject.bytes(), edited);
        QVERIFY(subject.session().undo().status.ok());
        QCOMPARE(subject.bytes(), threeSteps);
        QVERIFY(subject.session().undo().status.ok());
        QCOMPARE(subject.bytes(), twoSteps);
        QVERIFY(subject.session().undo().status.ok());
        QCOMPARE(subject.bytes(), QByteArray("x1234y6789abcdef-ab-ab-ab-xyzxyz"));
        QVERIFY(!subject.session().canUndo());
        QVERIFY(subject.session().redo().status.ok());
        QVERIFY(subject.perform(type(25, 'v')));
        QVERIFY(subject.reopen());
        QCOMPARE(subject.session().takeHistoryNotice().stepsKept, qint64(2));
        QVERIFY(subject.session().undo().status.ok());
        QVERIFY(subject.session().undo().status.ok());
        QCOMPARE(subject.bytes(), QByteArray("x1234y6789abcdef-ab-ab-ab-xyzxyz"));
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
