// SPDX-License-Identifier: GPL-3.0-or-later
#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <memory>

#include "core/session/editor_session.h"
#include "support/memory_document.h"
#include "support/english_reason.h"

namespace {

// One write through the session, and whether it must succeed.
struct Write {
    qint64 offset = 0;
    QByteArray bytes;
    bool ok = true;
};
using Writes = QList<Write>;

enum class Open { Nothing, File, Device };

const QByteArray Content("abcdefgh");

} // namespace

Q_DECLARE_METATYPE(Writes)
Q_DECLARE_METATYPE(Open)

// The editor session over a document in memory: what a write, adopting, closing, saving and
// releasing a document leave in its bytes and its modified marker, and what the listeners
// are told.
class TestEditorSession : public QObject
{
    Q_OBJECT
private:
    // Opens a document of that kind in the session (none for Open::Nothing) and gives the
    // session that modified marker.
    static MemoryDocument *open(EditorSession &session, Open kind, const QByteArray &marker = {},
                                const QByteArray &content = Content)
    {
        MemoryDocument *document = nullptr;
        if (kind != Open::Nothing) {
            auto opened = std::make_unique<MemoryDocument>(
                content, kind == Open::File ? Document::Kind::File : Document::Kind::Device);
            document = opened.get();
            session.adopt(std::move(opened));
        }
        session.setModifiedMarker(marker);
        return document;
    }

    static QByteArray bytesOf(const EditorSession &session)
    {
        const auto *document = session.documentAs<MemoryDocument>();
        return document ? document->bytes : QByteArray("<nothing open>");
    }

private slots:
    // A write that succeeds marks the document modified and tells the listeners which
    // bytes changed; the marker's listeners hear of the flip once, not of every write. A
    // write that fails changes no byte and no marker, and nobody hears of it.
    void write_data()
    {
        QTest::addColumn<Open>("open");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<qint64>("failWriteAt");
        QTest::addColumn<QByteArray>("marker");
        QTest::addColumn<Writes>("writes");
        QTest::addColumn<QByteArray>("after");
        const QByteArray none, unchanged("kurgjo"), modified("undryshu");
        auto row = [](const char *name, Open open, bool readOnly, qint64 failWriteAt, const QByteArray &marker,
                      const Writes &writes, const QByteArray &after) {
            QTest::newRow(name) << open << readOnly << failWriteAt << marker << writes << after;
        };
        row("one byte of a new document", Open::File, false, -1, none, {{2, "X"}}, "abXdefgh");
        row("three writes, one flip", Open::File, false, -1, unchanged, {{0, "12"}, {6, "78"}, {3, "Z"}}, "12cZef78");
        row("the whole document", Open::File, false, -1, unchanged, {{0, "ABCDEFGH"}}, "ABCDEFGH");
        row("the last byte of a modified document", Open::File, false, -1, modified, {{7, "H"}}, "abcdefgH");
        row("a device's sector", Open::Device, false, -1, unchanged, {{4, "zz"}}, "abcdzzgh");
        row("read-only", Open::Device, true, -1, unchanged, {{0, "X", false}}, Content);
        row("across the end", Open::File, false, -1, unchanged, {{7, "XY", false}}, Content);
        row("at the end", Open::File, false, -1, unchanged, {{8, "X", false}}, Content);
        row("before the start", Open::File, false, -1, unchanged, {{-1, "XY", false}}, Content);
        row("the disk is full", Open::File, false, 5, unchanged, {{4, "XY", false}}, Content);
        row("a failure between two writes", Open::File, false, 5, unchanged,
            {{0, "X"}, {4, "XY", false}, {6, "Z"}}, "XbcdefZh");
        row("nothing open", Open::Nothing, false, -1, unchanged, {{0, "X", false}}, "<nothing open>");
    }
    void write()
    {
        QFETCH(Open, open);
        QFETCH(bool, readOnly);
        QFETCH(qint64, failWriteAt);
        QFETCH(QByteArray, marker);
        QFETCH(Writes, writes);
        QFETCH(QByteArray, after);
        EditorSession session;
        if (MemoryDocument *document = this->open(session, open, marker)) {
            document->readOnly = readOnly;
            document->failWriteAt = failWriteAt;
        }
        QSignalSpy changes(&session, &EditorSession::bytesChanged);
        QSignalSpy flips(&session, &EditorSession::modifiedChanged);

        QList<QList<QVariant>> expectedChanges;
        for (const Write &w : writes) {
            const IoStatus status = session.write(w.offset, w.bytes);
            QCOMPARE(status.ok(), w.ok);
            if (w.ok)
                expectedChanges.append({w.offset, qint64(w.bytes.size())});
            else
                QVERIFY2(!englishReason(status).isEmpty(), "a failure says why");
        }
        QCOMPARE(bytesOf(session), after);
        QCOMPARE(QList<QList<QVariant>>(changes), expectedChanges);
        const bool wrote = !expectedChanges.isEmpty();
        QCOMPARE(session.modifiedMarker(), wrote ? QByteArray("undryshu") : marker);
        QCOMPARE(session.state().isModified(), wrote || marker == "undryshu");
        if (wrote && marker != "undryshu") {
            QCOMPARE(flips.count(), 1);
            QCOMPARE(flips.first().first().toBool(), true);
        } else {
            QCOMPARE(flips.count(), 0);
        }
    }

