// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/search/file_search.h"

#include <algorithm>

#include "platform/user_services.h"
#include "view/long_run.h"
#include "core/search/pattern_entry.h"
#include "features/search/search_host.h"
#include "core/session/editor_session.h"
#include "core/session/page_view.h"
#include "core/session/reporter.h"

namespace FileSearch {

namespace {

// A file whose working copy is still being made is waited for first.
bool hasFile(SearchHost &host)
{
    return host.session().isFile() && host.session().awaitComplete() && host.session().isFile();
}

// The bytes a rescue map says were not read from the disk that a find from start went
// through: up to the end of its match, around the document where it wrapped, all of it
// when nothing was found.
qint64 unreadSearched(const EditorSession &session, qint64 size, qint64 start, qint64 found, qint64 length,
                      SearchEngine::Direction direction)
{
    const ByteMarks &marks = session.marks();
    if (found < 0)
        return marks.unreadBytes(0, size);
    if (direction == SearchEngine::Direction::Forward) {
        const qint64 end = std::min(size, found + length);
        return end >= start ? marks.unreadBytes(start, end - start)
                            : marks.unreadBytes(start, size - start) + marks.unreadBytes(0, end);
    }
    return found <= start ? marks.unreadBytes(found, start - found)
                          : marks.unreadBytes(0, start) + marks.unreadBytes(found, size - found);
}

} // namespace

void reportNotFound(const Reporter &reporter, const Texts &texts, const QString &echo, const QByteArray &bytes,
                    const QByteArray &mask, const QString &note)
{
    QString text = reporter.text(texts.cannotFind) + PatternEntry::shownPattern(echo, bytes, mask);
    if (!note.isEmpty())
        text += QStringLiteral("\r") + note;
    reporter.services().message(text,
                                reporter.text(texts.findCaption), UserServices::Icon::Information,
                                UserServices::Buttons::Ok, UserServices::Answer::Ok);
}

void showMatch(SearchHost &host, qint64 offset, qint64 length)
{
    host.pageView().showBytes(offset, length);
}

Outcome find(SearchHost &host, const SearchPattern &pattern, const QString &echo,
             SearchEngine::Direction direction, const Texts &texts)
{
    if (!hasFile(host))
        return Outcome::NotFound;
    const Document &document = *host.session().document();
    SearchEngine::Result result;
    const qint64 start = host.pageView().searchStart();
    {
        LongRun run(host.progressWindow(), host.ownerWindow(), host.reporter().text(texts.searching),
                    texts.progressDelay);
        SearchEngine::Options options;
        options.progress = run.progress();
        options.nextData = document.scanDataFinder();
        result = SearchEngine::find(document.scanReader(), document.scanSize(), start, pattern, direction, options);
    }
    if (result.cancelled)
        return Outcome::Cancelled;
    if (result.failed()) {
        host.reporter().failure(Reporter::Action::Read, document.path(), result.status);
        return Outcome::Failed;
    }
    const qint64 unread =
        unreadSearched(host.session(), document.scanSize(), start, result.offset, pattern.length, direction);
    if (result.offset < 0) {
        reportNotFound(host.reporter(), texts, echo, pattern.data, pattern.mask, host.reporter().unreadNote(unread));
        return Outcome::NotFound;
    }
    showMatch(host, result.offset, pattern.length);
    host.reporter().tellUnread(unread, host.reporter().text(texts.findCaption));
    return Outcome::Found;
}

void replaceAll(SearchHost &host, const SearchPattern &pattern, const QByteArray &replacement,
                const ReplaceTexts &texts)
{
    if (!hasFile(host))
        return;
    EditorSession &session = host.session();
    const Document &document = *session.document();
    SearchEngine::ReplaceResult result;
    {
        const EditStep step(session); // however many occurrences, one Undo takes them back
        LongRun run(host.progressWindow(), host.ownerWindow(), host.reporter().text(texts.searching),
                    texts.progressDelay);
        SearchEngine::Options options;
        options.progress = run.progress();
        options.nextData = document.scanDataFinder();
        const SearchEngine::ChunkWriter write = [&session](qint64 offset, const char *data, qint64 length) {
            return session.write(offset, data, length);
        };
        result = SearchEngine::replaceAll(document.scanReader(), write, document.scanSize(), pattern,
                                          replacement, options);
    }
    if (result.failed()) {
        host.reporter().failure(result.failedWriting ? Reporter::Action::Write : Reporter::Action::Read,
                                document.path(), result.status);
    }
    // A run a failure stopped after it had replaced some says so: the count is of those
    // alone, and the occurrences after them are as they were.
    QString replaced = QString::number(result.count) + host.reporter().text(texts.replacedCount);
    if (result.failed() && result.count > 0)
        replaced += QStringLiteral("\r") + host.reporter().text("Form3.endedEarlyText");
    host.reporter().services().message(replaced,
                                       host.reporter().text(texts.replaceCaption), UserServices::Icon::Information,
                                       UserServices::Buttons::Ok, UserServices::Answer::Ok);
    // A run that ended normally marks the document modified even when it found nothing;
    // a failed or cancelled one only when it wrote.
    if (result.wrote || (!result.failed() && !result.cancelled))
        session.markModified();
}

void replaceAtCaret(SearchHost &host, const QByteArray &replacement, const QByteArray &mask)
{
    EditorSession &session = host.session();
    if (!session.awaitComplete())
        return;
    const Document *document = session.document();
    if (!document || document->isReadOnly())
        return;
    // The match lies inside the document; only what the caret still leaves room for is
    // written, should the caret have moved since.
    const qint64 caret = host.pageView().viewState().caretOffset;
    const qint64 length = std::clamp<qint64>(document->size() - caret, 0, replacement.size());
    QByteArray bytes = replacement.left(length);
    if (!mask.isEmpty()) {
        QByteArray held(length, Qt::Uninitialized);
        const ReadResult read = document->read(caret, held.data(), length);
        if (!read.ok()) {
            host.reporter().failure(Reporter::Action::Read, document->path(), read.status);
            return;
        }
        for (qint64 k = 0; k < length && k < mask.size(); ++k) {
            const uchar keep = uchar(mask[k]);
            bytes[k] = char((uchar(held[k]) & ~keep) | (uchar(bytes[k]) & keep));
        }
    }
    const IoStatus written = session.write(caret, bytes.constData(), length); // the page follows
    if (!written.ok())
        host.reporter().failure(Reporter::Action::Write, document->path(), written);
}

} // namespace FileSearch
