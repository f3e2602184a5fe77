// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/imaging/imaging_commands.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "core/document/device_document.h"
#include "core/program/program_version.h"
#include "core/session/editor_session.h"
#include "core/session/page_view.h"
#include "core/session/reporter.h"
#include "features/imaging/imaging_window.h"
#include "platform/native_path.h"
#include "platform/user_services.h"
#include "view/window_placement.h"

// Runs a device copy from the menu action to its summary. saveDeviceImage checks the target and
// works out the range, startCopy builds the imager and starts a worker thread, and tick shows the
// latest snapshot on a timer until m_done is set, when finish joins the thread and reports. The
// worker's callbacks touch no widget: they publish m_snapshot under m_lock and read the atomics
// m_cancel and m_retries, which the window's signals set. A joinable m_thread is what marks a copy
// as running.
ImagingCommands::ImagingCommands(EditorSession &session, const Reporter &reporter, QMenu *tools, QWidget *window,
                                 QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_reporter(reporter)
    , m_owner(window)
    , saveDeviceImagem(new QAction(QStringLiteral("Save Device &Image..."), window))
    , m_window(new ImagingWindow(reporter, window))
    , m_ticker(new QTimer(this))
{
    saveDeviceImagem->setObjectName(QStringLiteral("saveDeviceImagem"));
    saveDeviceImagem->setEnabled(false);
    tools->addAction(saveDeviceImagem);
    connect(saveDeviceImagem, &QAction::triggered, this, &ImagingCommands::saveDeviceImage);
    connect(&m_session, &EditorSession::documentChanged, this,
            [this] { saveDeviceImagem->setEnabled(m_session.documentAs<DeviceDocument>() != nullptr); });
    m_ticker->setInterval(250);
    connect(m_ticker, &QTimer::timeout, this, &ImagingCommands::tick);
    // Cancelling only raises the flag. The worker sees it at its next progress call and ends its
    // run, and a later tick does the cleaning up.
    connect(m_window, &ImagingWindow::cancelRequested, this, [this] {
        m_cancel = true;
        m_window->cancelButton->setEnabled(false);
    });
    connect(m_window, &ImagingWindow::retriesChanged, this, [this](int retries) { m_retries = retries; });
}

ImagingCommands::~ImagingCommands()
{
    // The program ends during a copy: it stops with its map written.
    m_cancel = true;
    // The worker uses m_imager, m_lock and m_snapshot, so it must end before the members go;
    // destroying a joinable std::thread would also terminate the program.
    if (m_thread.joinable())
        m_thread.join();
}

void ImagingCommands::setUpdateInterval(int milliseconds)
{
    m_ticker->setInterval(milliseconds);
}

QString ImagingCommands::refusalText(RescueFiles::TargetRefusal refusal) const
{
    switch (refusal) {
    case RescueFiles::TargetRefusal::TheDevice: return m_reporter.text("Imaging.isTheDeviceText");
    case RescueFiles::TargetRefusal::SameDisk: return m_reporter.text("Imaging.sameDiskText");
    case RescueFiles::TargetRefusal::OnTheDisk: return m_reporter.text("Imaging.onTheDiskText");
    case RescueFiles::TargetRefusal::None: break;
    }
    return {};
}

void ImagingCommands::saveDeviceImage()
{
    const DeviceDocument *document = m_session.documentAs<DeviceDocument>();
    // The action is disabled without a device, but this method is public and checks for itself. A
    // second copy must not start, as assigning to a thread that is still joinable terminates the
    // program.
    if (!document || running())
        return;
    const QString devicePath = document->path();
    const QString deviceName = document->displayName();
    const QString imagePath = m_reporter.services().saveFileName(m_reporter.text("Form1.allFilesText"),
                                                                 deviceName + QStringLiteral(".img"));
    if (imagePath.isEmpty())
        return;
    DirectDeviceReader::Opened device = DirectDeviceReader::open(devicePath);
    if (!device) {
        m_reporter.failure(Reporter::Action::Open, devicePath, device.status);
        return;
    }
    // Asked before openImage, so that a refused target is left alone.
    const RescueFiles::TargetRefusal refusal = RescueFiles::imageTargetRefusal(device.object->number(), imagePath);
    if (refusal != RescueFiles::TargetRefusal::None) {
        m_reporter.error(refusalText(refusal));
        return;
    }
    // A selection (within the sector shown, or a range) is copied as the whole sectors
    // that hold it; the map keeps the rest of the device as it was.
    m_domainStart = 0;
    m_domainEnd = -1;
    if (m_view && m_view->viewState().selectionLength > 0 && !m_view->viewState().wholeDeviceSelected) {
        // At least 1, so that the divisions below never divide by zero.
        const qint64 unit = std::max(1, document->sectorSize());
        const qint64 first = document->scanOrigin() + m_view->selectionStartOffset();
        // Rounds the start down and the end up to whole sectors. With 512-byte sectors, 100 bytes
        // selected at 1000 give a start of 1000 / 512 * 512 = 512 and an end of 1611 / 512 * 512 =
        // 1536. The end is held to the device's length, which the rounding could pass.
        m_domainStart = first / unit * unit;
        m_domainEnd = std::min(device.object->length(),
                               (first + m_view->viewState().selectionLength + unit - 1) / unit * unit);
    }
    // The map comes before the image, because whether the copy resumes decides how openImage
    // treats the file.
    ImagingStart start = imagingStart(rescueMapPath(imagePath), device.object->length());
    Opened<UniqueFd> image = RescueFiles::openImage(imagePath, device.object->length(), !start.resumed);
    if (!image) {
        m_reporter.failure(Reporter::Action::Write, imagePath, image.status);
        return;
    }
    startCopy(deviceName, imagePath, std::move(device.object), std::move(image.object), std::move(start));
}

void ImagingCommands::startCopy(const QString &deviceName, const QString &imagePath,
                                std::unique_ptr<DirectDeviceReader> device, std::unique_ptr<UniqueFd> image,
                                ImagingStart start)
{
    // The members keep the reader and the descriptor alive for the worker, which has only a raw
    // pointer and a number.
    m_device = std::move(device);
    m_image = std::move(image);
    m_imagePath = imagePath;
    // Both flags may still be set from the last copy: m_done would end this one at its first tick,
    // and m_cancel would stop it.
    m_done = false;
    m_cancel = false;
    m_retries = m_window->retries();

    DeviceImager::Setup setup;
    const DirectDeviceReader *reader = m_device.get();
    setup.read = [reader](qint64 offset, char *buffer, qint64 length) { return reader->readAt(offset, buffer, length); };
    setup.imageFd = m_image->get();
    setup.mapPath = rescueMapPath(imagePath);
    setup.writer = QStringLiteral("Morvanex ") + programVersion();
    setup.sectorSize = m_device->sectorSize();
    // Twelve ticks, but no more than 3 seconds: an interval of 100 gives 1200 ms, the default 250
    // gives 3000, and 0 counts as 1 and gives 12.
    setup.mapIntervalMs = std::min(3000, std::max(m_ticker->interval(), 1) * 12);
    setup.retries = [this] { return m_retries.load(); };
    setup.domainStart = m_domainStart;
    setup.domainEnd = m_domainEnd;
    m_imager = std::make_unique<DeviceImager>(setup, std::move(start.map));
    m_snapshot = m_imager->snapshot();
    // Bytes a resumed map already counts as tried are left out of the rate, which measures this
    // run alone.
    m_triedAtStart = m_snapshot.total - m_snapshot.pending;

    m_window->start(deviceName);
    m_window->showProgress(m_snapshot, 0);
    showBesideOwner(m_window, m_owner, QPoint(300, 300));
    m_clock.start();
    m_ticker->start();
    m_thread = std::thread([this] {
        m_outcome = m_imager->run([this](const ImagingSnapshot &s) {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_snapshot = s;
            return !m_cancel.load();
        });
        // Set last: a tick that reads true here can then read m_outcome without a lock.
        m_done = true;
    });
}

void ImagingCommands::tick()
{
    ImagingSnapshot s;
    {
        // The lock is held for the copy of the snapshot alone, so the worker never waits for the
        // window to be updated.
        const std::lock_guard<std::mutex> lock(m_lock);
        s = m_snapshot;
    }
    const double seconds = double(m_clock.elapsed()) / 1000.0;
    const qint64 tried = s.total - s.pending - m_triedAtStart;
    // In the first 0.2 seconds the rate is given as 0, not known, since so short a time would give
    // wild figures.
    m_window->showProgress(s, seconds > 0.2 ? double(tried) / seconds : 0);
    if (m_done)
        finish();
}

void ImagingCommands::finish()
{
    // Stopped first, since m_done stays true: another tick during the summary would come here
    // again and join a thread already joined.
    m_ticker->stop();
    m_thread.join();
    const DeviceImager::Outcome outcome = m_outcome;
    // Taken from the imager itself, as m_snapshot holds only what the last progress call reported.
    // After the join no lock is needed.
    const ImagingSnapshot s = m_imager->snapshot();
    // The imager goes first, because its setup refers to the descriptor and the reader released
    // after it.
    m_imager.reset();
    m_image.reset();
    m_device.reset();
    m_window->hide();
    if (outcome.end == DeviceImager::End::Failed) {
        m_reporter.failure(Reporter::Action::Write, outcome.mapFailed ? rescueMapPath(m_imagePath) : m_imagePath,
                           outcome.status);
    } else {
        const char *key = outcome.end == DeviceImager::End::Finished ? "Imaging.finishedText" : "Imaging.stoppedText";
        const QString text = m_reporter.text(key)
                                 .arg(shownText(m_imagePath))
                                 .arg(s.rescued)
                                 .arg(s.total)
                                 .arg(s.badAreas)
                                 .arg(s.badBytes)
                                 .arg(shownText(rescueMapPath(m_imagePath)));
        m_reporter.services().message(text, m_reporter.caption(), UserServices::Icon::Information,
                                      UserServices::Buttons::Ok, UserServices::Answer::Ok);
    }
    // Emitted last, when running() is already false and the device and image are released.
    emit imagingEnded();
}