    // The writes of one step (Replace All, Paste) are told once, as the span from the first
    // to the last byte they changed, when the step ends; so is the Undo or the Redo of the
    // step. A write outside a step is told at once.
    void stepToldOnce()
    {
        EditorSession session;
        open(session, Open::File, "kurgjo", "abcdefghij");
        QSignalSpy changes(&session, &EditorSession::bytesChanged);
        using Changes = QList<QList<QVariant>>;
        {
            const EditStep step(session);
            QVERIFY(session.write(6, QByteArray("GH")).ok());
            QVERIFY(session.write(1, QByteArray("B")).ok());
            QVERIFY(!session.write(9, QByteArray("JK")).ok()); // past the end: changes nothing
            QVERIFY(session.write(3, QByteArray("D")).ok());
            QCOMPARE(changes.count(), 0);
        }
        QCOMPARE(bytesOf(session), QByteArray("aBcDefGHij"));
        QCOMPARE(Changes(changes), (Changes{{qint64(1), qint64(7)}}));

        changes.clear();
        QVERIFY(session.undo().status.ok());
        QCOMPARE(bytesOf(session), QByteArray("abcdefghij"));
        QCOMPARE(Changes(changes), (Changes{{qint64(1), qint64(7)}}));

        changes.clear();
        QVERIFY(session.redo().status.ok());
        QCOMPARE(bytesOf(session), QByteArray("aBcDefGHij"));
        QCOMPARE(Changes(changes), (Changes{{qint64(1), qint64(7)}}));

        changes.clear();
        {
            const EditStep nothing(session); // a step that writes nothing tells nothing
        }
        QVERIFY(session.write(9, QByteArray("J")).ok());
        QCOMPARE(Changes(changes), (Changes{{qint64(9), qint64(1)}}));
    }

    // Another document closes the one open before and takes its place; the listeners hear
    // of each change of document.
    void adoptAndClose()
    {
        EditorSession session;
        QSignalSpy changed(&session, &EditorSession::documentChanged);
        const auto first = open(session, Open::File, {}, "first")->journal;
        QCOMPARE(changed.count(), 1);
        QCOMPARE(first->closes, 0);
        QVERIFY(session.write(0, QByteArray("F")).ok());

        auto device = std::make_unique<MemoryDocument>("second", Document::Kind::Device);
        const auto second = device->journal;
        session.adopt(std::move(device));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(first->closes, 1);
        QVERIFY(first->destroyed);
        QCOMPARE(second->closes, 0);
        QCOMPARE(bytesOf(session), QByteArray("second"));
        QCOMPARE(session.state().size(), qint64(6));
        // Whoever opens the document says what its marker is; adopting keeps it.
        QCOMPARE(session.modifiedMarker(), QByteArray("undryshu"));

        session.close();
        QCOMPARE(changed.count(), 3);
        QCOMPARE(second->closes, 1);
        QVERIFY(second->destroyed);
        QVERIFY(!session.isOpen());
        QCOMPARE(session.state().size(), qint64(0));
        QVERIFY(!session.write(0, QByteArray("x")).ok());
        session.close(); // nothing open: nothing to tell
        QCOMPARE(changed.count(), 3);
    }

