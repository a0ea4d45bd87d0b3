// Window placement on Wayland compositors that offer the layer shell.
#include "platform/wayland/WaylandWindowSystem.h"

#include "platform/wayland/LayerPopups.h"
#include "platform/wayland/LayerStrip.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>

#include <wayland-client.h>

#include "wlr-layer-shell-unstable-v1-client.h"

#include <algorithm>
#include <cstring>

namespace quillet::platform {

namespace {

// The newest layer-shell version whose requests our protocol file describes.
constexpr uint32_t LayerShellVersion = 4;

struct Globals
{
    wl_registry *registry = nullptr;
    zwlr_layer_shell_v1 *shell = nullptr;
    uint32_t version = 0;
    wl_compositor *compositor = nullptr;
};

void onGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    auto *globals = static_cast<Globals *>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !globals->compositor) {
        globals->compositor = static_cast<wl_compositor *>(
            wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u)));
        return;
    }
    if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) != 0 || globals->shell)
        return;
    globals->version = std::min(version, LayerShellVersion);
    globals->shell = static_cast<zwlr_layer_shell_v1 *>(
        wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, globals->version));
}

void onGlobalRemoved(void *, wl_registry *, uint32_t)
{ }

const wl_registry_listener RegistryListener { onGlobal, onGlobalRemoved };

// Whether Qt's platform windows announce their surfaces, asked of a window that is never shown.
bool platformWindowsAnnounceSurfaces()
{
    QWindow probe;
    probe.create();
    auto *platformWindow = dynamic_cast<QObject *>(probe.handle());
    if (!platformWindow)
        return false;
    const QMetaObject *meta = platformWindow->metaObject();
    return meta->indexOfSignal("wlSurfaceCreated()") >= 0 && meta->indexOfSignal("wlSurfaceDestroyed()") >= 0;
}

} // namespace

std::unique_ptr<WaylandWindowSystem> WaylandWindowSystem::create(QString *whyNot)
{
    auto fail = [whyNot](const QString &reason) {
        if (whyNot)
            *whyNot = reason;
        return std::unique_ptr<WaylandWindowSystem>();
    };
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return fail(QStringLiteral("Qt does not run on its Wayland platform"));
    if (!qEnvironmentVariableIsSet("QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT"))
        return fail(QStringLiteral("Qt was started without QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT"));
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    auto *display
        = static_cast<wl_display *>(native ? native->nativeResourceForIntegration("wl_display") : nullptr);
    if (!display)
        return fail(QStringLiteral("Qt does not hand out its Wayland connection"));
    if (!platformWindowsAnnounceSurfaces())
        return fail(QStringLiteral("this Qt does not announce its Wayland surfaces"));

    std::unique_ptr<WaylandWindowSystem> system(new WaylandWindowSystem);
    system->m_display = display;
    system->m_queue = wl_display_create_queue(display);
    // Objects made through the wrapper, and the objects they make, send their events to our queue.
    system->m_displayWrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(system->m_displayWrapper), system->m_queue);
    Globals globals;
    globals.registry = wl_display_get_registry(system->m_displayWrapper);
    system->m_registry = globals.registry;
    wl_registry_add_listener(globals.registry, &RegistryListener, &globals);
    if (wl_display_roundtrip_queue(display, system->m_queue) < 0)
        return fail(QStringLiteral("the compositor did not answer"));
    if (!globals.shell)
        return fail(QStringLiteral("the compositor offers no layer shell"));
    system->m_shell = globals.shell;
    system->m_shellVersion = globals.version;
    system->m_compositor = globals.compositor;
    system->m_popups = std::make_unique<LayerPopups>(
        LayerShellConnection { display, system->m_queue, globals.shell, globals.version });
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(system->m_popups.get());
    return system;
}

WaylandWindowSystem::~WaylandWindowSystem()
{
    // Popups and strips give up their layer surfaces before the shell goes.
    m_popups.reset();
    m_strips.clear();
    if (m_shell) {
        if (m_shellVersion >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION)
            zwlr_layer_shell_v1_destroy(m_shell);
        else
            wl_proxy_destroy(reinterpret_cast<wl_proxy *>(m_shell));
    }
    if (m_compositor)
        wl_compositor_destroy(m_compositor);
    if (m_registry)
        wl_registry_destroy(m_registry);
    if (m_displayWrapper)
        wl_proxy_wrapper_destroy(m_displayWrapper);
    if (m_queue)
        wl_event_queue_destroy(m_queue);
}

