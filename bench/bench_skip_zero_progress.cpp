// SPDX-License-Identifier: GPL-3.0-or-later
// F2 (skip-zero) in the real main window over zeros whose last byte is not 0, read as a
// file that tells nothing of its holes (every byte is read and looked at; the bytes come
// from a 1 GiB file of zeros in the page cache, read over and over): how long after F2 the
// progress window shows and how long after its Cancel the look ends (over 256 GiB, so that
// the look outlasts the window's delay), and the whole look over 16 GiB let run, beside
// the same run's time for one thread to read that 1 GiB and scan it with memchr.
//
// Usage: bench_skip_zero_progress

#include <QPushButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/app_windows.h"
#include "app/tform1.h"
#include "app/tform8.h"
#include "bench_support.h"
#include "core/session/editor_session.h"
#include "platform/fd_io.h"
#include "view/tform6.h"

namespace {

// Zeros but the last byte, with no word of where data lies, read from the file of zeros fd
// (of Period bytes) over and over.
class ZerosDocument : public Document
{
public:
    static constexpr qint64 Period = qint64(1) << 30;
    ZerosDocument(int fd, qint64 size) : m_fd(fd), m_size(size) {}
    Kind kind() const override { return Kind::File; }
    qint64 size() const override { return m_size; }
    bool isReadOnly() const override { return true; }
    QString path() const override { return QStringLiteral("zeros"); }
    QString sourcePath() const override { return path(); }
    QString displayName() const override { return path(); }
    ReadResult read(qint64 offset, char *buffer, qint64 length) const override
    {
        const qint64 count = std::clamp<qint64>(m_size - offset, 0, length);
        for (qint64 done = 0; done < count;) {
            const qint64 at = (offset + done) % Period;
            const qint64 piece = std::min(count - done, Period - at);
            const ReadResult got = FdIo::readFull(m_fd, at, buffer + done, piece);
            if (!got.ok() || got.count != piece)
                return {0, IoStatus::fromErrno(EIO)};
            done += piece;
        }
        if (count > 0 && offset + count == m_size)
            buffer[count - 1] = 1;
        return {count, {}};
    }
    IoStatus write(qint64, const char *, qint64) override { return IoStatus::fromErrno(EROFS); }
    SaveResult save(const CopyProgress &) override { return {IoStatus::fromErrno(EROFS)}; }
    SaveResult saveCopyAs(const QString &, const CopyProgress &) const override { return {IoStatus::fromErrno(EROFS)}; }
    void close() override {}

private:
    int m_fd;
    qint64 m_size;
};

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    SilentUserServices services;
    AppWindows windows(services, {QCoreApplication::applicationFilePath()});
    TForm1 *form = windows.form1.get();
    TForm6 *progress = windows.form6.get();
    windows.form8->setDuration(0);
    form->show();
    while (!form->startupComplete())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    constexpr qint64 Size = qint64(16) << 30;
    const QString zerosPath = QDir::tempPath() + QStringLiteral("/bench_skip_zero_progress.zeros");
    int zeros = -1;
    {
        zeros = ::open(QFile::encodeName(zerosPath).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::vector<char> block(8 << 20, 0);
        for (qint64 done = 0; zeros >= 0 && done < ZerosDocument::Period; done += qint64(block.size())) {
            if (!FdIo::writeFull(zeros, done, block.data(), qint64(block.size())).ok())
                return 1;
        }
        if (zeros < 0)
            return 1;
        std::vector<char> warm(8 << 20);
        for (qint64 done = 0; done < ZerosDocument::Period; done += qint64(warm.size()))
            FdIo::readFull(zeros, done, warm.data(), qint64(warm.size()));
    }

    auto look = [&](qint64 size, bool cancel, double *shownAt, double *cancelToEnd) {
        form->session().adopt(std::make_unique<ZerosDocument>(zeros, size));
        for (int k = 0; k < 20; ++k) // the page shows the document
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QElapsedTimer clock;
        double cancelledAt = -1;
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, form, [&] {
            if (*shownAt < 0 && progress->isVisible()) {
                *shownAt = clock.nsecsElapsed() / 1e9;
                if (cancel) {
                    cancelledAt = clock.nsecsElapsed() / 1e9;
                    progress->Button1->click();
                }
            }
        });
        poll.start();
        clock.start();
        form->kalozerobClick();
        const double end = clock.nsecsElapsed() / 1e9;
        poll.stop();
        if (cancelledAt >= 0)
            *cancelToEnd = end - cancelledAt;
        return end;
    };
    // 16 GiB read from the page cache may end before the window's delay; 256 GiB shows
    // the window and its Cancel.
    double shown = -1;
    double cancelToEnd = -1;
    look(16 * Size, true, &shown, &cancelToEnd);
    double shownLetRun = -1;
    double unused = -1;
    const double whole = look(Size, false, &shownLetRun, &unused);

    // The baseline: one thread reading the 1 GiB of zeros and scanning it with memchr.
    std::vector<char> block(8 << 20);
    QElapsedTimer clock;
    clock.start();
    for (qint64 done = 0; done < ZerosDocument::Period; done += qint64(block.size())) {
        FdIo::readFull(zeros, done, block.data(), qint64(block.size()));
        if (std::memchr(block.data(), 1, block.size()))
            return 1;
    }
    const double perGiB = clock.nsecsElapsed() / 1e9;

    std::printf("F2 over 256 GiB of zeros: progress window after %.3f s, Cancel to end %.4f s\n", shown, cancelToEnd);
    std::printf("F2 over 16 GiB of zeros let run: the whole look %.3f s (window after %.3f s; -1: not needed)\n",
                whole, shownLetRun);
    std::printf("  baseline: one thread's read and memchr of 1 GiB %.3f s (x16 = %.3f s)\n", perGiB, perGiB * 16);
    form->session().close();
    ::close(zeros);
    QFile::remove(zerosPath);
    return shown >= 0 && cancelToEnd >= 0 ? 0 : 1;
}
