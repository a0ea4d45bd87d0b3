// One window of ours shown as a layer surface.
#include "platform/wayland/LayerStrip.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>

#include <wayland-client.h>

#include "wlr-layer-shell-unstable-v1-client.h"

#include <algorithm>

namespace quillet::platform {

namespace {

void onConfigure(void *data, zwlr_layer_surface_v1 *, uint32_t serial, uint32_t width, uint32_t height)
{
    static_cast<LayerStrip *>(data)->configured(serial, width, height);
}

void onClosed(void *data, zwlr_layer_surface_v1 *)
{
    static_cast<LayerStrip *>(data)->closedByCompositor();
}

const zwlr_layer_surface_v1_listener LayerListener { onConfigure, onClosed };

uint32_t anchorOf(ScreenEdge edge)
{
    switch (edge) {
    case ScreenEdge::Left:
        return ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT;
    case ScreenEdge::Top:
        return ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP;
    case ScreenEdge::Right:
        return ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;
    case ScreenEdge::Bottom:
        return ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM;
    }
    return ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT;
}

} // namespace

LayerStrip::LayerStrip(QWidget *window, const LayerShellConnection &connection)
    : m_window(window)
    , m_connection(connection)
{
    window->installEventFilter(this);
}

LayerStrip::~LayerStrip()
{
    if (m_window)
        m_window->removeEventFilter(this);
    dropLayerSurface();
}

bool LayerStrip::follow()
{
    if (!m_window)
        return false;
    m_window->winId(); // makes Qt's platform window if there is none yet
    QWindow *window = m_window->windowHandle();
    // Qt's Wayland platform window is a QObject as well; its surface signals are not public API,
    // so look them up by name and let a Qt without them fail here rather than later.
    auto *platformWindow = window ? dynamic_cast<QObject *>(window->handle()) : nullptr;
    if (!platformWindow)
        return false;
    if (platformWindow == m_followed)
        return true;
    const QMetaObject *meta = platformWindow->metaObject();
    if (meta->indexOfSignal("wlSurfaceCreated()") < 0 || meta->indexOfSignal("wlSurfaceDestroyed()") < 0)
        return false;
    if (m_followed)
        disconnect(m_followed, nullptr, this, nullptr);
    dropLayerSurface();
    // Direct: the layer surface must exist before Qt's first commit of the new surface, which comes
    // right after the signal on the same call stack.
    connect(platformWindow, SIGNAL(wlSurfaceCreated()), this, SLOT(surfaceCreated()), Qt::DirectConnection);
    connect(
        platformWindow, SIGNAL(wlSurfaceDestroyed()), this, SLOT(surfaceDestroyed()), Qt::DirectConnection);
    m_followed = platformWindow;
    adoptExistingSurface();
    return true;
}

void LayerStrip::adoptExistingSurface()
{
    // Qt makes the first surface with the platform window, before anything could follow it; as
    // long as the window has not been shown, nothing has been committed on it yet.
    if (m_layer || !m_window || m_window->isVisible() || !m_window->windowHandle())
        return;
    auto *native = QGuiApplication::platformNativeInterface();
    if (native && native->nativeResourceForWindow("surface", m_window->windowHandle()))
        surfaceCreated();
}

void LayerStrip::place(const QRect &rect)
{
    m_placed = rect;
    commit();
}

void LayerStrip::setTopLayer(bool top)
{
    if (m_top == top)
        return;
    m_top = top;
    commit();
}

void LayerStrip::setKeyboard(bool exclusive)
{
    if (m_exclusiveKeyboard == exclusive)
        return;
    m_exclusiveKeyboard = exclusive;
    commit();
}

void LayerStrip::configured(uint32_t serial, uint32_t width, uint32_t height)
{
    // The size asked for is always set (never 0), so the compositor's answer is that size; the
    // window keeps the one it was given.
    zwlr_layer_surface_v1_ack_configure(m_layer, serial);
    m_configured = QSize(int(width), int(height));
}

bool LayerStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
            // A flag change or a screen change makes Qt build a new platform window. The event
            // comes before Qt shows the window.
            follow();
            adoptExistingSurface();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            commit();
            break;
        default:
            break;
        }
    }
    return false;
}