std::optional<QSize> WaylandWindowSystem::usableArea()
{
    if (!m_compositor || !m_shell)
        return std::nullopt;
    struct Answer
    {
        bool configured = false;
        QSize size;
    } answer;
    static const zwlr_layer_surface_v1_listener ProbeListener {
        [](void *data, zwlr_layer_surface_v1 *, uint32_t, uint32_t width, uint32_t height) {
            auto *a = static_cast<Answer *>(data);
            a->configured = true;
            a->size = QSize(int(width), int(height));
        },
        [](void *, zwlr_layer_surface_v1 *) {},
    };
    // Stretched to all four edges with size 0, the surface is given exactly the room other layer
    // surfaces leave (exclusive zone 0 respects theirs). It gets no buffer, so it never shows.
    wl_surface *surface = wl_compositor_create_surface(m_compositor);
    zwlr_layer_surface_v1 *layer = zwlr_layer_shell_v1_get_layer_surface(
        m_shell, surface, nullptr, ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND, "quillet-work-area");
    zwlr_layer_surface_v1_add_listener(layer, &ProbeListener, &answer);
    zwlr_layer_surface_v1_set_anchor(layer,
        ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM
            | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(layer, 0, 0);
    zwlr_layer_surface_v1_set_exclusive_zone(layer, 0);
    wl_surface_commit(surface);
    const bool answered = wl_display_roundtrip_queue(m_display, m_queue) >= 0;
    zwlr_layer_surface_v1_destroy(layer);
    wl_surface_destroy(surface);
    wl_display_flush(m_display);
    if (!answered || !answer.configured || answer.size.isEmpty())
        return std::nullopt;
    return answer.size;
}

LayerStrip *WaylandWindowSystem::stripOf(QWidget *window) const
{
    const auto found = std::find_if(
        m_strips.begin(), m_strips.end(), [window](const auto &strip) { return strip->window() == window; });
    return found == m_strips.end() ? nullptr : found->get();
}

void WaylandWindowSystem::makeStrip(QWidget *window)
{
    if (!window)
        return;
    // Setting flags hides a shown window; it comes back with a new surface, made a layer surface.
    const bool wasVisible = window->isVisible();
    window->setWindowFlags(
        Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    // Windows of ours that went away leave no strip behind.
    m_strips.erase(
        std::remove_if(m_strips.begin(), m_strips.end(), [](const auto &strip) { return !strip->window(); }),
        m_strips.end());
    LayerStrip *strip = stripOf(window);
    if (!strip) {
        m_strips.push_back(std::make_unique<LayerStrip>(
            window, LayerShellConnection { m_display, m_queue, m_shell, m_shellVersion }));
        strip = m_strips.back().get();
        if (m_placed.contains(window))
            strip->place(m_placed.take(window));
    }
    if (!strip->follow()) {
        // Checked at start-up; should this window still not be followable, an ordinary frameless
        // window beats one that never appears.
        m_strips.erase(std::find_if(
            m_strips.begin(), m_strips.end(), [strip](const auto &s) { return s.get() == strip; }));
        window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    }
    if (wasVisible)
        window->show();
}

void WaylandWindowSystem::placeWindow(QWidget *window, const QRect &rect)
{
    if (!window)
        return;
    LayerStrip *strip = stripOf(window);
    if (strip)
        strip->place(rect);
    else
        m_placed.insert(window, rect);
    window->setGeometry(rect);
}

void WaylandWindowSystem::setTopmost(QWidget *window, bool on)
{
    if (!window)
        return;
    if (LayerStrip *strip = stripOf(window)) {
        strip->setTopLayer(on);
        return;
    }
    // Any other window is an ordinary one: only Qt's flag, and only while it is not shown
    // (changing flags would hide it).
    if (!window->isVisible()) {
        Qt::WindowFlags flags = window->windowFlags();
        flags.setFlag(Qt::WindowStaysOnTopHint, on);
        window->setWindowFlags(flags);
    }
}

void WaylandWindowSystem::reshowWithoutActivation(QWidget *window)
{
    if (!window)
        return;
    LayerStrip *strip = stripOf(window);
    if (!strip) {
        const bool wasSet = window->testAttribute(Qt::WA_ShowWithoutActivating);
        window->setAttribute(Qt::WA_ShowWithoutActivating, true);
        window->hide();
        window->show();
        window->setAttribute(Qt::WA_ShowWithoutActivating, wasSet);
        return;
    }
    // The surface stays where it is; without keyboard interactivity the compositor gives the
    // keyboard back to the window that had it.
    strip->setKeyboard(false);
    if (strip->closed() || !window->isVisible()) {
        window->hide();
        window->show();
    }
}

bool WaylandWindowSystem::forceForeground(QWidget *window)
{
    if (!window)
        return false;
    LayerStrip *strip = stripOf(window);
    if (!strip) {
        window->show();
        window->raise();
        window->activateWindow();
        return true;
    }
    // Activation puts a window back into the top band (as every activation does on X11), and only
    // there may the strip hold the keyboard.
    strip->setTopLayer(true);
    strip->setKeyboard(true);
    if (strip->closed() || !window->isVisible()) {
        window->hide();
        window->show();
    }
    return true;
}

} // namespace quillet::platform
