// The screen edge a docked window hangs on, where the window system places by edge and distance.
#include "platform/EdgePlacement.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using quillet::platform::placeOnEdge;
using quillet::platform::ScreenEdge;

const QSize Screen(1280, 800);

struct Case
{
    const char *name;
    QRect window;
    std::optional<ScreenEdge> previous;
    ScreenEdge edge;
    int margin;
};

class EdgePlacementTest : public ::testing::TestWithParam<Case>
{ };

TEST_P(EdgePlacementTest, FindsTheEdgeAndTheDistanceFromIt)
{
    const Case &c = GetParam();
    const auto placement = placeOnEdge(c.window, Screen, c.previous);
    EXPECT_EQ(int(placement.edge), int(c.edge));
    EXPECT_EQ(placement.margin, c.margin);
    EXPECT_EQ(placement.size, c.window.size());
}

const Case Cases[] = {
    // The four strips, 6 px thick and 80% long, centred.
    { "leftStrip", { 0, 80, 6, 640 }, std::nullopt, ScreenEdge::Left, 0 },
    { "topStrip", { 128, 0, 1024, 6 }, std::nullopt, ScreenEdge::Top, 0 },
    { "rightStrip", { 1274, 80, 6, 640 }, std::nullopt, ScreenEdge::Right, 0 },
    { "bottomStrip", { 128, 794, 1024, 6 }, std::nullopt, ScreenEdge::Bottom, 0 },
    // Grown editors keep their edge, even where they reach past it or across the whole screen.
    { "grownBottomPastTheEdge", { 128, 384, 1024, 419 }, ScreenEdge::Bottom, ScreenEdge::Bottom, -3 },
    { "grownRight", { 634, 80, 646, 640 }, ScreenEdge::Right, ScreenEdge::Right, 0 },
    { "grownLeftFullWidth", { 0, 80, 1283, 640 }, ScreenEdge::Left, ScreenEdge::Left, 0 },
    // A new configuration moves the strip to another edge: the old one is let go.
    { "movedFromLeftToRight", { 1274, 80, 6, 640 }, ScreenEdge::Left, ScreenEdge::Right, 0 },
    { "movedFromTopToBottom", { 128, 794, 1024, 6 }, ScreenEdge::Top, ScreenEdge::Bottom, 0 },
    // At a corner, the thin side decides: tall hangs on the side, wide on the top.
    { "tallInTheCorner", { 0, 0, 6, 640 }, std::nullopt, ScreenEdge::Left, 0 },
    { "wideInTheCorner", { 0, 0, 1024, 6 }, std::nullopt, ScreenEdge::Top, 0 },
    // A pixel of rounding off the edge is still on it.
    { "onePixelOff", { 1, 80, 6, 640 }, ScreenEdge::Left, ScreenEdge::Left, 1 },
};

INSTANTIATE_TEST_SUITE_P(Windows, EdgePlacementTest, ::testing::ValuesIn(Cases),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace

namespace {

using quillet::platform::popupOffset;

struct PopupCase
{
    const char *name;
    QRect popup;
    QRect output;
    QPoint offset;
};

class PopupOffsetTest : public ::testing::TestWithParam<PopupCase>
{ };

TEST_P(PopupOffsetTest, KeepsThePopupOnTheOutput)
{
    const PopupCase &c = GetParam();
    EXPECT_EQ(popupOffset(c.popup, c.output), c.offset);
}

const PopupCase PopupCases[] = {
    { "inside", { 300, 200, 180, 240 }, { 0, 0, 1280, 800 }, { 300, 200 } },
    { "pastTheRightAndBottom", { 1200, 700, 180, 240 }, { 0, 0, 1280, 800 }, { 1100, 560 } },
    { "leftOfAndAboveTheOutput", { -20, -5, 180, 240 }, { 0, 0, 1280, 800 }, { 0, 0 } },
    // A second output to the right: the distance is from its own corner.
    { "onASecondOutput", { 1500, 100, 180, 240 }, { 1280, 0, 1024, 768 }, { 220, 100 } },
    { "largerThanTheOutput", { 50, 50, 1400, 900 }, { 0, 0, 1280, 800 }, { 0, 0 } },
};

INSTANTIATE_TEST_SUITE_P(Popups, PopupOffsetTest, ::testing::ValuesIn(PopupCases),
    [](const ::testing::TestParamInfo<PopupCase> &info) { return std::string(info.param.name); });

} // namespace
