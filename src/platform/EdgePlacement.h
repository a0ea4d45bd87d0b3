// Which screen edge a docked window belongs to, for window systems that place a window by an edge
// and a distance from it rather than by coordinates (a Wayland layer surface).
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace quillet::platform {

enum class ScreenEdge { Left, Top, Right, Bottom };

struct EdgePlacement
{
    ScreenEdge edge = ScreenEdge::Left;
    // Distance of the window's outer side from that edge, in the window's pixels; negative when
    // the window reaches past it (the grown bottom editor does, by a few pixels).
    int margin = 0;
    QSize size;
};

// The edge a window at `window` (screen coordinates) on a screen of `screen` is docked to. The
// window stays on `previous` while it still reaches that edge, so growing into the editor never
// flips it to the opposite side; otherwise it is the nearest edge, and at a corner the one across
// the window's thin side.
EdgePlacement placeOnEdge(const QRect &window, const QSize &screen, std::optional<ScreenEdge> previous);

// Where a popup (a menu, a tool tip) at `popup` (screen coordinates) goes on the output `output`:
// its distance from the output's top-left corner, moved so that the whole popup stays on the
// output (its top-left corner wins when it is larger than the output).
QPoint popupOffset(const QRect &popup, const QRect &output);

} // namespace quillet::platform
