// A bare registry round trip: the compositor lists its globals, and the connection goes again.
#include "platform/wayland/LayerShellProbe.h"

#include <wayland-client.h>

#include <cstring>

namespace quillet::platform {

namespace {

// Registry listener callback: data is the caller's bool, set once the compositor lists the layer
// shell global; other globals are ignored.
void noteGlobal(void *data, wl_registry *, uint32_t, const char *interface, uint32_t)
{
    if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0)
        *static_cast<bool *>(data) = true;
}

void noteGlobalRemoved(void *, wl_registry *, uint32_t)
{ }

const wl_registry_listener ProbeListener { noteGlobal, noteGlobalRemoved };

} // namespace

WaylandCompositor probeWaylandCompositor()
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return WaylandCompositor::Unreachable;
    bool offered = false;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &ProbeListener, &offered);
    // One round trip is enough, since the compositor sends every global before it answers the
    // sync; a negative result means the connection failed.
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    // The probe connection is closed before returning, so Qt's own connection is unaffected.
    wl_display_disconnect(display);
    if (!answered)
        return WaylandCompositor::Unreachable;
    return offered ? WaylandCompositor::OffersLayerShell : WaylandCompositor::LacksLayerShell;
}

} // namespace quillet::platform
