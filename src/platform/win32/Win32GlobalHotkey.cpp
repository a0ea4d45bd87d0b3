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

GlobalHotkey::Registration Win32GlobalHotkey::registerHotkey(int id, QChar key)
{
    // An upper-case letter or a digit is its own virtual-key code. Windows always offers global
    // keys, so a refusal means ERROR_HOTKEY_ALREADY_REGISTERED: another application holds it.
    if (!RegisterHotKey(nullptr, id, MOD_WIN, key.unicode()))
        return Registration::Taken;
    m_ids.insert(id);
    return Registration::Registered;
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
