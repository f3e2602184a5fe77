/*
 * Turns a window size, a number base and an offset label length into the places of the panes and
 * the size of a page. Bytes per row come first, because the pane widths and left edges are derived
 * from that count. Room for labels longer than eight characters is taken from the width at the
 * start and added back to the left edges.
 */
#include "app/layout.h"

#include <algorithm>

int charactersPerByte(Base base)
{
    return cellWidth(base) + 1;
}

Layout computeLayout(int windowWidth, int windowHeight, Base base, int offsetLabelChars)
{
    Layout l;
    const int extra = std::max(0, offsetLabelChars - 8) * Layout::CharWidth;
    const int width = windowWidth - extra;

    l.columnBudget = (width - 130) / charactersPerByte(base);
    l.bytesPerRow = std::clamp(l.columnBudget / Layout::CharWidth, 1, Layout::MaximumBytesPerRow);
    l.cellUnit = Layout::CharWidth * l.bytesPerRow - 1;

    switch (base) {
    case Base::Hex: l.hextekWidth = 3 * l.cellUnit + 7; break;
    case Base::Decimal:
    case Base::Octal: l.hextekWidth = 4 * l.cellUnit + 7; break;
    case Base::Binary: l.hextekWidth = 9 * l.cellUnit + 11; break;
    }

    l.offsetWidth = Layout::DesignedOffsetWidth + extra;
    l.hextekLeft = Layout::DesignedOffsetWidth + extra;
    l.tekstiWidth = width - l.hextekWidth - 118;
    l.tekstiLeft = l.hextekWidth + 84 + extra;
    l.livritiLeft = l.hextekWidth + l.tekstiWidth + 83 + extra;

    l.paneHeight = windowHeight - 119;
    l.livritiHeight = l.paneHeight; // the scroll bar runs beside the whole panes
    const int maxHeight = Layout::LineHeight * Layout::MaximumRowsPerPage;
    l.rowsPerPage = l.paneHeight < maxHeight ? l.paneHeight / Layout::LineHeight - 2
                                             : Layout::MaximumRowsPerPage;
    // A pane less than three lines high would give zero rows or fewer, so one row is the floor and
    // the page size stays positive.
    l.rowsPerPage = std::max(1, l.rowsPerPage);
    l.pageSize = l.bytesPerRow * l.rowsPerPage;
    return l;
}
