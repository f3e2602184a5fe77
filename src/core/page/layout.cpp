// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/page/layout.h"

#include <algorithm>
#include <iterator>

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
    l.rowsPerPage = std::max(1, l.rowsPerPage);
    l.pageSize = l.bytesPerRow * l.rowsPerPage;
    return l;
}

namespace {

constexpr int ButtonSize = 28;
constexpr int GotoBoxHeight = 21;
constexpr int DesignedGotoBoxWidth = 56;
constexpr int ToolbarLeft = 64;
constexpr int ToolbarTop = 30;
constexpr int PackedGap = 4;      // between the buttons of one group
constexpr int PackedGroupGap = 8; // between groups, and after the view boxes
constexpr int RightMargin = 4;    // kept free at the window's right edge

struct DesignedItem {
    const char *name;
    int x; // before the goto box grows
    int y;
    int group;
};

// The toolbar as designed, in its order; the groups are the commands that belong together.
constexpr DesignedItem designedToolbar[] = {
    {"qeleskedarb", 64, 30, 0},    {"qelediskunb", 98, 30, 0},
    {"majemenb", 153, 30, 1},      {"majemensib", 187, 30, 1},
    {"kopjob", 243, 30, 2},        {"ngjitezavencob", 277, 30, 2},
    {"lypb", 328, 30, 3},          {"lypmasb", 362, 30, 3},
    {"lypparab", 396, 30, 3},      {"lypzavencob", 430, 30, 3},
    {"ngalartposhtb", 488, 30, 4}, {"shkotetek", 522, 36, 4},
    {"ngagjysaposhtb", 584, 30, 4}, {"ngagjysanaltb", 618, 30, 4},
    {"ngaposhtlartb", 652, 30, 4}, {"kalozerob", 702, 30, 5},
    {"facebookb", 751, 29, 6},     {"donacionb", 793, 29, 6},
};
constexpr int ItemCount = int(std::size(designedToolbar));
constexpr int GotoBox = 11;
constexpr int WebLinks = 6; // the group of the maker's web links, also in the menus

int itemWidth(int item, int box)
{
    return item == GotoBox ? box : ButtonSize;
}

// The designed place of an item; those after the goto box move right as it grows.
QRect designedRect(int item, int box)
{
    const DesignedItem &d = designedToolbar[item];
    const int x = d.x + (item > GotoBox ? box - DesignedGotoBoxWidth : 0);
    return QRect(x, d.y, itemWidth(item, box), item == GotoBox ? GotoBoxHeight : ButtonSize);
}

QList<ToolbarPlace> designedPlaces(int box)
{
    QList<ToolbarPlace> places;
    for (int i = 0; i < ItemCount; ++i)
        places.append({QString::fromLatin1(designedToolbar[i].name), designedRect(i, box), true});
    return places;
}

int packedGapBefore(int item)
{
    return designedToolbar[item].group == designedToolbar[item - 1].group ? PackedGap
                                                                          : PackedGroupGap;
}

// All in the toolbar row: the designed places where they fit, else every gap narrowed
// from its designed width toward its packed one by the same share. False when even the
// packed row is too wide.
bool oneRow(int right, int box, QList<ToolbarPlace> &places)
{
    places = designedPlaces(box);
    const int designedSpan = places.last().rect.right() + 1 - ToolbarLeft;
    int packedSpan = itemWidth(0, box);
    for (int i = 1; i < ItemCount; ++i)
        packedSpan += packedGapBefore(i) + itemWidth(i, box);
    const int room = right - ToolbarLeft;
    if (room < packedSpan)
        return false;
    const int slack = std::min(room, designedSpan) - packedSpan;
    const int range = designedSpan - packedSpan;
    int widths = 0, packedGaps = 0, spareGaps = 0;
    for (int i = 0; i < ItemCount; ++i) {
        if (i > 0) {
            const int designedGap = designedRect(i, box).left() - designedRect(i - 1, box).right() - 1;
            packedGaps += packedGapBefore(i);
            spareGaps += designedGap - packedGapBefore(i);
            widths += itemWidth(i - 1, box);
        }
        places[i].rect.moveLeft(ToolbarLeft + widths + packedGaps + spareGaps * slack / range);
    }
    return true;
}

// Whole groups in their order, each in the first row with room for it: the toolbar row,
// then the free part of the view boxes' row above it. The web links take part only when
// withWeb, else they are hidden. False when a group found no room; it is then hidden, so
// that the groups after it keep theirs.
bool twoRows(int right, int upperRowTaken, int box, bool withWeb, QList<ToolbarPlace> &places)
{
    places = designedPlaces(box);
    struct Row {
        int next; // where the next group may start
        int top;
    };
    Row rows[] = {{ToolbarLeft, ToolbarTop}, {upperRowTaken + PackedGroupGap, 0}};
    bool fits = true;
    for (int first = 0; first < ItemCount;) {
        const int group = designedToolbar[first].group;
        int end = first;
        int span = -PackedGap;
        for (; end < ItemCount && designedToolbar[end].group == group; ++end)
            span += PackedGap + itemWidth(end, box);
        Row *row = std::find_if(std::begin(rows), std::end(rows),
                                [&](const Row &r) { return r.next + span <= right; });
        if (group == WebLinks && !withWeb)
            row = std::end(rows);
        else if (row == std::end(rows))
            fits = false;
        if (row == std::end(rows)) {
            for (int i = first; i < end; ++i)
                places[i].shown = false;
            first = end;
            continue;
        }
        int x = row->next;
        for (int i = first; i < end; ++i) {
            const int y = std::max(0, row->top + designedToolbar[i].y - ToolbarTop);
            places[i].rect.moveTopLeft(QPoint(x, y));
            x += itemWidth(i, box) + PackedGap;
        }
        row->next = x - PackedGap + PackedGroupGap;
        first = end;
    }
    return fits;
}

} // namespace

QList<ToolbarPlace> computeToolbar(int windowWidth, int gotoBoxWidth, int upperRowTaken)
{
    const int right = windowWidth - Layout::FrameWidth - RightMargin;
    const int box = std::max(gotoBoxWidth, DesignedGotoBoxWidth);
    QList<ToolbarPlace> places;
    if (oneRow(right, box, places) || twoRows(right, upperRowTaken, box, true, places))
        return places;
    for (int narrower = box; narrower >= DesignedGotoBoxWidth; --narrower) {
        if (twoRows(right, upperRowTaken, narrower, false, places))
            return places;
    }
    // Only where the view boxes' row is full (a device's sector controls): the groups
    // without room are hidden, the others keep their places.
    twoRows(right, upperRowTaken, box, true, places);
    return places;
}
