// The operating system's own services for this build: X11 or Wayland on Linux, Win32 on Windows.
#pragma once

#include "platform/Platform.h"

#include <memory>

namespace quillet::platform {

// Owns one backend per interface for the life of the program; create it after QApplication and
// let it go before. platform() hands out references to them.
class RealPlatform
{
public:
    RealPlatform();
    ~RealPlatform();
    RealPlatform(const RealPlatform &) = delete;
    RealPlatform &operator=(const RealPlatform &) = delete;

    Platform platform();
    // Empty, or what does not work on this desktop and why: said to the user once at start-up.
    QString limitation() const { return m_limitation; }

private:
    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<WindowSystem> m_windows;
    std::unique_ptr<GlobalHotkey> m_hotkey;
    std::unique_ptr<SingleInstance> m_instance;
    QString m_limitation;
};

} // namespace quillet::platform
