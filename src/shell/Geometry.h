// Where the main window and its controls sit, in twips, for each screen edge: the thin strip
// while the editor is hidden, the grown window while it is shown, and the controls inside.
// Pure arithmetic over the work area and the settings; pixels are the widgets' business.
#pragma once

#include "config/TabList.h"

#include <array>

namespace quillet {

struct TwipsRect
{
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;

    bool operator==(const TwipsRect &) const = default;
};

enum class TabPlacement { Untouched, Placed, Hidden };

struct TabSlot
{
    TabPlacement placement = TabPlacement::Untouched;
    TwipsRect rect; // meaningful when placed
};

// The values every layout reads.
struct LayoutInput
{
    qint32 workWidth = 0; // W
    qint32 workHeight = 0; // H
    qint16 lineSize = 30; // L
    qint16 coverage = 50; // C
    qint16 position = 2; // 1 left, 2 top, 3 right, 4 bottom
    qint16 visibleTabCount = 1; // n, never 0
    qint16 lastTabIndex = -1;
    std::array<bool, MaxTabs> visible {};
};

// The strip and the controls inside the window, as one edge layout leaves them. Controls whose
// values a layout does not set keep their start-up values (Label1 is 100 x 100 at the corner,
// Label4 is 255 high).
struct StripLayout
{
    TwipsRect window; // the hidden strip
    std::array<TabSlot, MaxTabs> tabs;
    TwipsRect label1 { 0, 0, 100, 100 }; // configuration square
    TwipsRect label2; // quit marker
    TwipsRect label4 { 0, 0, 0, 255 }; // title bar
    TwipsRect editor; // rtfData
    float frame1Top = 0;
};

StripLayout LayoutLeft(const LayoutInput &in);
StripLayout LayoutTop(const LayoutInput &in);
StripLayout LayoutRight(const LayoutInput &in);
StripLayout LayoutBottom(const LayoutInput &in);
// The layout for in.position; any other value lays out the top edge.
StripLayout layoutForPosition(const LayoutInput &in);

// The window's rectangle with the editor shown: the hidden strip with the values that sliding in
// changes. An unknown position changes nothing.
TwipsRect shownWindowRect(const TwipsRect &hiddenStrip, const LayoutInput &in);
// The inverse: what sliding out restores.
TwipsRect hiddenWindowRect(const TwipsRect &shownWindow, const LayoutInput &in);

} // namespace quillet
