// Whether the Wayland compositor named by WAYLAND_DISPLAY offers the layer shell, asked on a
// connection of our own before Qt makes its own.
#pragma once

namespace quillet::platform {

enum class WaylandCompositor { Unreachable, OffersLayerShell, LacksLayerShell };

WaylandCompositor probeWaylandCompositor();

} // namespace quillet::platform
