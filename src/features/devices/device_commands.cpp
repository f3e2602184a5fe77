// SPDX-License-Identifier: GPL-3.0-or-later
// Device documents: the Open Drive command, opening a device, the
// sector controls, the questions before a sector is written, Save As of a sector, and
// the skip-zero scan of a device.

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>

#include "features/devices/device_commands.h"
#include "view/pane_view.h"
#include "core/page/pane_geometry.h"
#include "core/document/device_document.h"
#include "core/document/sector_rules.h"
#include "features/devices/tform5.h"
#include "view/tform6.h"
#include "core/document/skip_zero.h"
#include "core/document/slice_scan.h"
#include "platform/loop_status.h"
#include "platform/user_services.h"
#include "core/session/editor_session.h"
#include "core/session/reporter.h"

namespace {

// "the group "disk" that owns it", or, where the group is not known or is root's own,
// "the group that owns it".
QString owningGroupText(const QString &path, const Reporter &reporter)
{
    struct stat info {};
    const struct group *owner =
        ::stat(QFile::encodeName(path).constData(), &info) == 0 ? ::getgrgid(info.st_gid) : nullptr;
    const QString group = owner ? QString::fromLocal8Bit(owner->gr_name) : QString();
    return group.isEmpty() || group == QLatin1String("root")
        ? reporter.text("Form1.ownerGroupText")
        : reporter.text("Form1.namedOwnerGroupText").arg(group);
}

} // namespace

DeviceCommands::DeviceCommands(const Controls &controls, EditorSession &session, PaneView &view,
                               const Reporter &reporter, QWidget *window,
                               std::function<bool(bool beforeReplacing)> askToSaveChanges, QObject *parent)
    : QObject(parent)
    , Edit2(controls.Edit2)
    , Label3(controls.Label3)
    , Timer3(controls.Timer3)
    , m_session(session)
    , m_pane(&view)
    , m_reporter(reporter)
    , m_window(window)
    , m_askToSaveChanges(std::move(askToSaveChanges))
{
    connect(Timer3, &QTimer::timeout, this, &DeviceCommands::Timer3Timer);
    connect(&m_session, &EditorSession::bytesChanged, this, [this] { m_changesGivenUp = false; });
    connect(&m_session, &EditorSession::documentChanged, this, [this] { m_changesGivenUp = false; });
}

void DeviceCommands::setProgressWindow(TForm6 *progress)
{
    m_progress = progress;
    if (m_progress)
        connect(m_progress, &TForm6::stopRequested, this, [this] {
            Timer3->stop();
            m_zeroScan.reset();
        });
}

void DeviceCommands::setDriveDialog(TForm5 *drives)
{
    m_drives = drives;
    if (!m_drives)
        return;
    connect(m_drives, &TForm5::deviceChosen, this, [this](const QString &name) { openDevice(name); });
}

DeviceDocument *DeviceCommands::deviceDocument()
{
    return m_session.documentAs<DeviceDocument>();
}

void DeviceCommands::qelediskunbClick()
{
    m_changesGivenUp = false;
    if (!m_askToSaveChanges(true) || !m_drives)
        return;
    m_changesGivenUp = m_session.isModified();
    m_drives->move(m_window->pos() + QPoint(133, 133));
    m_drives->show();
    m_drives->raise();
    m_drives->activateWindow();
}

bool DeviceCommands::openDevice(const QString &name)
{
    return openDeviceAt(QStringLiteral("/dev/") + name, name);
}

bool DeviceCommands::openChosenDevice(const QString &path, const QString &name)
{
    m_changesGivenUp = false;
    return openDeviceAt(path, name);
}

