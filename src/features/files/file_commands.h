// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/document/file_document.h"

class BackgroundCopy;
class EditorSession;
class PageView;
class QWidget;
class Reporter;

// Files as the document and the document's life: Open (through a working copy, with the
// recovery of a run that did not end normally), Save with a backup, Save As, the question
// about unsaved changes, the close of the window, the command line's path, and the end of
// the program by a signal or a logout.
class FileCommands : public QObject
{
    Q_OBJECT
public:
    // What the files feature asks of the devices feature.
    struct DeviceHooks {
        std::function<void()> stopScans;    // stops every device scan and search
        std::function<bool()> confirmWrite; // the question before a sector is written
        // Opens the block device at path, called name; false when it was not opened.
        std::function<bool(const QString &path, const QString &name)> open;
    };
    // window: the main window, which the copy's progress window stands over.
    FileCommands(EditorSession &session, PageView &view, const Reporter &reporter, DeviceHooks devices,
                 QWidget *window, QObject *parent = nullptr);
    ~FileCommands() override;

    void qeleskedarbClick(); // Open
    void majemenbClick();    // Save
    void majemensibClick();  // Save As
    // File > Restore In-Place Backup: the old bytes of the last in-place Save are written
    // back as one step (Save then makes the file as it was before that Save).
    void restoreInPlaceBackup();
    // Opens path as the file document, without prompt or dialog; the caption shows
    // shownPath. False when it could not be opened (the user was told why).
    // offerInPlace: a large file (or one whose folder lacks room for its copy) is offered
    // to be edited in place, as the user's own opens do; otherwise it gets a working copy.
    bool openFileDocument(const QString &path, const QString &shownPath, bool offerInPlace = false);
    // Opens path as Open does once the file is chosen: the question about unsaved changes
    // first. False when nothing else opened (the document stays as it was).
    bool openChosenFile(const QString &path);
    // The save question for a modified document, in the main window's text or another
    // window's; false when the user cancelled.
    // "No" gives the changes up at once: the document counts as unchanged.
    bool askToSaveChanges();
    bool askToSaveChanges(const QString &saveChangesText);
    // The same question before another document is looked for: "No" leaves the document
    // modified, since the changes go only when another document really takes its place
    // (a cancelled file dialog or a failed open keeps them, still unsaved).
    bool askToSaveChangesBeforeReplacing();
    // Save of the document; false when it failed or was cancelled (the user was told why).
    bool saveDocument();
    // The close of the window: asks about unsaved changes and ends the document; false
    // when the user kept the window open.
    bool mayClose();
    // Close (Ctrl+W): the save question, then nothing is open; the window stays.
    void closeDocument();
    // A file dropped on the window opens as Open would, the save question first.
    bool openDroppedFile(const QString &path) { return openChosenFile(path); }
    // Where the Open and Save As dialogs start: the open file's folder, else the folder a
    // file was last opened from or saved to in this run; empty before either.
    QString dialogFolder() const;
    // Opens what the command line names: arguments holds the program and at most one path.
    void commandLineOpen(const QStringList &arguments);
    // Starts making the working copy of the file the command line names at once, while the
    // splash shows, when opening it asks nothing; commandLineOpen takes the copy up.
    void beginCommandLineOpen(const QStringList &arguments);
    // A file shows its first page while its working copy is still being made; whatever
    // writes or scans it waits here, with the copy's progress window, until the copy is
    // complete. False when the user cancelled the wait (the copy goes on) or the copy
    // failed (the user was told why, and nothing is open).
    bool awaitWorkingCopy();
    // Ends the program at once and without a question, as a terminal signal asks; the
    // program's exit status becomes exitCode. A copy of open or save that is running stops
    // as by its Cancel. The working copy of a modified document stays on disk for the next
    // start to recover; a clean one goes with the window.
    void endWithoutQuestion(int exitCode);
    // A desktop logout: the close box's question when the session lets the program ask.
    // False when the user cancelled (the logout should stop).
    bool endOfSession(bool mayAsk);
    // Milliseconds a copy of open or save runs before its progress window with Cancel shows.
    void setCopyProgressDelay(int milliseconds) { m_copyProgressDelay = milliseconds; }
    // Names the open file in the caption again, its note in the language now chosen.
    void retitle();

signals:
    // The caption's part after the program's name: the file as the user named it.
    void titleChanged(const QString &shownName);
    // Save As wrote a whole copy of the document to path.
    void copySaved(const QString &path);

private:
    EditorSession &m_session;
    PageView *m_pane;
    const Reporter &m_reporter;
    DeviceHooks m_devices;
    QWidget *m_window;
    bool askAboutChanges(const QString &saveChangesText, bool giveUpOnNo);
    // How a file opens: in place (a large file, one whose folder lacks room for the copy,
    // one whose in-place changes a run left unsaved), or through a working copy.
    enum class Way { WorkingCopy, InPlace, InPlaceDroppingChanges, Cancel };
    Way chooseWay(const QString &resolved, const QString &copyPath, bool besideFile, bool offerInPlace);
    bool openInPlace(const QString &path, const QString &shownPath, const QString &resolved, bool besideFile,
                     bool keepChanges);
    // Tells that the working copy is gone and offers Save As for what the document holds.
    void workingCopyLost(const IoStatus &why);
    std::unique_ptr<BackgroundCopy> newCopy(const QString &sourcePath, const QString &copyPath);
    FileDocument::Opened startWorkingCopy(const QString &sourcePath, const QString &copyPath);
    bool completeWorkingCopy();
    void closeUnfinishedCopy();
    void closeShownDocument();
    std::unique_ptr<BackgroundCopy> m_earlyCopy; // begun before the command line's open
    QString m_copyingPath;        // the file whose copy is being made, as the user named it
    bool m_waitingForCopy = false; // awaitWorkingCopy runs

    int m_copyProgressDelay = 500;
    QString m_lastFolder;       // of the file last opened or saved to, for the dialogs
    QString m_titleName;        // the open file as the caption names it
    bool m_titleNote = false;   // its working copy is in the cache folder, which the caption notes
    bool m_titleSystemNote = false; // because the file lies in a folder of the system's
    bool m_ending = false; // endWithoutQuestion ran: running copies stop, nothing is asked
};
