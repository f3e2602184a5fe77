// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include "core/document/file_document.h"
#include "core/inspector/view_settings.h"
#include "core/inplace/inplace_document.h"
#include "core/session/editor_session.h"
#include "support/byte_reading.h"
#include "support/english_reason.h"
#include "support/file_helpers.h"

namespace {

// Drives an EditorSession over real files in a temporary directory and checks how many undo steps
// remain after Saves. The undo tests keep their own list of expected contents, one entry per edit,
// and compare the document with it after each undo. openDocument supplies the document, either in
// place with a journal or through a working copy, and hands its ownership to the caller, which
// passes it to the session. The first test also releases the document and adopts it again to
// imitate a crash; the last one checks only how the limit is read from the settings file.
std::unique_ptr<Document> openDocument(const QString &file, bool inPlace, bool recover)
{
    if (inPlace) {
        InPlaceDocument::Opened made = InPlaceDocument::open(file, InPlaceDocument::journalPathOf(file));
        if (!made)
            qFatal("cannot open in place: %s", qPrintable(englishReason(made.status)));
        return std::move(made.object);
    }
    const QString copy = FileDocument::workingCopyPathOf(file);
    FileDocument::Opened made = recover ? FileDocument::recover(file, copy) : FileDocument::open(file, copy, {}, nullptr);
    if (!made)
        qFatal("cannot open: %s", qPrintable(englishReason(made.status)));
    return std::move(made.object);
}

} // namespace

