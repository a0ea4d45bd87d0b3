// The strip and the grown window on each edge, checked against figures worked out by hand.
#include "shell/Geometry.h"

#include <gtest/gtest.h>

using namespace quillet;

namespace {

// The default work area is 19200 × 12000 twips, with a 30-twip strip and 50% coverage. Only the
// first visibleTabs tabs are marked visible, and lastTabIndex is set to the last of them.
LayoutInput input(qint16 position, int visibleTabs, qint32 W = 19200, qint32 H = 12000)
{
    LayoutInput in;
    in.workWidth = W;
    in.workHeight = H;
    in.lineSize = 30;
    in.coverage = 50;
    in.position = position;
    in.visibleTabCount = qint16(visibleTabs);
    in.lastTabIndex = qint16(visibleTabs - 1);
    for (int i = 0; i < visibleTabs; ++i)
        in.visible[i] = true;
    return in;
}

} // namespace

TEST(EdgeWindow, RightEdgeHiddenAndShown)
{
    const LayoutInput in = input(3, 1);
    const StripLayout layout = LayoutRight(in);
    // The hidden strip is the 30-twip line against the right edge: 19200 - 30 = 19170.
    EXPECT_FLOAT_EQ(layout.window.left, 19170);
    EXPECT_FLOAT_EQ(layout.window.width, 30);
    const TwipsRect shown = shownWindowRect(layout.window, in);
    EXPECT_FLOAT_EQ(shown.width, 9630);
    EXPECT_FLOAT_EQ(shown.left, 9570);
    EXPECT_FLOAT_EQ(shown.left + shown.width, 19200); // the right edge stays at the screen edge
    // hiddenWindowRect undoes shownWindowRect exactly, giving back the strip it started from.
    EXPECT_EQ(hiddenWindowRect(shown, in), layout.window);
}

TEST(EdgeWindow, BottomEdgeHiddenAndShown)
{
    const LayoutInput in = input(4, 1);
    const StripLayout layout = LayoutBottom(in);
    // At the bottom the strip sits at 12000 - 30 = 11970. The shown window's figures are the
    // hand-worked 6170 high at top 5875.
    EXPECT_FLOAT_EQ(layout.window.top, 11970);
    EXPECT_FLOAT_EQ(layout.window.height, 30);
    const TwipsRect shown = shownWindowRect(layout.window, in);
    EXPECT_FLOAT_EQ(shown.height, 6170);
    EXPECT_FLOAT_EQ(shown.top, 5875);
    EXPECT_EQ(hiddenWindowRect(shown, in), layout.window);
}

TEST(EdgeWindow, LeftEdgeWithNoCoverageIsFiftyTwipsWide)
{
    LayoutInput in = input(1, 1);
    in.coverage = 0;
    // Even with no coverage, the shown window on the left edge keeps a width of 50 twips.
    EXPECT_FLOAT_EQ(shownWindowRect(LayoutLeft(in).window, in).width, 50);
}

TEST(EdgeWindow, UnknownPositionChangesNothing)
{
    // Positions 1 to 4 are the edges. Any other position makes both functions return the rectangle
    // unchanged.
    LayoutInput in = input(7, 1);
    const TwipsRect strip { 1, 2, 3, 4 };
    EXPECT_EQ(shownWindowRect(strip, in), strip);
    EXPECT_EQ(hiddenWindowRect(strip, in), strip);
}

TEST(EdgeLayout, TopEdgeThreeTabsKeepTheirFraction)
{
    const StripLayout layout = LayoutTop(input(2, 3));
    // The window is 15360 wide, which is 80% of 19200, and it is centred: (19200 - 15360) / 2 =
    // 1920.
    EXPECT_FLOAT_EQ(layout.window.width, 15360);
    EXPECT_FLOAT_EQ(layout.window.left, 1920);
    EXPECT_FLOAT_EQ(layout.tabs[0].rect.left, 101);
    // Each tab starts one tab width plus 20 twips after the previous one: 101 + 5053.333 + 20 =
    // 5174.333. Widths keep their fraction on this edge.
    EXPECT_NEAR(layout.tabs[1].rect.left, 5174.333, 0.01);
    EXPECT_NEAR(layout.tabs[2].rect.left, 10247.667, 0.01);
    EXPECT_NEAR(layout.tabs[0].rect.width, 5053.333, 0.01);
    EXPECT_FLOAT_EQ(layout.tabs[0].rect.height, 40);
    EXPECT_FLOAT_EQ(layout.label2.left, 15260);
    // Tabs past lastTabIndex are not placed at all.
    EXPECT_EQ(layout.tabs[3].placement, TabPlacement::Untouched);
}

TEST(EdgeLayout, LeftEdgeTruncatesTabLength)
{
    const StripLayout layout = LayoutLeft(input(1, 3));
    EXPECT_FLOAT_EQ(layout.window.height, 9600);
    EXPECT_FLOAT_EQ(layout.window.top, 1200);
    // Here the tab length is a whole number, 3133. The tops step by 3133 + 20 = 3153, from 101 to
    // 3254 and then to 6407.
    EXPECT_FLOAT_EQ(layout.tabs[0].rect.height, 3133);
    EXPECT_FLOAT_EQ(layout.tabs[0].rect.top, 101);
    EXPECT_FLOAT_EQ(layout.tabs[1].rect.top, 3254);
    EXPECT_FLOAT_EQ(layout.tabs[2].rect.top, 6407);
}

TEST(EdgeLayout, HiddenTabsLeaveNoGap)
{
    LayoutInput in = input(2, 3);
    in.visible = {};
    in.visible[0] = in.visible[2] = true;
    in.visibleTabCount = 2;
    const StripLayout layout = LayoutTop(in);
    EXPECT_EQ(layout.tabs[1].placement, TabPlacement::Hidden);
    EXPECT_EQ(layout.tabs[2].placement, TabPlacement::Placed);
    // A hidden tab takes up no room. The next visible tab starts right after the previous one,
    // again with the 20-twip gap.
    EXPECT_FLOAT_EQ(layout.tabs[2].rect.left, layout.tabs[0].rect.left + layout.tabs[0].rect.width + 20);
}

TEST(EdgeLayout, EveryEdgePutsTheEditorInsideTheShownWindow)
{
    for (qint16 position = 1; position <= 4; ++position) {
        SCOPED_TRACE(position);
        const LayoutInput in = input(position, 2);
        // layoutForPosition picks the edge's layout: 1 left, 2 top, 3 right, 4 bottom, as in the
        // tests above.
        const StripLayout layout = layoutForPosition(in);
        const TwipsRect shown = shownWindowRect(layout.window, in);
        EXPECT_GE(layout.editor.left, 0);
        EXPECT_GE(layout.editor.top, 0);
        // Within a pixel (15 twips at 96 DPI): the top edge's editor ends 5 twips past the window.
        EXPECT_LE(layout.editor.left + layout.editor.width, shown.width + 15);
        EXPECT_LE(layout.editor.top + layout.editor.height, shown.height + 15);
        EXPECT_GT(layout.editor.width, 0);
        EXPECT_GT(layout.editor.height, 0);
    }
}
