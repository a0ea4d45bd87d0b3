// Window placement on Windows.
#include "platform/win32/Win32WindowSystem.h"

#include <QWidget>
#include <QWindow>

#include <qt_windows.h>

namespace quillet::platform {

namespace {

// No size, no move, no activate, show: the window changes band and nothing else.
constexpr UINT BandOnly = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW;

HWND handleOf(QWidget *window)
{
    return reinterpret_cast<HWND>(window->windowHandle() ? window->windowHandle()->winId() : window->winId());
}

} // namespace

void Win32WindowSystem::makeStrip(QWidget *window)
{
    if (!window)
        return;
    // A tool window has no taskbar button; setting flags hides a shown window, so show it again.
    const bool wasVisible = window->isVisible();
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    if (wasVisible)
        window->show();
}

void Win32WindowSystem::setTopmost(QWidget *window, bool on)
{
    if (!window)
        return;
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (!window->isVisible()) {
        window->setWindowFlags(flags);
        return;
    }
    // Keep Qt's idea of the window in step without letting QWidget hide and re-create it.
    window->overrideWindowFlags(flags);
    SetWindowPos(handleOf(window), on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, BandOnly);
}

void Win32WindowSystem::reshowWithoutActivation(QWidget *window)
{
    if (!window)
        return;
    // Hiding hands the activation back to the window that had it before; showing again through
    // SetWindowPos with SWP_NOACTIVATE leaves it there.
    const HWND handle = handleOf(window);
    ShowWindow(handle, SW_HIDE);
    const bool topmost = window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    SetWindowPos(handle, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, BandOnly);
}

bool Win32WindowSystem::forceForeground(QWidget *window)
{
    if (!window)
        return false;
    const HWND handle = handleOf(window);
    const HWND foreground = GetForegroundWindow();
    if (foreground == handle)
        return true;

    // Windows lets only the thread owning the foreground hand it on; joining its input queue for
    // the moment of the call makes us that thread. Always detach again.
    const DWORD foregroundThread = GetWindowThreadProcessId(foreground, nullptr);
    const DWORD ownThread = GetWindowThreadProcessId(handle, nullptr);
    BOOL succeeded = FALSE;
    if (foregroundThread != ownThread && foregroundThread != 0) {
        AttachThreadInput(foregroundThread, ownThread, TRUE);
        succeeded = SetForegroundWindow(handle);
        AttachThreadInput(foregroundThread, ownThread, FALSE);
    } else {
        succeeded = SetForegroundWindow(handle);
    }
    ShowWindow(handle, IsIconic(handle) ? SW_RESTORE : SW_SHOW);
    return succeeded != FALSE;
}

} // namespace quillet::platform