    // The kind marker is the document's kind, whatever the modified marker says, and empty
    // once nothing is open.
    void kind_data()
    {
        QTest::addColumn<Open>("open");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QByteArray>("marker");
        QTest::addColumn<QByteArray>("kind");
        QTest::newRow("file") << Open::File << false << QByteArray() << QByteArray("file");
        QTest::newRow("modified file") << Open::File << false << QByteArray("undryshu") << QByteArray("file");
        QTest::newRow("device") << Open::Device << false << QByteArray("kurgjo") << QByteArray("device");
        QTest::newRow("read-only device") << Open::Device << true << QByteArray() << QByteArray("device");
        QTest::newRow("nothing, marked modified") << Open::Nothing << false << QByteArray("undryshu") << QByteArray();
    }
    void kind()
    {
        QFETCH(Open, open);
        QFETCH(bool, readOnly);
        QFETCH(QByteArray, marker);
        QFETCH(QByteArray, kind);
        EditorSession session;
        MemoryDocument *document = this->open(session, open, marker);
        if (document)
            document->readOnly = readOnly;
        const DocumentState state = session.state();
        QCOMPARE(state.kind, kind);
        QCOMPARE(state.isFile(), kind == "file");
        QCOMPARE(state.isDevice(), kind == "device");
        QCOMPARE(state.isOpen(), open != Open::Nothing);
        QCOMPARE(state.document, static_cast<const Document *>(document));
        QCOMPARE(state.modified, marker);
        QCOMPARE(session.isReadOnly(), readOnly);
        session.close();
        QCOMPARE(session.state().kind, QByteArray());
        QCOMPARE(session.state().modified, marker);
    }

    // Save marks the document unchanged only when it succeeded.
    void save_data()
    {
        QTest::addColumn<Open>("open");
        QTest::addColumn<QByteArray>("marker");
        QTest::addColumn<int>("failure"); // errno of a failing Save; 0 when it succeeds
        QTest::addColumn<bool>("cancel"); // the progress callback cancels
        QTest::addColumn<QByteArray>("after");
        const QByteArray none, unchanged("kurgjo"), modified("undryshu");
        QTest::newRow("saved") << Open::File << modified << 0 << false << unchanged;
        QTest::newRow("device sector saved") << Open::Device << modified << 0 << false << unchanged;
        QTest::newRow("never modified") << Open::File << none << 0 << false << unchanged;
        QTest::newRow("failed") << Open::File << modified << EIO << false << modified;
        QTest::newRow("disk full") << Open::Device << modified << ENOSPC << false << modified;
        QTest::newRow("cancelled") << Open::File << modified << 0 << true << modified;
        QTest::newRow("nothing open") << Open::Nothing << modified << 0 << false << modified;
    }
    void save()
    {
        QFETCH(Open, open);
        QFETCH(QByteArray, marker);
        QFETCH(int, failure);
        QFETCH(bool, cancel);
        QFETCH(QByteArray, after);
        EditorSession session;
        MemoryDocument *document = this->open(session, open, marker);
        if (document && failure)
            document->saveFailure = IoStatus::fromErrno(failure);
        const auto journal = document ? document->journal : nullptr;
        QSignalSpy flips(&session, &EditorSession::modifiedChanged);
        int progressCalls = 0;
        const SaveResult result = session.save([&](qint64, qint64) {
            ++progressCalls;
            return !cancel;
        });
        const bool saved = open != Open::Nothing && !failure && !cancel;
        QCOMPARE(result.ok(), saved);
        QCOMPARE(result.cancelled(), cancel);
        QCOMPARE(!englishReason(result.status).isEmpty(), !saved); // a cancel, too, says what stopped it
        QCOMPARE(session.modifiedMarker(), after);
        QCOMPARE(flips.count(), marker == "undryshu" && saved ? 1 : 0);
        if (journal) {
            QCOMPARE(journal->saves, 1);
            QCOMPARE(progressCalls, 1); // the caller's progress reaches the document
            QCOMPARE(journal->closes, 0);
        }
    }

    // As the program ends: a document without unsaved changes is closed (a file's working
    // copy goes); one with changes is not, so that its working copy stays to be recovered.
    void release_data()
    {
        QTest::addColumn<QByteArray>("marker");
        QTest::addColumn<bool>("bySessionEnd"); // the session is destroyed instead
        QTest::addColumn<int>("closes");
        QTest::newRow("modified") << QByteArray("undryshu") << false << 0;
        QTest::newRow("saved") << QByteArray("kurgjo") << false << 1;
        QTest::newRow("never modified") << QByteArray() << false << 1;
        QTest::newRow("modified, session ends") << QByteArray("undryshu") << true << 0;
        QTest::newRow("saved, session ends") << QByteArray("kurgjo") << true << 1;
    }
    void release()
    {
        QFETCH(QByteArray, marker);
        QFETCH(bool, bySessionEnd);
        QFETCH(int, closes);
        auto session = std::make_unique<EditorSession>();
        const auto journal = open(*session, Open::File, marker)->journal;
        if (bySessionEnd) {
            session.reset();
        } else {
            session->release();
            QVERIFY(!session->isOpen());
        }
        QCOMPARE(journal->closes, closes);
        QVERIFY(journal->destroyed);
    }
};

QTEST_GUILESS_MAIN(TestEditorSession)
#include "tst_editor_session.moc"
