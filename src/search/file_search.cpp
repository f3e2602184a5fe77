/*
 * Runs searches and replacements on the open document and shows their outcome through the main
 * window. A search or a replace-all hands SearchEngine the document's reader and a LongRun's
 * progress callback, then turns the result into a selection, a message or a failure report.
 * Replacing at the caret writes straight to the document without the engine. No state is kept here
 * between calls: document, caret and search start are read from the main window each time.
 */
#include "search/file_search.h"

#include <algorithm>

#include "app/tform1.h"
#include "platform/user_services.h"
#include "search/long_run.h"

namespace FileSearch {

namespace {

// Both parts are needed, since callers dereference the document pointer as soon as this returns
// true.
bool hasFile(const TForm1 &main)
{
    return main.documentState().isFile() && main.documentState().document;
}

} // namespace

void reportNotFound(UserServices &services, const Texts &texts, const QString &echo)
{
    services.message(texts.cannotFind + echo, texts.findCaption, UserServices::Icon::Information,
                     UserServices::Buttons::Ok, UserServices::Answer::Ok);
}

void showMatch(TForm1 &main, qint64 offset, qint64 length)
{
    // A width of zero or less shows nothing, which also keeps the division below from dividing by
    // zero.
    const int w = main.viewState().bytesPerRow;
    if (w <= 0)
        return;
    // The byte offset becomes a row: at 16 bytes per row, offset 1000 gives row 62, capped at the
    // scroll maximum.
    main.showSelected(std::min(offset / w, main.scrollMaximum()), offset, length);
}

Outcome find(TForm1 &main, const SearchPattern &pattern, const QString &echo,
             SearchEngine::Direction direction, const Texts &texts)
{
    // Without a file the outcome is NotFound but no message appears, unlike a search without a
    // match.
    if (!hasFile(main))
        return Outcome::NotFound;
    const Document &document = *main.documentState().document;
    SearchEngine::Result result;
    {
        // The inner block ends the LongRun before any message or report below; result is declared
        // outside it to outlive it.
        LongRun run(main.progressWindow(), &main, texts.searching, texts.progressDelay);
        SearchEngine::Options options;
        options.progress = run.progress();
        options.nextData = document.scanDataFinder();
        result = SearchEngine::find(document.scanReader(), document.scanSize(), main.searchStart(), pattern,
                                    direction, options);
    }
    // Tested before the offset, so that a cancelled search is not announced as text not found.
    if (result.cancelled)
        return Outcome::Cancelled;
    if (result.failed()) {
        main.reportIoFailure(TForm1::IoAction::Read, document.path(), result.status);
        return Outcome::Failed;
    }
    if (result.offset < 0) {
        reportNotFound(main.services(), texts, echo);
        return Outcome::NotFound;
    }
    showMatch(main, result.offset, pattern.length);
    return Outcome::Found;
}

void replaceAll(TForm1 &main, const SearchPattern &pattern, const QByteArray &replacement,
                const ReplaceTexts &texts)
{
    if (!hasFile(main))
        return;
    Document &document = *main.documentState().document;
    SearchEngine::ReplaceResult result;
    {
        LongRun run(main.progressWindow(), &main, texts.searching, texts.progressDelay);
        SearchEngine::Options options;
        options.progress = run.progress();
        options.nextData = document.scanDataFinder();
        const SearchEngine::ChunkWriter write = [&document](qint64 offset, const char *data, qint64 length) {
            return document.write(offset, data, length);
        };
        result = SearchEngine::replaceAll(document.scanReader(), write, document.scanSize(), pattern,
                                          replacement, options);
    }
    // A failure does not return here: the count message still follows, as it does after a cancel.
    if (result.failed()) {
        main.reportIoFailure(result.failedWriting ? TForm1::IoAction::Write : TForm1::IoAction::Read,
                             document.path(), result.status);
    }
    main.services().message(QString::number(result.count) + texts.replacedCount, texts.replaceCaption,
                            UserServices::Icon::Information, UserServices::Buttons::Ok,
                            UserServices::Answer::Ok);
    // A run that ended normally marks the document modified even when it found nothing;
    // a failed or cancelled one only when it wrote.
    if (result.wrote || (!result.failed() && !result.cancelled))
        main.bytesReplaced();
}

void replaceAtCaret(TForm1 &main, const QByteArray &replacement)
{
    Document *document = main.documentState().document.get();
    if (!document || document->isReadOnly())
        return;
    // The match lies inside the document; only what the caret still leaves room for is
    // written, should the caret have moved since.
    const qint64 caret = main.viewState().caretOffset;
    // With 100 bytes, the caret at 98 and a 5-byte replacement, 2 bytes are written; a caret past
    // the end gives 0, not a negative length.
    const qint64 length = std::clamp<qint64>(document->size() - caret, 0, replacement.size());
    const IoStatus written = document->write(caret, replacement.constData(), length);
    if (!written.ok()) {
        main.reportIoFailure(TForm1::IoAction::Write, document->path(), written);
        return;
    }
    main.bytesReplaced();
}

} // namespace FileSearch
