// The Windows key + character hotkey on Windows, through RegisterHotKey.
#pragma once

#include "platform/Platform.h"

#include <QAbstractNativeEventFilter>
#include <QSet>

namespace quillet::platform {

// Registered for the GUI thread rather than a window, so it survives Qt re-creating the main
// window's native handle; WM_HOTKEY then arrives as a thread message, seen by the native filter.
class Win32GlobalHotkey : public GlobalHotkey, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit Win32GlobalHotkey(QObject *parent = nullptr);
    ~Win32GlobalHotkey() override;

    Registration registerHotkey(int id, QChar key) override;
    void unregisterHotkey(int id) override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QSet<int> m_ids;
};

} // namespace quillet::platform
