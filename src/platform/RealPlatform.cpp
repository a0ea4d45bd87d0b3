// The operating system's own services for this build.
#include "platform/RealPlatform.h"

#include "platform/LocalSingleInstance.h"
#include "platform/QtDesktop.h"

#ifdef Q_OS_WIN
#include "platform/win32/Win32Desktop.h"
#include "platform/win32/Win32GlobalHotkey.h"
#include "platform/win32/Win32WindowSystem.h"
#else
#include "platform/portal/PortalGlobalHotkey.h"
#include "platform/x11/X11GlobalHotkey.h"
#include "platform/x11/X11WindowSystem.h"

#include <QGuiApplication>
#endif
#ifdef QUILLET_WAYLAND
#include "platform/DisplayChoice.h"
#include "platform/wayland/WaylandWindowSystem.h"
#endif

namespace quillet::platform {

#ifndef Q_OS_WIN
namespace {

// Wayland grabs no keys for a program: there the desktop's portal may bind one for us. Under X11
// (XWayland included) the key is grabbed on the root window.
std::unique_ptr<GlobalHotkey> makeHotkey()
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return std::make_unique<PortalGlobalHotkey>();
    return std::make_unique<X11GlobalHotkey>();
}

} // namespace
#endif

RealPlatform::RealPlatform()
#ifdef Q_OS_WIN
    : m_desktop(std::make_unique<Win32Desktop>())
    , m_windows(std::make_unique<Win32WindowSystem>())
    , m_hotkey(std::make_unique<Win32GlobalHotkey>())
#else
    : m_desktop(std::make_unique<QtDesktop>())
    , m_hotkey(makeHotkey())
#endif
    , m_instance(std::make_unique<LocalSingleInstance>())
{
#ifdef QUILLET_WAYLAND
    // Qt's platform was chosen before it started; the strip follows what it runs on.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        QString whyNot;
        if (auto wayland = WaylandWindowSystem::create(&whyNot)) {
            // Qt takes the whole output as available there; the compositor knows the panels.
            static_cast<QtDesktop &>(*m_desktop).setWorkAreaSize([windows = wayland.get()] {
                return windows->usableArea();
            });
            m_windows = std::move(wayland);
        } else {
            m_limitation = undockedStripMessage(whyNot);
        }
    }
#endif
#ifndef Q_OS_WIN
    // X11, and the Qt flags it falls back to without an X server.
    if (!m_windows)
        m_windows = std::make_unique<X11WindowSystem>();
#endif
}

RealPlatform::~RealPlatform() = default;

Platform RealPlatform::platform()
{
    return { *m_desktop, *m_windows, *m_hotkey, *m_instance };
}

} // namespace quillet::platform
