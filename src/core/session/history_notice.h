// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// What became of the history a previous run left beside a working copy when it was taken
// up again, for the user to be told: whether it was refused, how much of a damaged one
// was kept, and what became of an Undo or Redo that the end of that run cut short.
struct HistoryNotice {
    enum class Refused {
        No,
        OtherDocument,  // it belongs to another working copy (or another version of this one)
        EarlierVersion, // written by an earlier version, which did not tie it to its copy
        NotTied,        // the working copy keeps no tie (its file system has no extended attributes)
    };
    enum class Cut {
        No,         // no Undo or Redo was cut short
        Finished,   // it was finished
        RolledBack, // it was turned back: the step stands as it did before
        Left,       // it could be neither: the bytes were left as they are
    };
    QString logPath;
    Refused refused = Refused::No;
    bool damaged = false; // records were lost (not just a record the end of the run cut short)
    qint64 damagedAt = -1; // the first damaged byte of the log
    qint64 stepsFound = 0; // the steps the log told of
    qint64 stepsKept = 0;  // of them, the steps Undo and Redo can still reach
    Cut cut = Cut::No;
    bool cutWasUndo = false; // what was cut short: an Undo (else a Redo)

    bool any() const { return refused != Refused::No || damaged || cut != Cut::No; }
};
