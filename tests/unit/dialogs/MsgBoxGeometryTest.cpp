// Placement of the custom message box and its buttons, in twips.
#include "dialogs/MsgBoxGeometry.h"
#include "dialogs/VirtualKey.h"

#include <Qt>

#include <gtest/gtest.h>

#include <ostream>

namespace quillet::msgbox {
namespace {

struct PlacementCase
{
    const char *name;
    QRect mainWindow;
    QSize screen;
    QPoint expected;
};

void PrintTo(const PlacementCase &c, std::ostream *os)
{
    *os << c.name;
}

class PlacementTest : public ::testing::TestWithParam<PlacementCase>
{ };

TEST_P(PlacementTest, CentresOverTheMainWindowAndStaysOnScreen)
{
    const PlacementCase &c = GetParam();
    EXPECT_EQ(keptOnScreen(centredOver(c.mainWindow, BoxSize), BoxSize, c.screen), c.expected);
}

// Box 5535 x 1270 twips; screen 19200 x 14400 twips unless a case says otherwise.
INSTANTIATE_TEST_SUITE_P(MsgBox, PlacementTest,
    ::testing::Values(
        // 1000 + 8000/2 - 5535/2 = 2233 (integer halves, as the box size is even/odd)
        PlacementCase { "centred", { 1000, 2000, 8000, 6000 }, { 19200, 14400 },
            { 1000 + 4000 - 2767, 2000 + 3000 - 635 } },
        PlacementCase { "left_of_screen_starts_at_0", { 0, 5000, 300, 6000 }, { 19200, 14400 },
            { 0, 5000 + 3000 - 635 } },
        PlacementCase {
            "above_screen_starts_at_0", { 4000, 0, 8000, 100 }, { 19200, 14400 }, { 4000 + 4000 - 2767, 0 } },
        PlacementCase { "thin_strip_at_top_left", { 0, 0, 150, 150 }, { 19200, 14400 }, { 0, 0 } },
        PlacementCase {
            "right_edge_moved_back", { 18000, 3000, 1200, 2000 }, { 19200, 14400 }, { 19200 - 5535, 3365 } },
        PlacementCase {
            "bottom_edge_moved_back", { 3000, 14200, 4000, 200 }, { 19200, 14400 }, { 2233, 14400 - 1270 } },
        PlacementCase {
            "bottom_right_corner", { 18900, 14100, 300, 300 }, { 19200, 14400 }, { 13665, 13130 } }),
    [](const auto &info) { return std::string(info.param.name); });

struct ButtonCase
{
    int count;
    std::array<bool, 3> visible;
    std::array<int, 3> centres; // centre of each visible button; ignored for hidden ones
};

void PrintTo(const ButtonCase &c, std::ostream *os)
{
    *os << c.count << " buttons";
}

class ButtonRowTest : public ::testing::TestWithParam<ButtonCase>
{ };

TEST_P(ButtonRowTest, PlacesAndHidesButtons)
{
    const ButtonCase &c = GetParam();
    const int width = 5600;
    const int button = 1000;
    const ButtonRow row = buttonRow(c.count, width, button);
    EXPECT_EQ(row.visible, c.visible);
    for (int i = 0; i < 3; ++i) {
        if (c.visible[i]) {
            EXPECT_EQ(row.left[i] + button / 2, c.centres[i]) << "button " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MsgBox, ButtonRowTest,
    ::testing::Values(
        // quarter, half, three quarters of the width
        ButtonCase { 3, { true, true, true }, { 1400, 2800, 4200 } },
        // 100 twips either side of the middle
        ButtonCase { 2, { true, true, false }, { 2800 - 100 - 500, 2800 + 100 + 500, 0 } },
        ButtonCase { 1, { true, false, false }, { 2800, 0, 0 } }));

TEST(ButtonRowTest, ButtonsTooWideForTheirQuartersStandApartInAWideEnoughBox)
{
    // Captions such as "Next &File (F3)" need more than the design's 1095 twips.
    for (const int button : { 1400, 1700, 2500 }) {
        for (const int count : { 1, 2, 3 }) {
            const int width = boxWidthFor(count, button, BoxSize.width());
            const ButtonRow row = buttonRow(count, width, button);
            EXPECT_GE(row.left[0], ButtonGap) << count << " x " << button;
            EXPECT_LE(row.left[count - 1] + button + ButtonGap, width) << count << " x " << button;
            for (int i = 1; i < count; ++i)
                EXPECT_GE(row.left[i] - (row.left[i - 1] + button), ButtonGap) << count << " x " << button;
        }
    }
    // Buttons that fit keep the design's box.
    EXPECT_EQ(boxWidthFor(3, ButtonSize.width(), BoxSize.width()), BoxSize.width());
}

TEST(ButtonRowTest, CountsOutsideTheRangeStillShowAtLeastOneButton)
{
    EXPECT_EQ(buttonRow(0, 5600, 1000).visible, (std::array<bool, 3> { true, false, false }));
    EXPECT_EQ(buttonRow(7, 5600, 1000).visible, (std::array<bool, 3> { true, true, true }));
}

TEST(VirtualKeyTest, MapsQtKeysToTheCodesCallersUse)
{
    const std::pair<int, int> table[] = { { Qt::Key_F2, 113 }, { Qt::Key_F3, 114 }, { Qt::Key_F1, 112 },
        { Qt::Key_F12, 123 }, { Qt::Key_Escape, 27 }, { Qt::Key_A, 65 }, { Qt::Key_Z, 90 }, { Qt::Key_0, 48 },
        { Qt::Key_9, 57 }, { Qt::Key_Return, 13 }, { Qt::Key_Enter, 13 }, { Qt::Key_Space, 32 },
        { Qt::Key_Delete, 46 },
        // no virtual key: must be 0, which callers use for "no key"
        { Qt::Key_Exclam, 0 }, { Qt::Key_unknown, 0 }, { Qt::Key_Adiaeresis, 0 } };
    for (const auto &[qtKey, expected] : table)
        EXPECT_EQ(virtualKeyFromQtKey(qtKey), expected) << "Qt key 0x" << std::hex << qtKey;
}

} // namespace
} // namespace quillet::msgbox
