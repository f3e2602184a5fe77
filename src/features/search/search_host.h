// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

class EditorSession;
class PageView;
class Reporter;
class TForm6;
class QWidget;

// How a search ended: the occurrence shown, the not-found message, a failure told to the
// user, the user's Cancel, or (on a device) still going on over its other sectors.
enum class SearchOutcome { Found, NotFound, Failed, Cancelled, Scanning };

// What the Find and Replace windows and the searches behind them need of the rest of the
// program: the open document, the page on screen, the sentences of failures, the progress
// window of long runs and the device's sector paging.
class SearchHost
{
public:
    virtual ~SearchHost() = default;

    virtual EditorSession &session() = 0;
    virtual PageView &pageView() = 0;
    virtual const Reporter &reporter() const = 0;
    // The window a long run's progress window stands beside.
    virtual QWidget *ownerWindow() = 0;
    // The progress window of long runs; null in a program without one.
    virtual TForm6 *progressWindow() const = 0;
    // The question about unsaved changes, begun with the asking window's own
    // saveChangesText; false when the user cancelled.
    virtual bool askToSaveChanges(const QString &saveChangesText) = 0;
    // The same question in the main window's own text.
    virtual bool askToSaveChanges() = 0;

    // Devices: shows the sector with that number; false when no other sector is shown.
    virtual bool showSector(quint64 sector) = 0;
    // Stops every device scan and search and hides the progress window.
    virtual void stopDeviceScans() = 0;
    // Milliseconds at least between two updates of the progress window of a device scan.
    virtual int progressInterval() const = 0;
};