// The history stays bounded across Saves: past the limit (100 steps) the oldest steps go,
// so that the log holds no more than those steps; the last 100 can still be undone and
// redone, exactly, before and after a crash.
class TestHistoryLimit : public QObject
{
    Q_OBJECT

private slots:
    void lastStepsKeptPastTheLimit_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("working copy") << false;
        QTest::newRow("in place") << true;
    }
    void lastStepsKeptPastTheLimit()
    {
        QFETCH(bool, inPlace);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("doc.bin"));
        // The fixed seed makes each run edit the same offsets with the same bytes, so a failure
        // can be repeated.
        QRandomGenerator random(21);
        QByteArray bytes(1 << 16, '\0');
        for (char &c : bytes)
            c = char('a' + random.bounded(26));
        writeFile(file, bytes);
        EditorSession session;
        session.adopt(openDocument(file, inPlace, false));
        // states[n] is the content after n steps, with states[0] the file as first written; the
        // undo loop below indexes it from the end.
        QList<QByteArray> states{bytes};
        constexpr int Steps = 260;
        constexpr qint64 Length = 200;
        for (int k = 1; k <= Steps; ++k) {
            // bounded() excludes its upper end, so the edit stays inside the file: at is 65335 at
            // most, and 65335 + 200 = 65535.
            const qint64 at = random.bounded(int(bytes.size() - Length));
            QByteArray change(Length, '\0');
            for (char &c : change)
                c = char('A' + random.bounded(26));
            // Closes the step before, so that this write counts as an undo step of its own; the
            // number of undos expected below relies on one step per write.
            session.endStep();
            QVERIFY(session.write(at, change).ok());
            bytes.replace(at, Length, change);
            states << bytes;
            // The second condition keeps a Save at the end even for a Steps that is no multiple of
            // 20; the checks of the log and the file below need one.
            if (k % 20 == 0 || k == Steps)
                QVERIFY(session.save({}).ok());
        }
        // Each step's record holds its bytes before and after: 100 of them and a little more.
        const QString log = session.document()->historyPath();
        // The bound is 100 * (2 * 200 + 64) + 4096 = 50496 bytes. All 260 steps would take 260 *
        // 400 = 104000 bytes for their data alone, so a log that was not trimmed fails here.
        QVERIFY2(QFileInfo(log).size() <= 100 * (2 * Length + 64) + 4096,
                 qPrintable(QString::number(QFileInfo(log).size())));
        QCOMPARE(readFile(file), bytes);

        // One more edit, then the crash: the history is taken up from the bounded log.
        session.endStep();
        QVERIFY(session.write(0, QByteArray("crash")).ok());
        bytes.replace(0, 5, "crash");
        states << bytes;
        session.release();
        session.adopt(openDocument(file, inPlace, true));
        QCOMPARE(readAllBytes(*session.document()), bytes);
        // 101 steps and not 100: the last Save kept 100, and the edit after it came without a Save
        // to trim the log. states has 262 entries, so k = 1 compares with states[260] and k = 101
        // with states[160].
        for (int k = 1; k <= 101; ++k) {
            QVERIFY2(session.canUndo(), qPrintable(QStringLiteral("undo %1").arg(k)));
            QVERIFY(session.undo().status.ok());
            QCOMPARE(readAllBytes(*session.document()), states[states.size() - 1 - k]);
        }
        QVERIFY(!session.canUndo()); // the steps before went with the limit
        for (int k = 0; k < 101; ++k)
            QVERIFY(session.redo().status.ok());
        QCOMPARE(readAllBytes(*session.document()), bytes);
        session.close();
    }

    // The limit the user set in the view settings: a Save keeps that many steps.
    void limitTheUserSets()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("morvanex-view.ini")), "[history]\nsteps=3\n");
        const ViewSettings settings(dir.path());
        const QString file = dir.filePath(QStringLiteral("doc.bin"));
        QByteArray bytes(4096, 'a');
        writeFile(file, bytes);
        EditorSession session;
        session.setHistoryLimit({settings.historySteps(), settings.historyBytes()});
        session.adopt(openDocument(file, false, false));
        QList<QByteArray> states{bytes};
        for (int k = 0; k < 10; ++k) {
            session.endStep();
            // The writes at 0, 10, 20 and so on up to 90 do not touch one another, so each undo
            // changes one spot of 4 bytes.
            QVERIFY(session.write(k * 10, QByteArray(4, char('A' + k))).ok());
            bytes.replace(k * 10, 4, QByteArray(4, char('A' + k)));
            states << bytes;
        }
        QVERIFY(session.save({}).ok());
        // states has 11 entries, so the three undos are compared with states[9], states[8] and
        // states[7].
        for (int k = 1; k <= 3; ++k) {
            QVERIFY2(session.canUndo(), qPrintable(QStringLiteral("undo %1").arg(k)));
            QVERIFY(session.undo().status.ok());
            QCOMPARE(readAllBytes(*session.document()), states[states.size() - 1 - k]);
        }
        QVERIFY(!session.canUndo());
        session.close();
    }

    void limitRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<qint64>("steps");
        QTest::addColumn<qint64>("bytes");
        const qint64 GiB = qint64(1) << 30;
        QTest::newRow("nothing set") << QByteArray() << qint64(100) << GiB;
        QTest::newRow("both set") << QByteArray("[history]\nsteps=20\nmegabytes=64\n") << qint64(20) << (qint64(64) << 20);
        // Zero is not taken as "keep nothing" or "no limit": the default of 100 stands.
        QTest::newRow("no steps at all") << QByteArray("[history]\nsteps=0\n") << qint64(100) << GiB;
        QTest::newRow("not numbers") << QByteArray("[history]\nsteps=many\nmegabytes=-5\n") << qint64(100) << GiB;
        // 2000000000 * 2^20 is about 2.1 * 10^15 bytes, above a pebibyte (2^50, about 1.1 *
        // 10^15). It would fit a qint64, yet the default is expected.
        QTest::newRow("beyond a pebibyte") << QByteArray("[history]\nmegabytes=2000000000\n") << qint64(100) << GiB;
    }
    // What the view settings say of the limit: the user's numbers where they are sound,
    // the defaults elsewhere.
    void limitRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(qint64, steps);
        QFETCH(qint64, bytes);
        QTemporaryDir dir;
        // The row with nothing set writes no file, so it tests a directory without settings.
        if (!file.isEmpty())
            writeFile(dir.filePath(QStringLiteral("morvanex-view.ini")), file);
        const ViewSettings settings(dir.path());
        QCOMPARE(settings.historySteps(), steps);
        QCOMPARE(settings.historyBytes(), bytes);
    }
};

QTEST_GUILESS_MAIN(TestHistoryLimit)
#include "tst_history_limit.moc"
