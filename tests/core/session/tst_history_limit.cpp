// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include "core/document/file_document.h"
#include "core/inplace/inplace_document.h"
#include "core/session/editor_session.h"
#include "support/english_reason.h"
#include "support/file_helpers.h"

namespace {

QByteArray contentOf(const EditorSession &session)
{
    QByteArray bytes(session.size(), '\0');
    const ReadResult got = session.document()->read(0, bytes.data(), bytes.size());
    return got.ok() && got.count == bytes.size() ? bytes : QByteArray("<unreadable>");
}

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
        QRandomGenerator random(21);
        QByteArray bytes(1 << 16, '\0');
        for (char &c : bytes)
            c = char('a' + random.bounded(26));
        writeFile(file, bytes);
        EditorSession session;
        session.adopt(openDocument(file, inPlace, false));
        QList<QByteArray> states{bytes};
        constexpr int Steps = 260;
        constexpr qint64 Length = 200;
        for (int k = 1; k <= Steps; ++k) {
            const qint64 at = random.bounded(int(bytes.size() - Length));
            QByteArray change(Length, '\0');
            for (char &c : change)
                c = char('A' + random.bounded(26));
            session.endStep();
            QVERIFY(session.write(at, change).ok());
            bytes.replace(at, Length, change);
            states << bytes;
            if (k % 20 == 0 || k == Steps)
                QVERIFY(session.save({}).ok());
        }
        // Each step's record holds its bytes before and after: 100 of them and a little more.
        const QString log = session.document()->historyPath();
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
        QCOMPARE(contentOf(session), bytes);
        for (int k = 1; k <= 101; ++k) {
            QVERIFY2(session.canUndo(), qPrintable(QStringLiteral("undo %1").arg(k)));
            QVERIFY(session.undo().status.ok());
            QCOMPARE(contentOf(session), states[states.size() - 1 - k]);
        }
        QVERIFY(!session.canUndo()); // the steps before went with the limit
        for (int k = 0; k < 101; ++k)
            QVERIFY(session.redo().status.ok());
        QCOMPARE(contentOf(session), bytes);
        session.close();
    }
};

QTEST_GUILESS_MAIN(TestHistoryLimit)
#include "tst_history_limit.moc"
