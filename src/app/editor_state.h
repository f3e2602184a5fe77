#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

#include "platform/working_copy.h"

// Marker words of the editor state. Markers are compared by exact equality.
namespace Marker {
inline constexpr char File[] = "file";
inline constexpr char Device[] = "device";
inline constexpr char Modified[] = "undryshu";
inline constexpr char Unchanged[] = "kurgjo";
inline constexpr char NumberPane[] = "hextek";
inline constexpr char TextPane[] = "teksti";
inline constexpr char NoPane[] = "kurjgo";
} // namespace Marker

// What is open and where its bytes live.
struct DocumentState {
    QByteArray kind;     // "file", "device" or empty before anything was opened
    QByteArray modified; // "undryshu" or "kurgjo"; empty counts as unchanged

    QString sourcePath;
    QString fileName;
    QString workingCopyPath;
    QString backupPath;
    std::unique_ptr<WorkingCopy> fileHandle;
    qint64 size = 0;

    QString deviceName;
    int sectorSize = 0;
    quint64 sectorOffset = 0;
    QByteArray sectorBuffer;
    QByteArray sectorChars;
    quint64 deviceLength = 0;
    quint64 lastSector = 0;
    bool deviceReadOnly = false;

    bool isFile() const { return kind == Marker::File; }
    bool isDevice() const { return kind == Marker::Device; }
    bool isModified() const { return modified == Marker::Modified; }
};

// How the bytes are laid out on screen and where the caret is.
struct ViewState {
    int bytesPerRow = 0;
    int rowsPerPage = 0;
    int pageSize = 0;
    qint64 pageFirstRow = 0; // the scroll position the panes were last filled for
    qint64 pageOffset = 0;   // working-copy offset the page buffer was last read from
    QByteArray focusedPane;  // "hextek", "teksti", "kurjgo" or empty
    qint64 caretOffset = 0;
    qint64 selectionLength = 0;
    qint64 restoreLength = 0;
    bool mouseSelecting = false;
    bool autoScrolling = false;
};

// The bytes of the visible page and their display characters.
struct PageBuffer {
    QByteArray bytes;
    QByteArray chars;
    qint64 valid = 0; // bytes the last load really read
};
