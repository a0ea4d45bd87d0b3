// The Super + character hotkey on X11: a passive key grab on the root window.
#pragma once

#include "platform/Platform.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QList>

namespace quillet::platform {

// Grabs Mod4 + the key once for every combination of the lock modifiers (NumLock, CapsLock,
// ScrollLock), so the hotkey works whatever lock is on. Without an X11 connection (offscreen
// tests, Wayland) registerHotkey() answers NotPossible: there is nothing that could deliver the key.
class X11GlobalHotkey : public GlobalHotkey, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit X11GlobalHotkey(QObject *parent = nullptr);
    ~X11GlobalHotkey() override;

    Registration registerHotkey(int id, QChar key) override;
    void unregisterHotkey(int id) override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Grab
    {
        unsigned int keycode = 0;
        QChar key;
        QList<unsigned int> modifierSets; // every Mod4 + lock combination grabbed
    };

    QHash<int, Grab> m_grabs;
    bool m_filterInstalled = false;
};

} // namespace quillet::platform
