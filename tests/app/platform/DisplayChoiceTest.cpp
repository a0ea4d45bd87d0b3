// Which of Qt's platforms Quillet asks for before QApplication, and when it warns that the strip
// cannot be docked.
#include "platform/DisplayChoice.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using quillet::platform::decideDisplay;
using quillet::platform::DisplaySession;
using quillet::platform::LayerShell;

struct Case
{
    const char *name;
    DisplaySession session;
    std::optional<LayerShell> compositor; // nullopt: the compositor must not be asked at all
    const char *qtPlatform;
    bool layerShell;
    bool warns;
};

class DisplayChoiceTest : public ::testing::TestWithParam<Case>
{ };

TEST_P(DisplayChoiceTest, PicksThePlatformAndWarnsOnlyWhereTheStripCannotDock)
{
    const Case &c = GetParam();
    int asked = 0;
    const auto choice = decideDisplay(c.session, [&] {
        ++asked;
        return c.compositor.value_or(LayerShell::Offered);
    });
    EXPECT_EQ(asked, c.compositor ? 1 : 0);
    EXPECT_EQ(choice.qtPlatform, QString::fromLatin1(c.qtPlatform));
    EXPECT_EQ(choice.layerShell, c.layerShell);
    EXPECT_EQ(!choice.limitation.isEmpty(), c.warns) << qPrintable(choice.limitation);
}

const Case Cases[] = {
    // An X11 session: Qt's own choice, nothing asked.
    { "x11Only", { {}, false, true }, std::nullopt, "", false, false },
    // wlroots and KWin: Qt's Wayland platform and the layer-shell strip, even with XWayland around.
    { "layerShellWithXWayland", { {}, true, true }, LayerShell::Offered, "wayland", true, false },
    { "layerShellOnly", { {}, true, false }, LayerShell::Offered, "wayland", true, false },
    // GNOME: through XWayland with the X11 strip, silently.
    { "noLayerShellWithXWayland", { {}, true, true }, LayerShell::Missing, "xcb", false, false },
    // No layer shell and no X server: an ordinary window, and the user is told.
    { "noLayerShellNoX11", { {}, true, false }, LayerShell::Missing, "wayland", false, true },
    // A WAYLAND_DISPLAY nobody answers on: the X server if there is one, else Qt's own failure.
    { "staleWaylandWithX11", { {}, true, true }, LayerShell::NoAnswer, "xcb", false, false },
    { "staleWaylandNoX11", { {}, true, false }, LayerShell::NoAnswer, "", false, false },
    // The user's QT_QPA_PLATFORM is never overridden.
    { "userChoseXcb", { "xcb", true, true }, std::nullopt, "", false, false },
    { "userChoseOffscreen", { "offscreen", true, false }, std::nullopt, "", false, false },
    { "userChoseWaylandWithLayerShell", { "wayland", true, true }, LayerShell::Offered, "", true, false },
    { "userChoseWaylandWithout", { "wayland-egl", true, true }, LayerShell::Missing, "", false, true },
};

INSTANTIATE_TEST_SUITE_P(Sessions, DisplayChoiceTest, ::testing::ValuesIn(Cases),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