bool DeviceCommands::openDeviceAt(const QString &path, const QString &name)
{
    // The drive list is not modal: edits made since its question are offered for saving.
    if (!(m_changesGivenUp && m_session.isModified()) && !m_askToSaveChanges(true))
        return false;
    DeviceDocument::Opened opened = DeviceDocument::open(path, name);
    if (!opened) {
        const IoStatus::Cause cause = opened.status.cause();
        if (cause == IoStatus::Cause::SectorsTooSmall || cause == IoStatus::Cause::NoWholeSector)
            m_reporter.services().beep();
        else
            m_reporter.error(Reporter::deviceOpenFailureText(m_reporter.texts(), path, opened.status,
                                                             owningGroupText(path, m_reporter)));
        return false;
    }
    stopDeviceScans();
    m_session.adopt(std::move(opened.object));
    m_session.markUnchanged();
    const DeviceDocument &device = *deviceDocument();
    emit titleChanged(QStringLiteral("[") + name + QLatin1Char(']'));
    Label3->setText(QString::number(device.lastSector()));
    Edit2->setText(QStringLiteral("0"));
    loadSector();

    switch (device.readOnlyCause()) {
    case DeviceDocument::ReadOnlyCause::WriteRefused:
        m_reporter.error(m_reporter.text("Form1.writeRefusedText").arg(m_reporter.reason(device.writeRefusal()), path,
                                                   owningGroupText(path, m_reporter)));
        break;
    case DeviceDocument::ReadOnlyCause::KernelReadOnly:
        if (const LoopStatus loop = loopStatusOf(path); loop.attachedReadOnly) {
            // blockdev --setrw does not lift the read-only attachment of a loop device.
            m_reporter.error(m_reporter.text("Form1.loopReadOnlyText").arg(
                path, loop.backingFile.isEmpty() ? QStringLiteral("FILE") : loop.backingFile));
            break;
        }
        m_reporter.error(m_reporter.text("Form1.kernelReadOnlyText").arg(path));
        break;
    default:
        break; // optical media are read-only as a matter of course
    }
    return true;
}

void DeviceCommands::loadSector()
{
    DeviceDocument *device = deviceDocument();
    if (!device)
        return;
    const std::optional<quint64> number = typedSectorNumber();
    if (!number)
        return;
    const IoStatus loaded = device->loadSector(*number);
    // A sector that could not be read shows no bytes, and gives Save nothing to write; the
    // page shows the new sector by itself.
    m_session.reloaded();
    if (!loaded.ok())
        m_reporter.failure(Reporter::Action::Read, device->path(), loaded, *number);
}

std::optional<quint64> DeviceCommands::typedSectorNumber()
{
    const std::optional<quint64> n = SectorRules::readSectorNumber(Edit2->text());
    if (!n)
        m_reporter.error(SectorRules::notANumberText(Edit2->text(), m_reporter.text("Form1.notANumberText")));
    return n;
}

bool DeviceCommands::goToTypedSector()
{
    const DeviceDocument *device = deviceDocument();
    if (!device)
        return false;
    const std::optional<quint64> n = typedSectorNumber();
    if (!n)
        return false;
    // A number beyond the last sector is refused; the sector on screen stays.
    if (*n > device->lastSector() || !m_askToSaveChanges(false))
        return false;
    loadSector();
    return true;
}

void DeviceCommands::sectorfillimbClick()
{
    if (!deviceDocument() || !m_askToSaveChanges(false))
        return;
    Edit2->setText(QStringLiteral("0"));
    loadSector();
}

void DeviceCommands::sectormasbClick()
{
    if (!deviceDocument())
        return;
    const std::optional<quint64> n = typedSectorNumber();
    if (!n)
        return;
    if (!m_askToSaveChanges(false) || *n == 0)
        return;
    Edit2->setText(QString::number(std::min(*n, deviceDocument()->lastSector() + 1) - 1));
    loadSector();
}

void DeviceCommands::sectorparabClick()
{
    if (!deviceDocument())
        return;
    const std::optional<quint64> n = typedSectorNumber();
    if (!n)
        return;
    if (!m_askToSaveChanges(false) || *n >= deviceDocument()->lastSector())
        return;
    Edit2->setText(QString::number(*n + 1));
    loadSector();
}

void DeviceCommands::sectorfunbClick()
{
    if (!deviceDocument() || !m_askToSaveChanges(false))
        return;
    Edit2->setText(Label3->text());
    loadSector();
}

void DeviceCommands::shkotesektoribClick()
{
    goToTypedSector();
}

void DeviceCommands::Edit2Click()
{
    Edit2->selectAll();
}

bool DeviceCommands::confirmDeviceWrite()
{
    const DeviceDocument *device = deviceDocument();
    if (!device || device->isReadOnly())
        return true; // the save itself says why nothing is written
    QString warning;
    if (const std::optional<MountedFileSystem> mount = device->mountedFileSystem())
        warning = m_reporter.text("Form1.mountedText").arg(device->path(), mount->mountPoint);
    else if (device->heldByTheSystem())
        warning = m_reporter.text("Form1.inUseText").arg(device->path());
    if (warning.isEmpty())
        return true;
    return m_reporter.services().message(warning, m_reporter.caption(), UserServices::Icon::Warning, UserServices::Buttons::YesNo,
                              UserServices::Answer::No)
        == UserServices::Answer::Yes;
}

