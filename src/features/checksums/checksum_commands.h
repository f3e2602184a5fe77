// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class ChecksumWindow;
class EditorSession;
class PageView;
class Reporter;
class TForm6;
class QWidget;

// Tools > Checksums: the window, and the runs it starts over the selection or the whole
// document (a file's working copy, unsaved edits included; a device's bytes), with the
// progress window and Cancel; a failed read is reported with its offset and leaves no
// value. The ticked algorithms are kept for the next start.
class ChecksumCommands : public QObject
{
    Q_OBJECT
public:
    struct Host {
        std::function<TForm6 *()> progressWindow; // null: no progress window
        std::function<QString()> settingsFolder;  // where the choice is kept; empty: the user's
    };
    ChecksumCommands(EditorSession &session, PageView &view, const Reporter &reporter, Host host,
                     QWidget *owner, QObject *parent = nullptr);
    ~ChecksumCommands() override;

    ChecksumWindow *window() const { return m_window.get(); }
    // Shows the window (modeless), the choice as kept.
    void showWindow();
    // Computes the ticked algorithms; false when nothing was computed.
    bool compute();
    // Saves the values as a checksum file where the user chooses.
    void save();
    void languageChanged();
    // Milliseconds a run goes on before the progress window shows (tests: 0, at once).
    void setProgressDelay(int milliseconds) { m_progressDelay = milliseconds; }

private:
    EditorSession &m_session;
    PageView &m_view;
    const Reporter &m_reporter;
    Host m_host;
    QWidget *m_owner;
    int m_progressDelay = 300; // shorter runs show no progress window
    // A window of its own, not one of the main window's controls, whose texts the language
    // switch leaves to it.
    std::unique_ptr<ChecksumWindow> m_window;
    // What the values shown are of, worded by rangeText() in the language in force.
    struct ValuesRange {
        bool whole = true;
        qint64 offset = 0;
        qint64 length = 0;
    };
    QString rangeText() const;
    ValuesRange m_valuesRange;
    QString m_valuesName; // the name the checksum file gives the values
};
