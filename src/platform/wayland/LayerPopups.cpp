// Menus and tool tips of the strip and the editor on Wayland, as overlay layer surfaces.
#include "platform/wayland/LayerPopups.h"

#include "platform/EdgePlacement.h"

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

void onConfigure(void *data, zwlr_layer_surface_v1 *, uint32_t serial, uint32_t, uint32_t)
{
    static_cast<LayerPopup *>(data)->configured(serial);
}

void onClosed(void *, zwlr_layer_surface_v1 *)
{
    // The output went; the popup closes with the next key or click, as every popup of ours does.
}

const zwlr_layer_surface_v1_listener PopupListener { onConfigure, onClosed };

} // namespace

LayerPopup::LayerPopup(QWidget *popup, const LayerShellConnection &connection)
    : m_popup(popup)
    , m_connection(connection)
{ }

LayerPopup::~LayerPopup()
{
    if (m_followed)
        disconnect(m_followed, nullptr, this, nullptr);
    dropLayerSurface();
}

void LayerPopup::aboutToShow()
{
    if (!m_popup)
        return;
    QWindow *window = m_popup->windowHandle();
    if (!window)
        return;
    // Qt decides between a shell surface and none when it shows the window, right after this.
    if (!window->flags().testFlag(Qt::BypassWindowManagerHint)) {
        const Qt::WindowFlags flags = m_popup->windowFlags() | Qt::BypassWindowManagerHint;
        m_popup->overrideWindowFlags(flags);
        window->setFlags(flags);
    }
    auto *platformWindow = dynamic_cast<QObject *>(window->handle());
    if (!platformWindow)
        return;
    if (platformWindow != m_followed) {
        // Checked at start-up on a probe window (WaylandWindowSystem::create).
        if (m_followed)
            disconnect(m_followed, nullptr, this, nullptr);
        dropLayerSurface();
        // Direct: the layer surface must exist before Qt's first commit of the new surface.
        connect(
            platformWindow, SIGNAL(wlSurfaceCreated()), this, SLOT(surfaceCreated()), Qt::DirectConnection);
        connect(platformWindow, SIGNAL(wlSurfaceDestroyed()), this, SLOT(surfaceDestroyed()),
            Qt::DirectConnection);
        m_followed = platformWindow;
    }
    // The first surface comes with the platform window, before the popup was ever shown; every
    // later one comes with the show, and announces itself.
    auto *native = QGuiApplication::platformNativeInterface();
    auto *surface
        = static_cast<wl_surface *>(native ? native->nativeResourceForWindow("surface", window) : nullptr);
    if (surface && surface != m_surface)
        surfaceCreated();
}

void LayerPopup::update()
{
    if (!m_layer || !m_surface)
        return;
    wl_display_dispatch_queue_pending(m_connection.display, m_connection.queue);
    if (!sendState())
        return;
    wl_surface_commit(m_surface);
    wl_display_flush(m_connection.display);
}

void LayerPopup::configured(uint32_t serial)
{
    // The size asked for is always set, so the compositor's answer is that size.
    zwlr_layer_surface_v1_ack_configure(m_layer, serial);
}

void LayerPopup::surfaceCreated()
{
    if (!m_popup || !m_popup->windowHandle() || !m_connection.shell)
        return;
    dropLayerSurface();
    auto *native = QGuiApplication::platformNativeInterface();
    if (!native)
        return;
    m_surface
        = static_cast<wl_surface *>(native->nativeResourceForWindow("surface", m_popup->windowHandle()));
    if (!m_surface)
        return;
    QScreen *screen = m_popup->screen();
    auto *output
        = static_cast<wl_output *>(screen ? native->nativeResourceForScreen("output", screen) : nullptr);
    // Above the strip and the editor, which are on the top layer.
    m_layer = zwlr_layer_shell_v1_get_layer_surface(
        m_connection.shell, m_surface, output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "quillet-popup");
    zwlr_layer_surface_v1_add_listener(m_layer, &PopupListener, this);
    m_sent.reset();
    sendState();
    // As for the strip: the first commit carries no buffer, and the configure it brings must be
    // acknowledged before Qt attaches one.
    wl_surface_commit(m_surface);
    wl_display_roundtrip_queue(m_connection.display, m_connection.queue);
}

void LayerPopup::surfaceDestroyed()
{
    // The role object goes before the surface.
    dropLayerSurface();
}

bool LayerPopup::sendState()
{
    if (!m_layer || !m_popup)
        return false;
    const QRect rect = m_popup->geometry();
    const QScreen *screen = m_popup->screen();
    const QRect output = screen ? screen->geometry() : QRect(QPoint(), rect.size());
    const SentState state { popupOffset(rect, output), rect.size() };
    if (m_sent && *m_sent == state)
        return false;
    const bool first = !m_sent;
    m_sent = state;
    if (first) {
        zwlr_layer_surface_v1_set_anchor(
            m_layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
        // -1: measured from the output's corner, whatever panels reserve.
        zwlr_layer_surface_v1_set_exclusive_zone(m_layer, -1);
        // Qt gives the keys to the open menu whichever of our windows has the keyboard, but the
        // strip holds it only while the editor is out; a tool tip must never take it.
        zwlr_layer_surface_v1_set_keyboard_interactivity(m_layer,
            m_popup->windowType() == Qt::Popup ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
                                               : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    }
    zwlr_layer_surface_v1_set_size(
        m_layer, uint32_t(std::max(1, state.size.width())), uint32_t(std::max(1, state.size.height())));
    zwlr_layer_surface_v1_set_margin(m_layer, state.offset.y(), 0, 0, state.offset.x());
    return true;
}

void LayerPopup::dropLayerSurface()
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

LayerPopups::LayerPopups(const LayerShellConnection &connection)
    : m_connection(connection)
{ }

LayerPopups::~LayerPopups() = default;

bool LayerPopups::isOurs(const QWidget *popup)
{
    const Qt::WindowType type = popup->windowType();
    if (type != Qt::Popup && type != Qt::ToolTip)
        return false;
    const QWindow *owner = popup->windowHandle() ? popup->windowHandle()->transientParent() : nullptr;
    if (!owner && popup->parentWidget())
        owner = popup->parentWidget()->window()->windowHandle();
    // A shown ordinary window (a dialog) is an xdg surface: Qt makes a proper popup of it. The
    // strip, a popup of ours and a window never shown (the command menu's owner) are not.
    return !owner || !owner->isVisible() || owner->flags().testFlag(Qt::BypassWindowManagerHint);
}

LayerPopup *LayerPopups::popupOf(const QObject *widget) const
{
    const auto found = std::find_if(
        m_popups.begin(), m_popups.end(), [widget](const auto &popup) { return popup->popup() == widget; });
    return found == m_popups.end() ? nullptr : found->get();
}

bool LayerPopups::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show: {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || !widget->isWindow())
            break;
        LayerPopup *popup = popupOf(widget);
        if (!popup) {
            if (!isOurs(widget))
                break;
            // Popups that went away leave nothing behind.
            m_popups.erase(
                std::remove_if(m_popups.begin(), m_popups.end(), [](const auto &p) { return !p->popup(); }),
                m_popups.end());
            m_popups.push_back(std::make_unique<LayerPopup>(widget, m_connection));
            popup = m_popups.back().get();
        }
        popup->aboutToShow();
        break;
    }
    case QEvent::Move:
    case QEvent::Resize:
        if (LayerPopup *popup = popupOf(watched))
            popup->update();
        break;
    default:
        break;
    }
    return false;
}

} // namespace quillet::platform