// --- Skip-zero on a device -------------------------------------------------------------

void DeviceCommands::showCaretInSector(qint64 index)
{
    const SectorRules::Placement at =
        SectorRules::placeInSector(index, m_pane->viewState().bytesPerRow, m_pane->viewState().rowsPerPage,
                                   m_pane->scrollMaximum());
    m_pane->showCaretInSector(at.row, index);
}

void DeviceCommands::skipZeroOnDevice()
{
    const DeviceDocument *device = deviceDocument();
    if (!device || m_pane->viewState().bytesPerRow <= 0)
        return;
    // The sector on screen first, as it stands with its edits; then the sectors after it.
    auto scan = std::make_unique<SkipZero>(*device, m_pane->selectionStartOffset(), 0);
    TForm6 *window = m_progress;
    scan->setGoOn([window] { return window && window->goOnPastUnreadable(); });
    const SkipZero::Step step = scan->first();
    if (step.kind == SkipZero::Step::Kind::Found) {
        showCaretInSector(scan->editableOffset(step.offset));
        return;
    }
    if (step.kind == SkipZero::Step::Kind::Failed) {
        m_reporter.failure(Reporter::Action::Read, device->path(), step.status);
        return;
    }
    if (step.kind != SkipZero::Step::Kind::Continue)
        return;

    stopDeviceScans();
    const quint64 current = device->currentSector();
    m_zeroScan = std::move(scan);
    m_zeroScanPosition = current;
    if (m_progress) {
        m_progress->setMaximum(device->lastSector());
        m_progress->setPosition(current);
        m_progress->setWindowTitle(SectorRules::progressCaption(m_reporter.text("Form1.searchingText"), current, device->lastSector(),
                                                                m_reporter.text("Form1.sectorOfText")));
        m_progress->setGoOnOffered(true);
        m_progress->showBeside(m_window);
    }
    m_progressClock.start();
    Timer3->start();
}

void DeviceCommands::Timer3Timer()
{
    const DeviceDocument *device = deviceDocument();
    if (!m_zeroScan || !device) {
        Timer3->stop();
        return;
    }
    const SkipZero::Step step = m_zeroScan->next();
    if (step.kind == SkipZero::Step::Kind::Continue) {
        m_zeroScanPosition += SliceScan::SliceSectors;
        if (m_progress && m_progressClock.elapsed() >= m_progressInterval) {
            m_progress->setPosition(m_zeroScanPosition);
            m_progress->setWindowTitle(
                SectorRules::progressCaption(m_reporter.text("Form1.searchingText"), m_progress->position(), device->lastSector(),
                                             m_reporter.text("Form1.sectorOfText")));
            m_progressClock.restart();
        }
        return;
    }
    Timer3->stop();
    const std::vector<quint64> passedOver = m_zeroScan->unreadableSectors();
    m_zeroScan.reset();
    if (m_progress)
        m_progress->hide();
    if (step.kind == SkipZero::Step::Kind::Failed) {
        reportSectorReadFailure(quint64(step.failedAt) / quint64(device->sectorSize()), step.status);
        return;
    }
    m_reporter.tellPassedOver(device->path(), passedOver, m_reporter.caption());
    if (step.kind != SkipZero::Step::Kind::Found)
        return; // nothing but zeros to the end of the device
    if (!showSector(quint64(step.offset) / quint64(device->sectorSize())))
        return;
    // The sector that holds the byte is on screen: the scan of its bytes places the caret.
    m_pane->putCaretAtPageStart();
    SkipZero inSector(*deviceDocument(), 0, 0);
    const SkipZero::Step found = inSector.first();
    if (found.kind == SkipZero::Step::Kind::Found)
        showCaretInSector(inSector.editableOffset(found.offset));
}

bool DeviceCommands::showSector(quint64 sector)
{
    const QString typed = Edit2->text();
    Edit2->setText(QString::number(sector));
    if (goToTypedSector())
        return true;
    Edit2->setText(typed);
    return false;
}

void DeviceCommands::reportSectorReadFailure(quint64 sector, const IoStatus &status)
{
    if (const DeviceDocument *device = deviceDocument())
        m_reporter.failure(Reporter::Action::Read, device->path(), status, sector);
}

void DeviceCommands::stopDeviceScans()
{
    if (m_progress) {
        m_progress->stopScans();
        m_progress->hide();
    }
    Timer3->stop();
    m_zeroScan.reset();
}
