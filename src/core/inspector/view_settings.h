// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <optional>
#include <utility>

// What the user chose to see beside the panes and where the windows stood, kept in a file of its own
// (morvanex-view.ini) in the user's configuration folder, apart from Morvanex.ini.
class ViewSettings
{
public:
    // folder: where the file is kept; empty for the user's configuration folder.
    explicit ViewSettings(const QString &folder = QString());

    QString filePath() const { return m_path; }
    // Whether the data inspector is shown; hidden when nothing was recorded.
    bool inspectorShown() const;
    // Records it; false when the file could not be written.
    bool setInspectorShown(bool shown) const;
    // The main window's size and place and its panels' places, as the window saved them
    // when it closed last; empty when nothing was recorded.
    QByteArray windowGeometry() const;
    QByteArray windowState() const;
    // Records them; false when the file could not be written.
    bool setWindowPlaces(const QByteArray &geometry, const QByteArray &state) const;

    // Whether the device scans go on past the sectors they cannot read; not when nothing was
    // recorded.
    bool goOnPastUnreadable() const;
    bool setGoOnPastUnreadable(bool goOn) const;

    // How much undo history a Save keeps, as the user set it in the file ("history/steps",
    // "history/megabytes"): the steps (at least 1) and the bytes of log (at least 1 MiB);
    // the defaults (100 steps, 1 GiB) where nothing or nothing sound was set.
    qint64 historySteps() const;
    qint64 historyBytes() const;

    // The value kept under key; nothing when none is, or when the file may not be handed
    // to QSettings, which would wait for ever on a named pipe (only an ordinary file of a
    // sane size is read). Whoever keeps settings of their own in the file goes through
    // these two.
    std::optional<QVariant> recorded(const QString &key) const;
    // Keeps each value under its key; false when the file could not be written (it is
    // written only where it is such a file or none is there yet; its folder is made).
    bool record(std::initializer_list<std::pair<QString, QVariant>> values) const;

private:
    QString m_path;
};
