#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class DeviceCommands;
class EditorSession;
class PaneView;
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
    // The message texts the language routines change.
    struct Texts {
        const QString *saveChangesText;
        const QString *replaceExistingText;
    };
    // window: the main window, which the copy's progress window stands over.
    FileCommands(EditorSession &session, PaneView &view, const Reporter &reporter, DeviceCommands &devices,
                 QWidget *window, Texts texts, QObject *parent = nullptr);

    void qeleskedarbClick(); // Open
    void majemenbClick();    // Save
    void majemensibClick();  // Save As
    // Opens path as the file document, without prompt or dialog; the caption shows
    // shownPath. False when it could not be opened (the user was told why).
    bool openFileDocument(const QString &path, const QString &shownPath);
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
    // Opens what the command line names: arguments holds the program and at most one path.
    void commandLineOpen(const QStringList &arguments);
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

signals:
    // The caption's part after the program's name: the file as the user named it.
    void titleChanged(const QString &shownName);

private:
    EditorSession &m_session;
    PaneView *m_pane;
    const Reporter &m_reporter;
    DeviceCommands &m_devices;
    QWidget *m_window;
    Texts m_texts;
    bool askAboutChanges(const QString &saveChangesText, bool giveUpOnNo);

    int m_copyProgressDelay = 500;
    bool m_ending = false; // endWithoutQuestion ran: running copies stop, nothing is asked
};
