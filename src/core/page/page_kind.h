// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/page/view_options.h"

class Document;

// How the page shows what is open: the one place where a file and a device's sector are
// told apart for the page on screen and the window around it.
struct PageKind {
    bool open = false;
    // A file's rows are labelled with their offsets, in the radix that a Hex or Decimal base
    // brings along; a sector's offset column stays empty.
    bool offsetsShown = false;
    // A file's caret is counted as it moves and read out in the status bar; a sector's
    // status bar stays empty, and its caret is read from the text pane.
    bool caretReadOut = false;
    // A device shows one sector at a time, held in memory: drawn whole on every scroll and
    // shown whole when it fits the page; it shows when a sector has been read, not when the
    // device opens.
    bool sectorPages = false;

    // What the page of the document does; nothing open (null) shows nothing.
    static PageKind of(const Document *document);
    // Characters of an offset label for a document of size bytes: as many as its last
    // offset needs, 8 where no offsets are shown.
    int offsetLabelChars(qint64 size, OffsetRadix radix) const;
};
