// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

#include "view/pane_edit.h"
#include "app/tform1.h"
#include "platform/user_services.h"

// Fills path with dataBytes bytes of pseudo-random data (nothing a file system could skip
// or compress away), gives it `length` bytes in all (the rest a hole) and flushes it, so
// that the copies of it start alike.
inline bool writePseudoRandomFile(const QString &path, qint64 dataBytes, qint64 length)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::vector<quint64> block(1024 * 1024); // 8 MiB
    quint64 state = 0x9e3779b97f4a7c15ULL;
    qint64 done = 0;
    bool ok = true;
    while (ok && done < dataBytes) {
        for (quint64 &word : block) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        const qint64 want = std::min<qint64>(qint64(block.size() * sizeof(quint64)), dataBytes - done);
        const char *data = reinterpret_cast<const char *>(block.data());
        qint64 written = 0;
        while (written < want) {
            const ssize_t n = ::pwrite(fd, data + written, size_t(want - written), done + written);
            if (n <= 0) {
                ok = false;
                break;
            }
            written += n;
        }
        done += written;
    }
    ok = ok && ::ftruncate(fd, length) == 0 && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// Runs program with arguments to its end (it may take minutes: dd over a whole device); true
// when it exits with 0, its standard output, trimmed, in out. On failure, says what failed
// and what the program wrote on its standard error.
inline bool runProgram(const QString &program, const QStringList &arguments, QString *out = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed: %s\n", qPrintable(program), qPrintable(arguments.join(QLatin1Char(' '))),
                     qPrintable(QString::fromLocal8Bit(process.readAllStandardError()).trimmed()));
        return false;
    }
    if (out)
        *out = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    return true;
}

// User services for benchmarks: no dialogs, every question answered "No".
class SilentUserServices : public UserServices
{
public:
    Answer message(const QString &, const QString &, Icon, Buttons buttons, Answer) override
    {
        return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
    }
    void beep() override {}
    QString openFileName(const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &) override { return {}; }
    bool openUrl(const QString &) override { return false; }
};

// The times of `runs` calls of work, in nanoseconds, shortest first.
inline std::vector<double> sortedNanoseconds(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    times.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()));
    }
    std::sort(times.begin(), times.end());
    return times;
}

// The median time of `runs` calls of work, in microseconds.
inline double medianMicroseconds(int runs, const std::function<void()> &work)
{
    const std::vector<double> times = sortedNanoseconds(runs, work);
    return times[times.size() / 2] / 1000.0;
}

// A benchmark's main window, shown as the program shows it once the splash is gone, with
// its lists filled, and a temporary folder for the files it opens.
struct BenchEditor {
    BenchEditor()
    {
        form.splashFinished();
        form.fillComboLists();
    }

    // Writes a file of `size` bytes in which every byte value comes round, not in counting
    // order, and opens it as the document; false when either fails.
    bool openPatternFile(const QString &name, qsizetype size)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char((i * 131 + 7) & 0xff);
        if (file.write(bytes) != bytes.size())
            return false;
        file.close();
        return form.openFileDocument(path, path);
    }

    QTemporaryDir dir;
    SilentUserServices services;
    TForm1 form{services, {QStringLiteral("bench")}};
    // The panes, found once by their objectNames.
    PaneEdit *hextek = form.findChild<PaneEdit *>(QStringLiteral("hextek"));
    PaneEdit *teksti = form.findChild<PaneEdit *>(QStringLiteral("teksti"));
    PaneEdit *anashtek = form.findChild<PaneEdit *>(QStringLiteral("anashtek"));
};

// Resizes the main window so that the layout sees the given outer size.
inline void resizeToLayout(TForm1 &form, int outerWidth, int outerHeight)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int dw = outerWidth - form.layoutWidth();
        const int dh = outerHeight - form.layoutHeight();
        if (dw == 0 && dh == 0)
            return;
        form.resize(form.width() + dw, form.height() + dh);
        QApplication::processEvents();
    }
}
