// The Windows key + character hotkey on Windows.
#include "platform/win32/Win32GlobalHotkey.h"

#include <QCoreApplication>

#include <qt_windows.h>

namespace quillet::platform {

Win32GlobalHotkey::Win32GlobalHotkey(QObject *parent)
    : GlobalHotkey(parent)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

Win32GlobalHotkey::~Win32GlobalHotkey()
{
    const QList<int> ids = m_ids.values();
    for (int id : ids)
        unregisterHotkey(id);
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool Win32GlobalHotkey::registerHotkey(int id, QChar key)
{
    // An upper-case letter or a digit is its own virtual-key code.
    if (!RegisterHotKey(nullptr, id, MOD_WIN, key.unicode()))
        return false; // ERROR_HOTKEY_ALREADY_REGISTERED: another application holds it
    m_ids.insert(id);
    return true;
}

void Win32GlobalHotkey::unregisterHotkey(int id)
{
    if (m_ids.remove(id))
        UnregisterHotKey(nullptr, id);
}

bool Win32GlobalHotkey::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "windows_generic_MSG")
        return false;
    const MSG *msg = static_cast<const MSG *>(message);
    if (msg->message != WM_HOTKEY || !m_ids.contains(int(msg->wParam)))
        return false;
    Q_EMIT activated(int(msg->wParam), LOWORD(msg->lParam), HIWORD(msg->lParam));
    return true;
}

} // namespace quillet::platform
