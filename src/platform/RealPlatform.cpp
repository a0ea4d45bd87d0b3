// The operating system's own services for this build.
#include "platform/RealPlatform.h"

#include "platform/LocalSingleInstance.h"
#include "platform/QtDesktop.h"

#ifdef Q_OS_WIN
#include "platform/win32/Win32Desktop.h"
#include "platform/win32/Win32GlobalHotkey.h"
#include "platform/win32/Win32WindowSystem.h"
#else
#include "platform/x11/X11GlobalHotkey.h"
#include "platform/x11/X11WindowSystem.h"
#endif

namespace quillet::platform {

RealPlatform::RealPlatform()
#ifdef Q_OS_WIN
    : m_desktop(std::make_unique<Win32Desktop>())
    , m_windows(std::make_unique<Win32WindowSystem>())
    , m_hotkey(std::make_unique<Win32GlobalHotkey>())
#else
    : m_desktop(std::make_unique<QtDesktop>())
    , m_windows(std::make_unique<X11WindowSystem>())
    , m_hotkey(std::make_unique<X11GlobalHotkey>())
#endif
    , m_instance(std::make_unique<LocalSingleInstance>())
{ }

RealPlatform::~RealPlatform() = default;

Platform RealPlatform::platform()
{
    return { *m_desktop, *m_windows, *m_hotkey, *m_instance };
}

} // namespace quillet::platform
