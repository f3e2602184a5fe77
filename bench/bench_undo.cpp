// SPDX-License-Identifier: GPL-3.0-or-later
// Undo's history, each figure next to a baseline measured in the same run (files in the
// page cache):
//   - Replace All of 1,000,000 occurrences of a 2-byte pattern over 64 MiB, recorded in
//     the history, and its Undo; next to the same Replace All written straight to the
//     working copy without a history. Undo must take at most 1.5 times the Replace All.
//   - The peak memory of that Replace All with the history, next to the same run without
//     it (the growth of this program's resident memory over each run). At most 16 MB more.
//   - Typing one byte into a 4 GiB file with the history (the log written before the
//     working copy), next to the same write without a history. Under 1 ms.
//
// Usage: bench_undo [folder]   (default: a new folder in the system's temporary folder;
// its files are deleted at the end)

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

#include "bench_reason.h"
#include "bench_timing.h"
#include "core/document/file_document.h"
#include "platform/fd_io.h"
#include "core/search/search_engine.h"
#include "core/session/editor_session.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr qint64 MiB = qint64(1) << 20;
constexpr qint64 Occurrences = 1000000;
constexpr qint64 Spacing = 67; // 1,000,000 occurrences fit in 64 MiB
constexpr int Rounds = 3;

// The resident memory of this program and its peak since the last reset, in kB.
qint64 statusField(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray wanted = QByteArray(name) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The peak resident memory starts again from what is resident now.
bool resetPeak()
{
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, "5", 1) == 1;
    return ::close(fd) == 0 && ok;
}

bool writeSource(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::vector<char> bytes(size_t(64 * MiB));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char('a' + (i * 7) % 16); // never 'Q' nor 'Z'
    for (qint64 k = 0; k < Occurrences; ++k) {
        bytes[size_t(k * Spacing)] = 'Q';
        bytes[size_t(k * Spacing + 1)] = 'Z';
    }
    const bool ok = FdIo::writeFull(fd, 0, bytes.data(), qint64(bytes.size())).ok();
    return ::close(fd) == 0 && ok;
}

std::unique_ptr<Document> openDocument(const QString &path)
{
    FileDocument::Opened made = FileDocument::open(path, FileDocument::workingCopyPathOf(path), {}, nullptr);
    if (!made.object)
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(reasonOf(made.status)));
    return std::move(made.object);
}

const SearchPattern Pattern{QByteArray("QZ"), 2, true};
const QByteArray Replacement("zq");

struct RunFigures {
    double replaceSeconds = 0;
    double undoSeconds = 0;
    qint64 peakGrowthKb = 0;
    qint64 replaced = 0;
    bool restored = false;
};

