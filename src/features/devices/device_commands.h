// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/document/skip_zero.h"
#include "platform/io_status.h"

class DeviceDocument;
class EditorSession;
class PaneView;
class QLabel;
class QLineEdit;
class QTimer;
class QWidget;
class Reporter;
class TForm5;
class TForm6;

// Block devices as the document: Open Drive and the drive list, opening a device, the
// sector controls (first, previous, next, last, the typed number), the question before a
// sector is written under a mounted file system, and skip-zero across the device's
// sectors in slices with the progress window and its Cancel.
class DeviceCommands : public QObject
{
    Q_OBJECT
public:
    // The sector box, the total sectors label and the timer of the skip-zero slices.
    struct Controls {
        QLineEdit *Edit2;
        QLabel *Label3;
        QTimer *Timer3;
    };
    // askToSaveChanges: the question about unsaved changes; false when cancelled.
    // With beforeReplacing, "No" leaves the document modified until another one takes
    // its place.
    DeviceCommands(const Controls &controls, EditorSession &session, PaneView &view, const Reporter &reporter,
                   QWidget *window,
                   std::function<bool(bool beforeReplacing)> askToSaveChanges,
                   QObject *parent = nullptr);

    void setProgressWindow(TForm6 *progress);
    TForm6 *progressWindow() const { return m_progress; }
    void setDriveDialog(TForm5 *drives);
    // Milliseconds at least between two updates of the progress window of a device scan.
    void setProgressInterval(int milliseconds) { m_progressInterval = milliseconds; }
    int progressInterval() const { return m_progressInterval; }

    // Open Drive: the drive list, after the question about unsaved changes.
    void qelediskunbClick();
    // Opens the block device /dev/<name> as the document.
    bool openDevice(const QString &name);
    // Opens the block device at path, called name in the caption. False when it was not
    // opened (the user was told why, or kept unsaved edits); the open document stays.
    bool openDeviceAt(const QString &path, const QString &name);
    // The same for a device chosen outside the drive list: the question about unsaved
    // changes comes first whatever was answered when the drive list opened.
    bool openChosenDevice(const QString &path, const QString &name);
    // Shows the sector whose number stands in the sector box, after the save question;
    // a number beyond the last sector is refused. False when no other sector is shown.
    bool goToTypedSector();
    // Shows the sector with that number as Enter in the sector box does. False when no
    // other sector is shown (the user kept the edits, or it could not be read).
    bool showSector(quint64 sector);
    void sectorfillimbClick();
    void sectormasbClick();
    void sectorparabClick();
    void sectorfunbClick();
    void shkotesektoribClick();
    void Edit2Click();
    // Asks before a sector is written under a mounted file system; false when declined.
    bool confirmDeviceWrite();
    // The skip-zero scan of a device: the sector on screen, then the sectors after it.
    void skipZeroOnDevice();
    void Timer3Timer();
    // Stops every device scan and search and hides the progress window.
    void stopDeviceScans();

signals:
    // The caption's part after the program's name ("[sdb]").
    void titleChanged(const QString &shownName);

private:
    DeviceDocument *deviceDocument();
    // Reads the sector whose number stands in Edit2 and shows it.
    void loadSector();
    // The sector number in the sector box; when it is not a number, the user is told so.
    std::optional<quint64> typedSectorNumber();
    // The caret on byte index of the sector in memory, its row brought into view.
    void showCaretInSector(qint64 index);
    void reportSectorReadFailure(quint64 sector, const IoStatus &status);

    QLineEdit *Edit2;
    QLabel *Label3;
    QTimer *Timer3;
    EditorSession &m_session;
    PaneView *m_pane;
    const Reporter &m_reporter;
    QWidget *m_window;
    std::function<bool(bool beforeReplacing)> m_askToSaveChanges;
    // The user gave up the unsaved changes when opening the drive list, and has made none
    // since: a device chosen from the list opens without asking again.
    bool m_changesGivenUp = false;
    TForm5 *m_drives = nullptr;
    TForm6 *m_progress = nullptr;
    int m_progressInterval = 33;

    std::unique_ptr<SkipZero> m_zeroScan;
    quint64 m_zeroScanPosition = 0; // the progress bar's sector
    QElapsedTimer m_progressClock;  // since the progress window was last brought up to date
};
