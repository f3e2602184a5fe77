// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/page/page_kind.h"

#include <algorithm>

#include "core/document/document.h"
#include "core/page/renderer.h"

// Derives the display flags from the document's kind, treating every kind but File as sector
// pages, and takes the label width from them.
PageKind PageKind::of(const Document *document)
{
    PageKind kind;
    if (!document)
        return kind;
    kind.open = true;
    const bool file = document->kind() == Document::Kind::File;
    kind.offsetsShown = file;
    kind.caretReadOut = file;
    kind.sectorPages = !file;
    return kind;
}

int PageKind::offsetLabelChars(qint64 size, OffsetRadix radix) const
{
    // An empty file is measured as offset 0, not -1.
    return offsetsShown ? Renderer::offsetLabelLength(std::max<qint64>(0, size - 1), radix) : 8;
}