// Replace All through the session (with the history) or straight into the document.
RunFigures replaceRun(const QString &path, bool history)
{
    RunFigures figures;
    EditorSession session;
    std::unique_ptr<Document> document = openDocument(path);
    if (!document)
        return figures;
    Document *plain = document.get();
    session.adopt(std::move(document));
    const SearchEngine::ChunkWriter write = history
        ? SearchEngine::ChunkWriter([&session](qint64 offset, const char *data, qint64 length) {
              return session.write(offset, data, length);
          })
        : SearchEngine::ChunkWriter([plain](qint64 offset, const char *data, qint64 length) {
              return plain->write(offset, data, length);
          });
    resetPeak();
    const qint64 before = statusField("VmRSS");
    const auto start = Clock::now();
    {
        const EditStep step(session);
        figures.replaced = SearchEngine::replaceAll(plain->scanReader(), write, plain->size(), Pattern,
                                                    Replacement)
                               .count;
    }
    figures.replaceSeconds = seconds(Clock::now() - start);
    figures.peakGrowthKb = statusField("VmHWM") - before;
    if (history) {
        const auto undoStart = Clock::now();
        const EditorSession::Replayed undone = session.undo();
        figures.undoSeconds = seconds(Clock::now() - undoStart);
        char probe[2] = {};
        figures.restored = undone.status.ok() && plain->read((Occurrences - 1) * Spacing, probe, 2).ok()
            && probe[0] == 'Q' && probe[1] == 'Z';
    }
    session.close();
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const QString source = folder + QStringLiteral("/undo.bin");
    if (!writeSource(source)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(source));
        return 1;
    }

    std::vector<double> plainTimes, replaceTimes, undoTimes;
    qint64 plainPeak = 0, historyPeak = 0;
    for (int round = 0; round < Rounds; ++round) {
        const RunFigures plain = replaceRun(source, false);
        const RunFigures recorded = replaceRun(source, true);
        if (plain.replaced != Occurrences || recorded.replaced != Occurrences || !recorded.restored) {
            std::fprintf(stderr, "the runs went wrong: %lld and %lld replaced, %s\n", (long long)plain.replaced,
                         (long long)recorded.replaced, recorded.restored ? "undone" : "not undone");
            return 1;
        }
        plainTimes.push_back(plain.replaceSeconds);
        replaceTimes.push_back(recorded.replaceSeconds);
        undoTimes.push_back(recorded.undoSeconds);
        plainPeak = std::max(plainPeak, plain.peakGrowthKb);
        historyPeak = std::max(historyPeak, recorded.peakGrowthKb);
    }
    const double replaceS = median(replaceTimes);
    const double undoS = median(undoTimes);
    std::printf("Replace All, %lld occurrences over 64 MiB (median of %d):\n", (long long)Occurrences, Rounds);
    std::printf("  without history (baseline)   %8.3f s\n", median(plainTimes));
    std::printf("  with history                 %8.3f s\n", replaceS);
    std::printf("  its Undo                     %8.3f s   = %.2fx the Replace All (limit 1.5x) %s\n", undoS,
                undoS / replaceS, undoS <= 1.5 * replaceS ? "ok" : "OVER");
    std::printf("Peak memory growth of the Replace All (largest of %d):\n", Rounds);
    std::printf("  without history (baseline)   %8.1f MB\n", double(plainPeak) / 1024.0);
    std::printf("  with history                 %8.1f MB   = %.1f MB more (limit 16 MB) %s\n",
                double(historyPeak) / 1024.0, double(historyPeak - plainPeak) / 1024.0,
                historyPeak - plainPeak <= 16 * 1024 ? "ok" : "OVER");

    // Typing one byte into a 4 GiB file: a sparse file, so that its working copy is quick.
    const QString big = folder + QStringLiteral("/big.bin");
    {
        const int fd = ::open(QFile::encodeName(big).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::ftruncate(fd, 4 * 1024 * MiB) != 0 || ::close(fd) != 0) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(big));
            return 1;
        }
    }
    EditorSession session;
    std::unique_ptr<Document> document = openDocument(big);
    if (!document)
        return 1;
    Document *plain = document.get();
    session.adopt(std::move(document));
    constexpr int Keys = 2000;
    std::vector<double> typed, written;
    for (int k = 0; k < Keys; ++k) {
        const qint64 offset = 3 * 1024 * MiB + k;
        const char value = char('A' + k % 26);
        auto start = Clock::now();
        if (!session.typeByte(offset, value).ok())
            return 1;
        typed.push_back(seconds(Clock::now() - start));
        start = Clock::now();
        if (!plain->write(offset + 1000000, &value, 1).ok())
            return 1;
        written.push_back(seconds(Clock::now() - start));
    }
    std::printf("Typing one byte into a 4 GiB file (median of %d keys):\n", Keys);
    std::printf("  without history (baseline)   %8.1f us\n", median(written) * 1e6);
    std::printf("  with history                 %8.1f us   (limit 1000 us) %s\n", median(typed) * 1e6,
                median(typed) < 1e-3 ? "ok" : "OVER");
    std::sort(typed.begin(), typed.end());
    std::printf("  with history, slowest key    %8.1f us\n", typed.back() * 1e6);
    session.close();
    ::unlink(QFile::encodeName(big).constData());
    ::unlink(QFile::encodeName(source).constData());
    return 0;
}
