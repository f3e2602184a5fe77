// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "core/rescue/device_imager.h"
#include "platform/rescue_io.h"

class EditorSession;
class PageView;
class ImagingWindow;
class QAction;
class QMenu;
class QTimer;
class QWidget;
class Reporter;

// Tools > Save Device Image...: the open device copied into an image file past its bad
// sectors, with a GNU ddrescue map beside it ("<image>.map"); choosing an image that has its
// map goes on where that copy stopped. The copy runs on a thread of its own while the
// progress window shows where it stands; it ends with a summary.
class ImagingCommands : public QObject
{
    Q_OBJECT
public:
    ImagingCommands(EditorSession &session, const Reporter &reporter, QMenu *tools, QWidget *window,
                    QObject *parent = nullptr);
    ~ImagingCommands() override;

    // Copies the open device into an image; with bytes selected (and not the whole device),
    // the sectors that hold them alone.
    void saveDeviceImage();
    void setPageView(const PageView *view) { m_view = view; }
    bool running() const { return m_thread.joinable(); }
    ImagingWindow *window() const { return m_window; }
    // Milliseconds between two updates of the progress window (and at most between two maps).
    void setUpdateInterval(int milliseconds);

signals:
    // A copy ended (finished, cancelled or failed) and its summary was shown.
    void imagingEnded();

private:
    void startCopy(const QString &deviceName, const QString &imagePath,
                   std::unique_ptr<DirectDeviceReader> device, std::unique_ptr<UniqueFd> image, ImagingStart start);
    void tick();
    void finish();
    QString refusalText(RescueFiles::TargetRefusal refusal) const;

    EditorSession &m_session;
    const Reporter &m_reporter;
    QWidget *m_owner;
    QAction *saveDeviceImagem;
    ImagingWindow *m_window;
    QTimer *m_ticker;

    // The copy on its thread and what it shares with this one.
    std::unique_ptr<DirectDeviceReader> m_device;
    std::unique_ptr<UniqueFd> m_image;
    std::unique_ptr<DeviceImager> m_imager;
    std::thread m_thread;
    std::mutex m_lock;
    ImagingSnapshot m_snapshot;      // under m_lock
    DeviceImager::Outcome m_outcome; // written by the thread before m_done
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_cancel{false};
    std::atomic<int> m_retries{0};
    QString m_imagePath;
    qint64 m_triedAtStart = 0;
    QElapsedTimer m_clock;
    const PageView *m_view = nullptr;
    qint64 m_domainStart = 0;
    qint64 m_domainEnd = -1; // -1: to the end of the device
};
