#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

#include "io/document.h"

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

// What is open: the markers the program's rules test, and the document that holds the
// bytes (a file or a device; what differs between them lives in the document).
struct DocumentState {
    QByteArray kind;     // "file", "device" or empty before anything was opened
    QByteArray modified; // "undryshu" or "kurgjo"; empty counts as unchanged
    std::unique_ptr<Document> document; // null before anything was opened

    bool isFile() const { return kind == Marker::File; }
    bool isDevice() const { return kind == Marker::Device; }
    bool isModified() const { return modified == Marker::Modified; }
    bool isOpen() const { return document != nullptr; }
    // Bytes of the editable space; 0 with nothing open.
    qint64 size() const { return document ? document->size() : 0; }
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
    qint64 selectionAnchor = 0; // where the selection was begun: its first or its end offset
    qint64 firstShownByte = 0;  // the first byte shown when the user last scrolled
    bool mouseSelecting = false;
    bool autoScrolling = false;
};

// The bytes of the visible page and their display characters.
struct PageBuffer {
    QByteArray bytes;
    QByteArray chars;
    qint64 valid = 0; // bytes the last load really read
};
