// The Super + character hotkey where the window system grabs no keys for a program (Wayland): the
// desktop portal's GlobalShortcuts service on the session bus, where the desktop offers it.
#pragma once

#include "platform/Platform.h"

#include <QDBusConnection>
#include <QString>

class QDBusMessage;
class QDBusPendingCallWatcher;

namespace quillet::platform {

// The portal works in answers that come later: a session is asked for, then the one shortcut is
// bound in it, and the desktop may put that to its user first. registerHotkey() only asks
// whether the service exists; when it does the answer is Registered at once, and a refusal on the
// way (or the user's "no") arrives as refused(). Every answer and every press arrives as a bus
// signal through the event queue; a press only emits activated(), whose receiver records it.
//
// One registration at a time, as Quillet has one hotkey: registering again replaces the first.
class PortalGlobalHotkey : public GlobalHotkey
{
    Q_OBJECT
public:
    // `bus` is the session bus in the program; tests hand in a private one.
    explicit PortalGlobalHotkey(
        const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~PortalGlobalHotkey() override;

    Registration registerHotkey(int id, QChar key) override;
    void unregisterHotkey(int id) override;

    // True once the desktop has bound the shortcut: presses reach activated() from then on.
    bool isBound() const { return m_step == Step::Bound; }

    // The trigger the desktop is offered, in the portal's key notation: "LOGO+n" for Super+N.
    static QString preferredTrigger(QChar key);

private Q_SLOTS:
    void onResponse(const QDBusMessage &message);
    void onActivated(const QDBusMessage &message);

private:
    enum class Step { Idle, CreatingSession, Binding, Bound };

    bool serviceOffered();
    void createSession();
    void bindShortcut();
    // Asks for `method` with `arguments`; the reply names the request whose Response follows.
    void request(const QString &method, QList<QVariant> arguments, QVariantMap options);
    void followRequest(const QString &path);
    void stopFollowingRequest();
    void fail();
    void closeSession();

    QDBusConnection m_bus;
    Step m_step = Step::Idle;
    int m_id = 0;
    QChar m_key;
    QString m_requestPath; // the request whose Response is awaited
    QString m_sessionPath;
    int m_tokens = 0; // makes every request's handle token new in this run
    bool m_listening = false; // for Activated
};

} // namespace quillet::platform