void LayerStrip::surfaceCreated()
{
    if (!m_window || !m_window->windowHandle() || !m_connection.shell)
        return;
    dropLayerSurface();
    auto *native = QGuiApplication::platformNativeInterface();
    m_surface = static_cast<wl_surface *>(
        native ? native->nativeResourceForWindow("surface", m_window->windowHandle()) : nullptr);
    if (!m_surface)
        return;
    m_layer = zwlr_layer_shell_v1_get_layer_surface(m_connection.shell, m_surface, nullptr,
        m_top ? ZWLR_LAYER_SHELL_V1_LAYER_TOP : ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM, "quillet");
    zwlr_layer_surface_v1_add_listener(m_layer, &LayerListener, this);
    m_closed = false;
    m_sent.reset();
    sendState();
    // The first commit carries no buffer; the compositor answers with a configure, which must be
    // acknowledged before Qt attaches the first one.
    wl_surface_commit(m_surface);
    wl_display_roundtrip_queue(m_connection.display, m_connection.queue);
}

void LayerStrip::surfaceDestroyed()
{
    // The role object goes first: the compositor treats a surface destroyed under it as an error.
    dropLayerSurface();
}

bool LayerStrip::sendState()
{
    if (!m_layer || !m_window)
        return false;
    const QScreen *screen = m_window->screen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize();
    const EdgePlacement placement = placeOnEdge(m_placed.value_or(m_window->geometry()), screenSize, m_edge);
    // Qt reports every move and resize twice over; the compositor hears only of changes.
    const SentState state { placement.edge, placement.margin, placement.size, m_top, m_exclusiveKeyboard };
    if (m_sent && *m_sent == state)
        return false;
    m_sent = state;
    m_edge = placement.edge;
    zwlr_layer_surface_v1_set_anchor(m_layer, anchorOf(placement.edge));
    zwlr_layer_surface_v1_set_size(m_layer, uint32_t(std::max(1, placement.size.width())),
        uint32_t(std::max(1, placement.size.height())));
    const int m = placement.margin;
    zwlr_layer_surface_v1_set_margin(m_layer, placement.edge == ScreenEdge::Top ? m : 0,
        placement.edge == ScreenEdge::Right ? m : 0, placement.edge == ScreenEdge::Bottom ? m : 0,
        placement.edge == ScreenEdge::Left ? m : 0);
    // Zero: other windows keep the whole screen; the strip lies over them.
    zwlr_layer_surface_v1_set_exclusive_zone(m_layer, 0);
    zwlr_layer_surface_v1_set_keyboard_interactivity(m_layer, keyboardInteractivity());
    if (m_connection.version >= ZWLR_LAYER_SURFACE_V1_SET_LAYER_SINCE_VERSION)
        zwlr_layer_surface_v1_set_layer(
            m_layer, m_top ? ZWLR_LAYER_SHELL_V1_LAYER_TOP : ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM);
    return true;
}

uint32_t LayerStrip::keyboardInteractivity() const
{
    // Out of the top band a dialog of ours is coming up (or F11 put the editor back among the
    // windows): the keyboard must be free to go to it. A surface that merely may have the keyboard
    // keeps it once it has it, and the dialog would never get a key.
    return m_exclusiveKeyboard && m_top ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
                                        : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE;
}

void LayerStrip::commit()
{
    if (!m_layer || !m_surface)
        return;
    // Answer configures that came meanwhile before changing the state again.
    wl_display_dispatch_queue_pending(m_connection.display, m_connection.queue);
    if (!m_layer)
        return;
    if (!sendState())
        return;
    wl_surface_commit(m_surface);
    wl_display_flush(m_connection.display);
}

void LayerStrip::dropLayerSurface()
{
    if (!m_layer)
        return;
    zwlr_layer_surface_v1_destroy(m_layer);
    m_layer = nullptr;
    m_sent.reset();
    m_surface = nullptr;
    if (m_connection.display)
        wl_display_flush(m_connection.display);
}

} // namespace quillet::platform
