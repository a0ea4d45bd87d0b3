// Window placement on Wayland compositors that offer the layer shell (wlroots compositors, KWin):
// the strip is a layer surface docked to its screen edge.
#pragma once

#include "platform/Platform.h"

#include <QHash>
#include <QPointer>
#include <QRect>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct wl_compositor;
struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct zwlr_layer_shell_v1;

namespace quillet::platform {

class LayerPopups;
class LayerStrip;

// Qt 6.4 has no layer-shell API. Qt is asked (QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT, set before
// QApplication) to give a window with Qt::BypassWindowManagerHint a wl_surface without a role, and
// that surface becomes a layer surface before Qt first commits it. Qt makes a new surface on every
// show and destroys it on every hide, so its platform window's surface signals are followed.
//
// The top and bottom layers stand for the topmost band; keyboard interactivity stands for
// activation: exclusive while the editor is summoned, none once it slides out, so the compositor
// hands the keyboard back to the window that had it.
class WaylandWindowSystem : public WindowSystem
{
public:
    // Null, with the reason, when something Quillet relies on is not there: Qt's wayland platform,
    // its private native interface, the roleless-surface setting, the compositor's layer shell.
    static std::unique_ptr<WaylandWindowSystem> create(QString *whyNot);
    ~WaylandWindowSystem() override;
    WaylandWindowSystem(const WaylandWindowSystem &) = delete;
    WaylandWindowSystem &operator=(const WaylandWindowSystem &) = delete;

    // The part of the output left by panels that reserve room (the compositor's answer to a surface
    // stretched to all four edges, never shown), in device-independent pixels.
    std::optional<QSize> usableArea();

    void makeStrip(QWidget *window) override;
    void placeWindow(QWidget *window, const QRect &rect) override;
    void setTopmost(QWidget *window, bool on) override;
    void reshowWithoutActivation(QWidget *window) override;
    bool forceForeground(QWidget *window) override;

private:
    WaylandWindowSystem() = default;
    LayerStrip *stripOf(QWidget *window) const;

    wl_display *m_display = nullptr;
    // Our own queue: the layer surfaces' events are ours to dispatch, never Qt's.
    wl_event_queue *m_queue = nullptr;
    wl_display *m_displayWrapper = nullptr;
    wl_registry *m_registry = nullptr;
    zwlr_layer_shell_v1 *m_shell = nullptr;
    wl_compositor *m_compositor = nullptr;
    uint32_t m_shellVersion = 0;
    std::vector<std::unique_ptr<LayerStrip>> m_strips;
    // Watches the whole application for menus and tool tips shown over the strip.
    std::unique_ptr<LayerPopups> m_popups;
    // Where windows were placed before they became strips.
    QHash<QWidget *, QRect> m_placed;
};

} // namespace quillet::platform
