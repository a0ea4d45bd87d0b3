// The desktop on Windows.
#include "platform/win32/Win32Desktop.h"

#include <qt_windows.h>
#include <shellapi.h>

namespace quillet::platform {

QRect Win32Desktop::workAreaPixels() const
{
    RECT area {};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0))
        return QtDesktop::workAreaPixels();
    return QRect(area.left, area.top, area.right - area.left, area.bottom - area.top);
}

bool Win32Desktop::shellOpen(const QString &target)
{
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
        nullptr, L"open", reinterpret_cast<LPCWSTR>(target.utf16()), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32; // values up to 32 are error codes
}

} // namespace quillet::platform
