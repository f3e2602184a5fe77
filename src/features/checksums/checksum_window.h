// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QWidget>

#include "core/checksum/checksum_file.h"
#include "core/checksum/checksum_run.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class Reporter;

// The checksums window, modeless: the algorithms to tick, Compute, what the run went over,
// the values (one line per algorithm, lower-case hex, selectable), Copy, Copy all, Save and
// the Verify field, whose value each line of its length says it matches or not.
class ChecksumWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ChecksumWindow(const Reporter &reporter, QWidget *parent = nullptr);

    QList<QCheckBox *> algorithmBoxes; // in the order of ChecksumAlgorithm
    QPushButton *computeButton;
    QLabel *rangeLabel;  // what the values are of
    QLabel *noteLabel;   // the unsaved edits they include
    QTreeWidget *results;
    QPushButton *copyButton;
    QPushButton *copyAllButton;
    QPushButton *saveButton;
    QLineEdit *verifyEdit;

    QList<ChecksumAlgorithm> tickedAlgorithms() const;
    void setTicked(const QList<ChecksumAlgorithm> &algorithms);

    // The values of a finished run, what they are of, and whether they include unsaved
    // edits; no values: the window shows none (another document, a failed run).
    // unreadBytes: the bytes of the range a rescue map says were not read from the disk.
    void showValues(const QList<ChecksumRun::Value> &values, const QString &range, bool unsavedEdits,
                    qint64 unreadBytes = 0);
    void clearValues();
    const QList<ChecksumRun::Value> &values() const { return m_values; }

    // The texts in the language in force.
    void applyTexts();

signals:
    void computeRequested();
    void saveRequested();
    void tickedChanged();

private:
    void showVerdicts();
    void copyCurrent();
    void copyAll();

    const Reporter &m_reporter;
    QList<ChecksumRun::Value> m_values;
    bool m_unsavedEdits = false;
    qint64 m_unreadBytes = 0;
    void showNote();
    QLabel *verifyLabel;
};
